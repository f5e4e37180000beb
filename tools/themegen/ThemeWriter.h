#pragma once

#include "tools/themegen/ThemePlan.h"

#include <filesystem>

namespace pagelift::themegen {

// Writes one theme folder as the devserver serves it:
//   <out>/<folder>/theme.json, thumbnail.png
//   <out>/<folder>/1/android_bundle_<folder>.thmarc, database.xml, database.dat
//   <out>/<folder>/pages/<model>_page.png and <model>_page_coloured.jpg (to print)
// Returns false (after a log line) when something cannot be written.
bool WriteTheme(const ThemePlan& theme, const std::filesystem::path& out, bool speak);

} // namespace pagelift::themegen
