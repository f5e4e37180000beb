/*
 * Keeps a set of targets as two files, an XML list and a binary data file, and accepts the pair
 * only when both name the same targets in the same order. Loading reads both files under size
 * limits, then parses the XML, decodes the data and compares the two; the first step to fail
 * leaves its error text and no database. Writing encodes both in memory before touching the disk,
 * then replaces the files one after the other.
 */
#include "engine/ar/TargetDatabase.h"

#include "engine/ar/TargetDataCodec.h"
#include "engine/core/FromChars.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

namespace pagelift {

namespace {

// What the XML says of a target. The returned database is built from the data file alone; these
// are only held against it.
struct XmlTarget {
    std::string name;
    float width = 0;
    float height = 0;
};

// The whole text must be the number: "297.5mm" stops at the "m", short of the end, and is refused,
// as are zero, negative and infinite values.
bool ParseExtent(const pugi::xml_node& node, const char* attribute, float& value)
{
    const pugi::xml_attribute a = node.attribute(attribute);
    if (!a)
        return false;
    // FromChars, not strtof: the app's locale must not change what "297.5" means.
    const std::string_view text = a.value();
    const auto [end, error] = FromChars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value > 0;
}

// Appends as it goes, so after a failure `targets` may hold the entries read before the fault; the
// caller must drop them.
bool ParseXml(std::string_view text, std::vector<XmlTarget>& targets, std::string& error)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        error = std::string("unreadable XML: ") + parsed.description();
        return false;
    }
    const pugi::xml_node root = doc.child("TargetDatabase");
    if (!root) {
        error = "XML has no TargetDatabase element";
        return false;
    }
    // pugixml reads a missing or non-numeric version as 0, which is refused here too.
    if (root.attribute("version").as_uint() != kTargetDataVersion) {
        error = "unsupported XML version";
        return false;
    }
    // Names must be unique because Find returns the first match: a second target of the same name
    // could not be reached.
    std::set<std::string> names;
    for (const pugi::xml_node node : root.children("ImageTarget")) {
        XmlTarget target;
        // A missing attribute gives an empty string, so one test covers both an absent and an
        // empty name.
        target.name = node.attribute("name").value();
        if (target.name.empty()) {
            error = "ImageTarget without a name";
            return false;
        }
        if (!ParseExtent(node, "width", target.width) || !ParseExtent(node, "height", target.height)) {
            error = "ImageTarget '" + target.name + "' has no valid width and height";
            return false;
        }
        if (!names.insert(target.name).second) {
            error = "target '" + target.name + "' appears twice";
            return false;
        }
        targets.push_back(std::move(target));
    }
    return true;
}

// The tolerance is relative, a thousandth of the larger value: 298 and 297.8 agree (0.2 against
// 0.298), 298 and 297.5 do not. It absorbs the digits FormatExtent drops.
bool SameExtent(float a, float b)
{
    return std::fabs(a - b) <= 1e-3f * std::max(std::fabs(a), std::fabs(b));
}

// Compares by position, so the same targets in another order fail. The size check must come first,
// as the loop uses one index for both lists.
bool Match(const std::vector<XmlTarget>& xml, const std::vector<TargetRecord>& records, std::string& error)
{
    if (xml.size() != records.size()) {
        error = "XML lists " + std::to_string(xml.size()) + " targets, data holds " + std::to_string(records.size());
        return false;
    }
    for (std::size_t i = 0; i < xml.size(); ++i) {
        const auto& record = records[i];
        if (xml[i].name != record.name) {
            error = "target " + std::to_string(i) + " is '" + xml[i].name + "' in XML but '" + record.name + "' in data";
            return false;
        }
        if (!SameExtent(xml[i].width, record.width) || !SameExtent(xml[i].height, record.height)) {
            error = "target '" + record.name + "' has other extents in XML than in data";
            return false;
        }
    }
    return true;
}

// The classic locale keeps the decimal point that ParseExtent expects. The stream's default of six
// significant digits turns 1234.5678 into 1234.57, well within SameExtent's tolerance.
std::string FormatExtent(float v)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

