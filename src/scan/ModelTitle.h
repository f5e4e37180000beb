#pragma once

#include <string>
#include <string_view>

namespace pagelift {

// A model's name as the model scene heads it: each word with its first
// letter upper case and the rest lower case ("sea turtle" is "Sea Turtle"),
// words wholly in upper case kept ("TV"). Letters beyond ASCII follow
// Unicode's case rules ("con rùa biển" is "Con Rùa Biển").
class ModelTitle {
public:
    static std::string Of(std::string_view name);
};

} // namespace pagelift
