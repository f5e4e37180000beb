/*
 * Checks ModelTitle::Of against a table of names and the titles expected for them.
 */
#include "src/scan/ModelTitle.h"

#include <gtest/gtest.h>

#include <utility>

namespace pagelift::test {
namespace {

TEST(ModelTitleTest, EachWordStartsUpperCaseAndWordsInCapitalsStay)
{
    // A word in capitals throughout stays, while mixed case is lowered after its first letter. A
    // hyphen starts a new word, an apostrophe does not.
    const std::pair<const char*, const char*> cases[] = {
        { "sea turtle", "Sea Turtle" },
        { "dog", "Dog" },
        { "DOG", "DOG" },
        { "TV screen", "TV Screen" },
        { "hAPPY cAT", "Happy Cat" },
        { "con rùa biển", "Con Rùa Biển" },
        { "ÉLAN vital", "ÉLAN Vital" },
        { "  two  spaces ", "  Two  Spaces " },
        { "sea-turtle's egg", "Sea-Turtle's Egg" },
        { "", "" },
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(ModelTitle::Of(name), title) << name;
}

} // namespace
} // namespace pagelift::test
