#pragma once

#include <string>
#include <vector>

namespace pagelift::plugin {

// A record turned into a neutral tree: what the XML, JSON and byte forms
// read and write. Scalars keep their text form ("0.5", "true"), so the XML
// form is the tree as it is and the others only look at `kind`.
struct RecordNode {
    enum class Kind { Null, Bool, Integer, Float, Text, Record, List };

    Kind kind = Kind::Null;
    std::string name;
    std::string text;
    std::vector<RecordNode> children;

    // The first child of that name, or null.
    const RecordNode* Child(std::string_view childName) const
    {
        for (const RecordNode& child : children)
            if (child.name == childName)
                return &child;
        return nullptr;
    }
};

} // namespace pagelift::plugin
