#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace pagelift {

class Text;

// The menu's device line: "<account id>-[<pack id>-<device id>]-v<content
// version>", written each time the line is enabled and when the menu has
// chosen the content version.
class DisplayUserInfo : public Component {
public:
    Ref<Text> tmpInfo;

    void Refresh();

protected:
    void Awake() override;
    void OnEnable() override { Refresh(); }
};

} // namespace pagelift
