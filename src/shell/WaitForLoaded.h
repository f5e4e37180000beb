#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace pagelift {

class Image;

// A placeholder that goes away once its image holds a picture.
class WaitForLoaded : public Component {
public:
    Ref<Image> image;

protected:
    void Start() override;

private:
    Routine C_WaitForPicture();
};

} // namespace pagelift
