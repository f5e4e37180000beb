#pragma once

#include "src/plugin/FontIcons.h"

#include "engine/core/Component.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pagelift::tools {

// Put on an object with a Text: when it first runs, shows the icon-font
// glyph of the icon named `symbol` (surrounding spaces ignored), looked up
// in the shared icon list. Without a text, a name, a loaded list or a glyph
// for the name, the text stays as it is.
class Symbol : public Component {
public:
    std::string symbol;

    // The shared icon list: none until loaded.
    static const std::optional<plugin::FontIcons>& Fontdata();
    // Loads the default sheet from the raw-files folder.
    static void LoadData(const std::filesystem::path& rawFilesFolder);
    static void LoadTextAsset(std::string_view sheet);
    static void ResetFontdata();

protected:
    void Start() override;
};

} // namespace pagelift::tools
