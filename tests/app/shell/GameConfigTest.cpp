/*
 * Checks how the two in-game switches are read from JSON text, and how the instruction switch
 * shows or hides an object. Parse gives either a config, in which -1 means the switch was missing
 * or null, or an error text that is not empty.
 */
#include "engine/core/GameObject.h"
#include "src/shell/ActiveByGameConfig.h"
#include "src/shell/GameConfig.h"
#include "tests/app/AppFixture.h"

#include <cstdint>

namespace pagelift::test {

TEST(GameConfig, SwitchesReadAsNumbersTextOrFlags)
{
    struct Case {
        const char* text;
        int32_t preview;
        int32_t instruction;
    };
    // Spaces around a number in text are ignored, so " 0 " reads as 0. A whole 1.0 counts as 1,
    // and the lowest 32-bit value still fits.
    const Case cases[] = {
        { "{}", -1, -1 },
        { R"({"preview_in_game":null,"instruction_in_game":null})", -1, -1 },
        { R"({"preview_in_game":1,"instruction_in_game":0,"other":"x"})", 1, 0 },
        { R"({"preview_in_game":"1","instruction_in_game":" 0 "})", 1, 0 },
        { R"({"preview_in_game":true,"instruction_in_game":false})", 1, 0 },
        { R"({"preview_in_game":1.0,"instruction_in_game":-2147483648})", 1, INT32_MIN },
    };
    for (const Case& c : cases) {
        const auto config = GameConfig::Parse(c.text);
        ASSERT_TRUE(config) << c.text << ": " << config.Error();
        EXPECT_EQ(config.Value().Config_PreviewInGame, c.preview) << c.text;
        EXPECT_EQ(config.Value().Config_InstructionInGame, c.instruction) << c.text;
    }
}

TEST(GameConfig, AnythingElseIsAFailedReadNotAThrow)
{
    // One bad switch fails the whole read. 4294967297 is 2^32 + 1, which would turn into 1, a
    // switch that is on, if it were simply cut to 32 bits.
    for (const char* bad : { "<html>500</html>", "[1]", "", R"({"preview_in_game":"yes"})",
             R"({"instruction_in_game":0.5})", R"({"preview_in_game":4294967297})", R"({"preview_in_game":[1]})" }) {
        const auto config = GameConfig::Parse(bad);
        EXPECT_FALSE(config) << bad;
        EXPECT_FALSE(config.Error().empty()) << bad;
    }
}

using ActiveByGameConfigTest = AppTest;

TEST_F(ActiveByGameConfigTest, ShowsItsObjectOnlyWhenInstructionsAreOn)
{
    for (int value : { 1, 0, -1 }) {
        // Set before the component is added, because the object's state is checked straight
        // afterwards without running a frame.
        GameConfigStatic::config.Config_InstructionInGame = value;
        GameObject* object = GameObject::Create("Instruction");
        object->AddComponent<ActiveByGameConfig>();
        EXPECT_EQ(object->ActiveSelf(), value == 1) << value;
    }
    // The config is static and outlives this test, so it is put back to its defaults.
    GameConfigStatic::config = {};
}

} // namespace pagelift::test
