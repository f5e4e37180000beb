#pragma once

#include "src/plugin/Expected.h"
#include "src/plugin/RecordNode.h"

#include <string>
#include <string_view>

namespace pagelift::plugin {

// A record tree as compact JSON: a record is an object with its fields in
// declaration order, a list an array, numbers and bools as such, an absent
// value as null. Non-finite floats have no JSON form and are written as null;
// bytes of a text that are not UTF-8 are written as U+FFFD.
class RecordJson {
public:
    static std::string Write(const RecordNode& node);
    // The tree of a JSON text, named `name`; scalars keep their text form.
    static Expected<RecordNode> Read(std::string_view text, std::string_view name = {});
};

} // namespace pagelift::plugin
