/*
 * Checks where the app's settings come from and which values are accepted. Volumes come from the
 * SettingsStore, and server URLs from pagelift.json, an environment variable or an override made
 * in code. Values once read are kept, so the tests call the matching Reset after they change a
 * source.
 */
#include "tests/app/AppFixture.h"
#include "tests/support/LogCapture.h"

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
    // The cases depend on their order, because a rejected value leaves the one before it in place:
    // 1.01 keeps the 0 set just before, and -0.01 keeps the 1. Both ends of the range, 0 and 1,
    // are accepted.
    for (const auto& c : cases) {
        ConfigScript::SetBackgroundMusicVolume(c.set);
        EXPECT_FLOAT_EQ(ConfigScript::BackgroundMusicVolume(), c.expected) << c.set;
    }
    // Setting keeps the value in memory only.
    EXPECT_FALSE(SettingsStore::Shared().HasKey(ConfigScript::Pref_BackgroundMusicVolume_string));

    // The speaker volume was already read as 1 at the top. Reset makes the next call go back to
    // the store, where it finds 0.5.
    SettingsStore::Shared().SetFloat(ConfigScript::Pref_AudioSpeakerVolume_string, 0.5f);
    ConfigScript::Reset();
    EXPECT_FLOAT_EQ(ConfigScript::AudioSpeakerVolume(), 0.5f);
}

TEST_F(ConfigScriptTest, AssetPathAndServersComeFromTheDataFolderAndDeploymentSettings)
{
    EXPECT_EQ(ConfigScript::AssetPath(), (data.Path() / "ColoringData").string());
    EXPECT_EQ(std::string(ConfigScript::DatabaseFileFormatXML), "database.xml");

    // The file supplies the REST and log servers and the environment the socket. The REST URL
    // loses its trailing slash when read, while the socket URL keeps its own.
    std::ofstream(data.Path() / "pagelift.json") << R"({"restUrl":"https://rest.example/","logUrl":"https://log.example"})";
    setenv("PAGELIFT_SOCKET_URL", "https://socket.example/socket.io/", 1);
    DeploymentSettings::Reset();
    EXPECT_EQ(ConfigScript::DomainUrl(), "https://rest.example");
    EXPECT_EQ(ConfigScript::SocketUrl(), "https://socket.example/socket.io/");
    EXPECT_EQ(ConfigScript::LogServerUrl(), "https://log.example");
    unsetenv("PAGELIFT_SOCKET_URL");

    // A nullopt leaves that server as it was. The socket URL is still the one read from the
    // environment, although the variable has been removed by now.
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

// Plain http or ws to another machine is warned about once per URL; the
// loopback devserver and encrypted URLs are not.
TEST_F(ConfigScriptTest, PlainTextToAnotherHostIsWarnedAboutOnce)
{
    struct Case {
        const char* rest;
        const char* socket;
        int warnings;
    };
    const Case cases[] = {
        { "http://127.0.0.1:8080", "ws://localhost:8080/socket.io/", 0 },
        { "https://venue.example", "wss://venue.example/socket.io/", 0 },
        { "http://[::1]:8080", "http://127.5.0.1/socket.io/", 0 },
        { "http://venue.example", "https://venue.example/socket.io/", 1 },
        { "https://venue.example", "ws://192.168.1.20:8080/socket.io/", 1 },
        { "http://10.0.0.5:8080", "ws://10.0.0.5:8080/socket.io/", 2 },
        // Already warned about above.
        { "http://venue.example", "ws://10.0.0.5:8080/socket.io/", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rest) + " " + c.socket);
        // A new capture for each case starts the count at zero, while the memory of URLs already
        // warned about carries on through the loop.
        LogCapture log;
        DeploymentSettings::Override(c.rest, c.socket, std::nullopt);
        ConfigScript::DomainUrl();
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
    }
}

} // namespace pagelift::test
