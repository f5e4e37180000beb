/*
 * Holds the two sample themes as fixed data, filled in by position, so the values must follow the
 * member order of the structs.
 */
#include "tools/themegen/ThemePlan.h"

namespace pagelift::themegen {

std::vector<ThemePlan> SampleThemes()
{
    ThemePlan animals {"animals", 1, "Animal friends", "Colour the dog, the cat and the sea turtle.", {70, 130, 200, 255},
        {{"dog", "con chó", "dog", ""}, {"cat", "con mèo", "cat", ""}, {"sea turtle", "con rùa biển", "sea turtle", ""}}, {}};
    // The duck's folder and the DLC's content have to be the same word, pond.
    ThemePlan garden {"garden", 2, "Garden and pond", "Colour the rabbit, and the duck of the pond.", {90, 160, 80, 255},
        {{"rabbit", "con thỏ", "rabbit", ""}, {"duck", "con vịt", "duck", "pond"}}, {{2001, "Pond", "pond"}}};
    return {animals, garden};
}

} // namespace pagelift::themegen
