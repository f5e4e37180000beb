#pragma once

#include "src/plugin/Icon.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace pagelift::plugin {

// The icons of an icon font in the order its style sheet lists them; each
// name occurs once.
class FontIcons {
public:
    static constexpr std::string_view DefaultSheet = "font-awesome.min.css";

    // Parses `file`, or DefaultSheet in `rawFilesFolder` when `file` is empty;
    // an empty list when it cannot be read.
    static FontIcons LoadData(const std::filesystem::path& file, const std::filesystem::path& rawFilesFolder);

    // Appends unless the name or code is empty or the name is present.
    void Add(const std::string& key, const std::string& code) { Add(Icon(key, code)); }
    void Add(const Icon& icon);

    // Removes every icon of that name.
    void Remove(std::string_view index);
    // Removes the first equal icon.
    void Remove(const Icon& icon);
    void RemoveAt(std::size_t position);

    std::size_t Count() const { return Datas.size(); }
    const Icon& operator[](std::size_t position) const { return Datas.at(position); }
    // The icon of that name; an empty icon when there is none.
    Icon operator[](std::string_view index) const;

    std::vector<Icon> Datas;
};

} // namespace pagelift::plugin
