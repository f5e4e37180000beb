#include "engine/core/GameObject.h"
#include "src/shell/ActiveByGameConfig.h"
#include "src/shell/GameConfig.h"
#include "tests/app/AppFixture.h"

#include <nlohmann/json.hpp>

namespace pagelift::test {

TEST(GameConfig, MissingKeysKeepTheirDefaultsAndBadTextThrows)
{
    GameConfig empty = GameConfig::Parse("{}");
    EXPECT_EQ(empty.Config_PreviewInGame, -1);
    EXPECT_EQ(empty.Config_InstructionInGame, -1);

    GameConfig full = GameConfig::Parse(R"({"preview_in_game":1,"instruction_in_game":0,"other":"x"})");
    EXPECT_EQ(full.Config_PreviewInGame, 1);
    EXPECT_EQ(full.Config_InstructionInGame, 0);

    for (const char* bad : { "<html>500</html>", "[1]", R"({"preview_in_game":"1"})", "" })
        EXPECT_THROW(GameConfig::Parse(bad), nlohmann::json::exception) << bad;
}

using ActiveByGameConfigTest = AppTest;

TEST_F(ActiveByGameConfigTest, ShowsItsObjectOnlyWhenInstructionsAreOn)
{
    for (int value : { 1, 0, -1 }) {
        GameConfigStatic::config.Config_InstructionInGame = value;
        GameObject* object = GameObject::Create("Instruction");
        object->AddComponent<ActiveByGameConfig>();
        EXPECT_EQ(object->ActiveSelf(), value == 1) << value;
    }
    GameConfigStatic::config = {};
}

} // namespace pagelift::test