bool ReadFile(const std::filesystem::path& path, std::uintmax_t limit, std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::error_code ec;
    // With an error code a missing file becomes an error text instead of an exception.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path.string();
        return false;
    }
    if (size > limit) {
        error = path.filename().string() + " is too large (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    // The iterators read the stream's buffer directly and leave its state alone, so a fail bit
    // here comes from an open that failed.
    if (!in.eof() && in.fail()) {
        error = "cannot read " + path.string();
        return false;
    }
    return true;
}

std::string WriteAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // readers see either the old content or the new.
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes may reach the disk only on close, so the stream is tested after it: a
        // full disk may show up only then.
        out.close();
        if (!out)
            return "cannot write " + temp.string();
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return ec ? "cannot rename " + temp.string() + ": " + ec.message() : "";
}

} // namespace

// The pointer leads into `targets` and is good only until that vector changes or goes away; null
// when no target has the name.
const TargetRecord* TargetDatabase::Find(std::string_view name) const
{
    for (const auto& target : targets) {
        if (target.name == name)
            return &target;
    }
    return nullptr;
}

TargetDatabaseResult ParseTargetDatabase(std::string_view xml, std::span<const std::uint8_t> dat)
{
    TargetDatabaseResult result;
    std::vector<XmlTarget> listed;
    if (!ParseXml(xml, listed, result.error))
        return result;
    // Checked here as well as in LoadTargetDatabase, since callers may pass bytes that never came
    // through ReadFile.
    if (dat.size() > kMaxTargetDataBytes) {
        result.error = "target data is too large";
        return result;
    }
    TargetDatabase database;
    if (!DecodeTargetRecords(dat, database.targets, result.error))
        return result;
    if (!Match(listed, database.targets, result.error))
        return result;
    // Set only after every check has passed, so a result with a database is a fully matched one.
    result.database = std::move(database);
    return result;
}

TargetDatabaseResult LoadTargetDatabase(const std::filesystem::path& xmlPath)
{
    TargetDatabaseResult result;
    std::vector<std::uint8_t> xml;
    std::vector<std::uint8_t> dat;
    // The XML only names targets: a megabyte is thousands of them.
    if (!ReadFile(xmlPath, 1024 * 1024, xml, result.error))
        return result;
    std::filesystem::path datPath = xmlPath;
    datPath.replace_extension(".dat");
    if (!ReadFile(datPath, kMaxTargetDataBytes, dat, result.error))
        return result;
    result = ParseTargetDatabase(std::string_view(reinterpret_cast<const char*>(xml.data()), xml.size()), dat);
    // The parser does not know the file, so its messages get the path here; ReadFile's messages
    // already name theirs.
    if (!result.database)
        result.error = xmlPath.string() + ": " + result.error;
    return result;
}

std::string EncodeTargetXml(const TargetDatabase& database)
{
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto root = doc.append_child("TargetDatabase");
    root.append_attribute("version") = kTargetDataVersion;
    // Written in vector order, the order Match expects to find in the data as well.
    for (const auto& target : database.targets) {
        auto node = root.append_child("ImageTarget");
        node.append_attribute("name") = target.name.c_str();
        // pugixml copies the text into the document, so the temporary string may end with this
        // statement.
        node.append_attribute("width") = FormatExtent(target.width).c_str();
        node.append_attribute("height") = FormatExtent(target.height).c_str();
    }
    std::ostringstream out;
    doc.save(out, "  ");
    return out.str();
}

std::vector<std::uint8_t> EncodeTargetData(const TargetDatabase& database)
{
    return EncodeTargetRecords(database.targets);
}

std::string WriteTargetDatabase(const std::filesystem::path& folder, const TargetDatabase& database)
{
    const std::string xml = EncodeTargetXml(database);
    const std::vector<std::uint8_t> dat = EncodeTargetData(database);
    // The data file goes first: a reader that finds the new XML then also
    // finds the data it describes.
    std::string error = WriteAtomically(folder / "database.dat", dat);
    // If the data file fails, the XML is left untouched and still describes the data file already
    // there.
    if (error.empty())
        error = WriteAtomically(folder / "database.xml",
                                std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()));
    return error;
}

} // namespace pagelift
