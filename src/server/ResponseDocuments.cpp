/*
 * Turns response bodies into records without letting JSON exceptions out. Each reader runs a
 * lambda inside Guarded that parses the text, looks up "data" and separates two cases: empty
 * content is a successful read with an empty result, while content of the wrong kind throws and
 * becomes a failure. The field-by-field work is done by the from_json functions behind get.
 */
#include "src/server/ResponseDocuments.h"

#include "src/server/JsonHelper.h"
#include "src/server/RecordReaders.h"

namespace pagelift {

namespace {

using nlohmann::json;
using plugin::Expected;

std::string_view StripBrackets(std::string_view body)
{
    // "[{}]" becomes "{}", but "[]" becomes an empty text, which then fails to parse. A blank
    // outside a bracket stops the stripping.
    while (body.starts_with('['))
        body.remove_prefix(1);
    while (body.ends_with(']'))
        body.remove_suffix(1);
    return body;
}

// The document's "data" member: none when it is absent; a document that is
// not an object has none either.
const json* DataOf(const json& document)
{
    if (!document.is_object())
        return nullptr;
    auto it = document.find("data");
    // The pointer leads into the document, which the caller must keep alive while reading.
    return it == document.end() ? nullptr : &*it;
}

// Runs one reader, turning every JSON failure (not JSON, a wrong type, an
// out-of-range number) into a failed read.
template <typename T, typename Read>
Expected<T> Guarded(Read&& read)
{
    try {
        return Expected<T>(read());
    } catch (const json::exception& failure) {
        return Expected<T>::Failure(failure.what());
    }
}

json ParseObject(std::string_view text)
{
    json document = json::parse(text);
    // Without this test a top-level array or number would simply have no "data" and pass for an
    // empty answer.
    if (!document.is_object())
        throw json::type_error::create(302, "the answer is not a JSON object", &document);
    return document;
}

} // namespace

Expected<std::shared_ptr<Theme>> ResponseDocuments::CurrentTheme(std::string_view body)
{
    return Guarded<std::shared_ptr<Theme>>([&]() -> std::shared_ptr<Theme> {
        json document = ParseObject(StripBrackets(body));
        const json* data = DataOf(document);
        // An empty string or array counts as no theme too, whereas "data": 5 goes on to the Theme
        // reader and fails.
        if (JsonHelper::IsNullOrEmpty(data))
            return nullptr;
        return std::make_shared<Theme>(data->get<Theme>());
    });
}

Expected<std::optional<Device>> ResponseDocuments::CheckTokenDevice(std::string_view body)
{
    return Guarded<std::optional<Device>>([&]() -> std::optional<Device> {
        // A document without "data" (an array too) names no device; a "data"
        // that is not a device object is a failed read.
        json document = json::parse(body);
        const json* data = DataOf(document);
        if (JsonHelper::IsNullOrEmpty(data))
            return std::nullopt;
        return data->get<Device>();
    });
}

Expected<ResponseDocuments::Themes> ResponseDocuments::ContentThemes(std::string_view content)
{
    return Guarded<Themes>([&] {
        Themes themes;
        json document = ParseObject(content);
        const json* data = DataOf(document);
        if (JsonHelper::IsNullOrEmpty(data))
            return themes;
        // An empty array has already passed above as no content; one with elements, such as [1],
        // fails here.
        if (!data->is_object())
            throw json::type_error::create(302, "\"data\" of the account content is not an object", data);
        auto list = data->find("themes");
        if (list == data->end() || list->is_null())
            return themes;
        if (!list->is_array())
            throw json::type_error::create(302, "\"themes\" of the account content is not an array", &*list);
        for (const json& element : *list) {
            // Skipped before conversion, because {} would otherwise be stored as a default Theme
            // under an empty name.
            if (JsonHelper::IsNullOrEmpty(&element))
                continue;
            auto theme = std::make_shared<Theme>(element.get<Theme>());
            themes[theme->name] = theme;
        }
        return themes;
    });
}

Expected<std::shared_ptr<User>> ResponseDocuments::ContentUser(std::string_view content)
{
    // Answered before parsing, which would throw on empty text and turn "no account" into a failed
    // read.
    if (content.empty())
        return std::shared_ptr<User>();
    return Guarded<std::shared_ptr<User>>([&]() -> std::shared_ptr<User> {
        json document = ParseObject(content);
        if (JsonHelper::IsNullOrEmpty(&document))
            return nullptr;
        const json* data = DataOf(document);
        // Only absence is tested here. A "data" of null is present, goes on to the User reader and
        // fails there, while {} gives a User with default fields.
        if (!data)
            throw json::type_error::create(302, "account content without \"data\"", &document);
        return std::make_shared<User>(data->get<User>());
    });
}

Expected<std::vector<Theme>> ResponseDocuments::AccountThemes(std::string_view body)
{
    return Guarded<std::vector<Theme>>([&]() -> std::vector<Theme> {
        json document = ParseObject(body);
        const json* data = DataOf(document);
        if (JsonHelper::IsNullOrEmpty(data))
            return {};
        if (!data->is_array())
            throw json::type_error::create(302, "\"data\" of the theme list is not an array", data);
        // Order and repeated names are kept, unlike in ContentThemes, and a null element fails the
        // whole read instead of being skipped.
        return data->get<std::vector<Theme>>();
    });
}

} // namespace pagelift
