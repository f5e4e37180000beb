#include "tests/app/AppFixture.h"

#include <cstdlib>
#include <fstream>

namespace pagelift::test {

using ConfigScriptTest = AppTest;

TEST_F(ConfigScriptTest, VolumesReadOnceDefaultToOneAndRejectValuesOutsideTheRange)
{
    EXPECT_FLOAT_EQ(ConfigScript::BackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(ConfigScript::AudioSpeakerVolume(), 1.0f);

    const struct {
        float set;
        float expected;
    } cases[] = { { 0.0f, 0.0f }, { 1.01f, 0.0f }, { 1.0f, 1.0f }, { -0.01f, 1.0f }, { 0.25f, 0.25f } };
    for (const auto& c : cases) {
        ConfigScript::SetBackgroundMusicVolume(c.set);
        EXPECT_FLOAT_EQ(ConfigScript::BackgroundMusicVolume(), c.expected) << c.set;
    }
    // Setting keeps the value in memory only.
    EXPECT_FALSE(SettingsStore::Shared().HasKey(ConfigScript::Pref_BackgroundMusicVolume_string));

    SettingsStore::Shared().SetFloat(ConfigScript::Pref_AudioSpeakerVolume_string, 0.5f);
    ConfigScript::Reset();
    EXPECT_FLOAT_EQ(ConfigScript::AudioSpeakerVolume(), 0.5f);
}

TEST_F(ConfigScriptTest, AssetPathAndServersComeFromTheDataFolderAndDeploymentSettings)
{
    EXPECT_EQ(ConfigScript::AssetPath(), (data.Path() / "ColoringData").string());
    EXPECT_EQ(std::string(ConfigScript::DatabaseFileFormatXML), "database.xml");

    std::ofstream(data.Path() / "pagelift.json") << R"({"restUrl":"https://rest.example/","logUrl":"https://log.example"})";
    setenv("PAGELIFT_SOCKET_URL", "https://socket.example/socket.io/", 1);
    DeploymentSettings::Reset();
    EXPECT_EQ(ConfigScript::DomainUrl(), "https://rest.example");
    EXPECT_EQ(ConfigScript::SocketUrl(), "https://socket.example/socket.io/");
    EXPECT_EQ(ConfigScript::LogServerUrl(), "https://log.example");
    unsetenv("PAGELIFT_SOCKET_URL");

    DeploymentSettings::Override("http://127.0.0.1:9/", std::nullopt, std::nullopt);
    EXPECT_EQ(ConfigScript::DomainUrl(), "http://127.0.0.1:9");
    EXPECT_EQ(ConfigScript::SocketUrl(), "https://socket.example/socket.io/");

    // Servers left to their defaults follow an overridden REST host.
    std::filesystem::remove(data.Path() / "pagelift.json");
    DeploymentSettings::Reset();
    DeploymentSettings::Override("http://127.0.0.1:9", std::nullopt, std::nullopt);
    EXPECT_EQ(ConfigScript::SocketUrl(), "http://127.0.0.1:9/socket.io/");
    EXPECT_EQ(ConfigScript::LogServerUrl(), "http://127.0.0.1:9");
}

} // namespace pagelift::test
