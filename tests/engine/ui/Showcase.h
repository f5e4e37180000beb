#pragma once

namespace pagelift::test {

// Builds a small screen with one of everything: a panel with a picture, a
// Vietnamese text, a button, a toggle, a slider, a text field and a scroll
// list of tiles, over a 3D camera with a textured quad. The active scene
// receives it; an engine must be running.
void BuildShowcase();

} // namespace pagelift::test
