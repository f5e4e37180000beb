/*
 * Loads an icon list from a style sheet and edits or searches it by linear scans over one vector,
 * which keeps the order of insertion.
 */
#include "src/plugin/FontIcons.h"

#include "src/plugin/CssHelper.h"

#include <algorithm>

namespace pagelift::plugin {

FontIcons FontIcons::LoadData(const std::filesystem::path& file, const std::filesystem::path& rawFilesFolder)
{
    return CssHelper::ReadFile(file.empty() ? rawFilesFolder / DefaultSheet : file).value_or(FontIcons {});
}

void FontIcons::Add(const Icon& icon)
{
    if (Icon::IsNullOrEmpty(icon))
        return;
    // Only names are compared: a second icon with the same name but another code is dropped, and
    // the first stays.
    if (std::any_of(Datas.begin(), Datas.end(), [&](const Icon& held) { return held.index == icon.index; }))
        return;
    Datas.push_back(icon);
}

void FontIcons::Remove(std::string_view index)
{
    std::erase_if(Datas, [&](const Icon& held) { return held.index == index; });
}

void FontIcons::Remove(const Icon& icon)
{
    // Equality covers name and code, so an icon that shares only the name is kept.
    if (const auto found = std::find(Datas.begin(), Datas.end(), icon); found != Datas.end())
        Datas.erase(found);
}

void FontIcons::RemoveAt(std::size_t position)
{
    // A position past the end is ignored here, while reading one through operator[] throws.
    if (position < Datas.size())
        Datas.erase(Datas.begin() + static_cast<std::ptrdiff_t>(position));
}

Icon FontIcons::operator[](std::string_view index) const
{
    const auto found = std::find_if(Datas.begin(), Datas.end(), [&](const Icon& held) { return held.index == index; });
    return found == Datas.end() ? Icon::None() : *found;
}

} // namespace pagelift::plugin
