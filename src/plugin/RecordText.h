#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace pagelift::plugin {

// Numbers as records store them: the shortest decimal text that reads back
// to the same value, "." as decimal point, and "INF", "-INF", "NaN" for the
// values that have no digits (the XML Schema spellings).
std::string FormatFloat(float value);
std::string FormatFloat(double value);
// A vector's components as "[x,y,z]".
std::string FormatFloatList(std::initializer_list<float> values);
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<long long> ParseInteger(std::string_view text);
std::optional<unsigned long long> ParseUnsigned(std::string_view text);
std::optional<bool> ParseBool(std::string_view text);

} // namespace pagelift::plugin
