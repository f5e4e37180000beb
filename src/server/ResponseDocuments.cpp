#include "src/server/ResponseDocuments.h"

#include "src/server/JsonHelper.h"
#include "src/server/RecordReaders.h"

namespace pagelift {

namespace {

using nlohmann::json;

const json* DataOf(const json& document)
{
    if (!document.is_object())
        return nullptr;
    auto it = document.find("data");
    return it == document.end() ? nullptr : &*it;
}

std::string_view StripBrackets(std::string_view body)
{
    while (body.starts_with('['))
        body.remove_prefix(1);
    while (body.ends_with(']'))
        body.remove_suffix(1);
    return body;
}

} // namespace

std::shared_ptr<Theme> ResponseDocuments::CurrentTheme(std::string_view body)
{
    json document = json::parse(StripBrackets(body));
    const json* data = DataOf(document);
    if (JsonHelper::IsNullOrEmpty(data))
        return nullptr;
    return std::make_shared<Theme>(data->get<Theme>());
}

std::optional<Device> ResponseDocuments::CheckTokenDevice(std::string_view body)
{
    json document = json::parse(body);
    const json* data = DataOf(document);
    if (JsonHelper::IsNullOrEmpty(data))
        return std::nullopt;
    return data->get<Device>();
}

std::map<std::string, std::shared_ptr<Theme>> ResponseDocuments::ContentThemes(std::string_view content)
{
    std::map<std::string, std::shared_ptr<Theme>> themes;
    json document = json::parse(content);
    const json* data = DataOf(document);
    if (JsonHelper::IsNullOrEmpty(data))
        return themes;
    auto list = data->find("themes");
    if (list == data->end() || list->is_null())
        return themes;
    for (const json& element : *list) {
        if (JsonHelper::IsNullOrEmpty(&element))
            continue;
        auto theme = std::make_shared<Theme>(element.get<Theme>());
        themes[theme->name] = theme;
    }
    return themes;
}

std::shared_ptr<User> ResponseDocuments::ContentUser(std::string_view content)
{
    if (content.empty())
        return nullptr;
    json document = json::parse(content);
    if (JsonHelper::IsNullOrEmpty(&document))
        return nullptr;
    const json* data = DataOf(document);
    if (!data)
        throw json::type_error::create(302, "account content without \"data\"", &document);
    return std::make_shared<User>(data->get<User>());
}

std::vector<Theme> ResponseDocuments::AccountThemes(std::string_view body)
{
    json document = json::parse(body);
    const json* data = DataOf(document);
    if (JsonHelper::IsNullOrEmpty(data))
        return {};
    return data->get<std::vector<Theme>>();
}

} // namespace pagelift
