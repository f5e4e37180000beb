/*
 * Fills the record structs from parsed JSON. Each from_json pairs keys with fields, and the
 * field's C++ type selects the Read overload that converts the value, after Member has dealt with
 * absent and null keys. Lists recurse through nlohmann: reading a Theme's "versions" calls the
 * Version reader, which in turn calls the Package reader. A throw can leave the record partly
 * filled, so a failed one must be dropped.
 */
#include "src/server/RecordReaders.h"

#include <cmath>
#include <limits>

namespace pagelift {

namespace {

using nlohmann::json;

const json* Member(const json& object, const char* key)
{
    // This also catches list elements: a 5 inside "packages" fails the read instead of becoming a
    // Package full of defaults.
    if (!object.is_object())
        throw json::type_error::create(302, "a record must be a JSON object", &object);
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

void Read(const json& object, const char* key, std::string& field)
{
    // A number 3 becomes the text "3" and true becomes "true".
    if (const json* value = Member(object, key)) {
        // The server sends some flags as numbers or booleans where text is
        // expected; they are kept as their JSON text, as a lenient reader would.
        field = value->is_string() ? value->get<std::string>() : value->dump();
    }
}

// A whole number within [low, high]. A floating value counts when it is
// whole ("fileSize": 1024.0); a fraction, or a value outside the range, fails
// the read instead of being cut or wrapped.
template <typename T>
T WholeNumber(const json& value, const char* key, T low, T high)
{
    // The unsigned test must come first, because is_number_integer is true for unsigned values
    // too, and 2^64 - 1 fetched as int64_t would turn into -1.
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (number <= static_cast<uint64_t>(high))
            return static_cast<T>(number);
    } else if (value.is_number_integer()) {
        const auto number = value.get<int64_t>();
        // Non-negative values are compared as unsigned because the upper bound of uint64_t does
        // not fit int64_t. Negative ones are compared with low: -5 passes for int32_t and fails
        // for uint64_t, where low is 0.
        if (number >= 0 ? static_cast<uint64_t>(number) <= static_cast<uint64_t>(high) : number >= static_cast<int64_t>(low))
            return static_cast<T>(number);
    } else if (value.is_number_float()) {
        // 2^64 and 2^63 are exact doubles; every double below them converts.
        const double number = value.get<double>();
        // digits leaves out the sign bit: 31 for int32_t gives the limit 2147483648, 64 for
        // uint64_t gives 2^64. The limit itself is excluded, since the largest uint64_t would
        // round up to 2^64 as a double.
        const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
        if (std::trunc(number) == number && number >= static_cast<double>(low) && number < limit)
            return static_cast<T>(number);
    } else {
        throw json::type_error::create(302, std::string(key) + " must be a number", &value);
    }
    // Numbers that missed their range end here, such as 3000000000 for an int32_t field or -1 for
    // a uint64_t one.
    throw json::out_of_range::create(406, std::string(key) + " is not a whole number in range", &value);
}

void Read(const json& object, const char* key, int32_t& field)
{
    if (const json* value = Member(object, key))
        field = WholeNumber<int32_t>(*value, key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

void Read(const json& object, const char* key, uint64_t& field)
{
    if (const json* value = Member(object, key))
        field = WholeNumber<uint64_t>(*value, key, 0, std::numeric_limits<uint64_t>::max());
}

void Read(const json& object, const char* key, bool& field)
{
    // Only a JSON true or false is accepted; 1 or "true" throws.
    if (const json* value = Member(object, key))
        field = value->get<bool>();
}

template <typename T>
void Read(const json& object, const char* key, std::vector<T>& field)
{
    // The list is built completely before it is assigned, so one bad element throws and leaves the
    // field as it was.
    if (const json* value = Member(object, key))
        field = value->get<std::vector<T>>();
}

} // namespace

// nlohmann finds these functions by argument-dependent lookup, so they must stay in the namespace
// of the records.
void from_json(const json& json, Package& package)
{
    Read(json, "packageId", package.packageId);
    Read(json, "themeId", package.themeId);
    Read(json, "fileUrl", package.path);
    Read(json, "fileSize", package.fileSize);
    Read(json, "fileName", package.fileName);
    Read(json, "version", package.version);
    Read(json, "status", package.status);
    Read(json, "createdAt", package.createdAt);
    Read(json, "updatedAt", package.updatedAt);
}

void from_json(const json& json, Version& version)
{
    Read(json, "version", version.version);
    Read(json, "packages", version.packages);
    Read(json, "createdAt", version.createdAt);
}

void from_json(const json& json, Dlc& dlc)
{
    Read(json, "dlcId", dlc.dlcId);
    Read(json, "themeId", dlc.themeId);
    Read(json, "name", dlc.name);
    Read(json, "description", dlc.description);
    // "isOwned" and "status" are text here but a bool and a number in Theme, so the same keys are
    // held to different rules.
    Read(json, "isOwned", dlc.isOwned);
    Read(json, "status", dlc.status);
    Read(json, "content", dlc.content);
}

void from_json(const json& json, Theme& theme)
{
    Read(json, "themeId", theme.themeId);
    Read(json, "name", theme.name);
    Read(json, "title", theme.title);
    Read(json, "description", theme.description);
    Read(json, "status", theme.status);
    Read(json, "isOwned", theme.isOwned);
    Read(json, "versions", theme.versions);
    Read(json, "dlcs", theme.dlcs);
    Read(json, "thumbnailFileUrl", theme.thumbnailFileUrl);
}

// No key is required here, so a device can come out with an empty Token. The login answer is read
// separately, by LoginController::StoreLogin, which insists on its four text fields.
void from_json(const json& json, Device& device)
{
    Read(json, "deviceId", device.DeviceId);
    Read(json, "devicePackId", device.DevicePackId);
    Read(json, "name", device.DeviceName);
    Read(json, "token", device.Token);
    Read(json, "status", device.Status);
    Read(json, "type", device.DeviceType);
}

void from_json(const json& json, User& user)
{
    Read(json, "accountId", user.id);
    Read(json, "name", user.name);
    Read(json, "status", user.status);
}

} // namespace pagelift
