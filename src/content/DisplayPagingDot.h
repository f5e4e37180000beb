#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/content/DotBehavior.h"

#include <functional>
#include <optional>
#include <vector>

namespace pagelift {

class GameObject;

// A row of paging dots, one per theme tile, made as children of this
// object; the dot of the marked tile shows selected.
class DisplayPagingDot : public Component {
public:
    // Builds one dot under the given parent.
    using Template = std::function<DotBehavior*(GameObject* parent)>;

    Template dotTemplate;
    // Made on first use.
    std::optional<std::vector<Ref<DotBehavior>>> dots;

    // Appends `count` dots to those already there.
    void GenerateDots(int count);
    // -1 or an index outside the row selects nothing and changes nothing.
    void SelectDot(int index);
    void DeselectAll();
    void RemoveDots();
};

} // namespace pagelift
