/*
 * Checks the translation tables, the lookup of phrases and the way a chosen language is kept. The
 * first test reads the tables shipped with the app, the second goes through Preload to the
 * settings store, and the third loads a temporary folder of good and bad files. All of them work
 * on the one LocalizationManager instance, and Reset makes the next Instance call start again from
 * the stored choice.
 */
#include "tests/app/ui/AppUiFixture.h"
#include "tests/support/LogCapture.h"
#include "engine/io/SettingsStore.h"
#include "src/shell/AppResources.h"

#include <fstream>

namespace pagelift::test {
namespace {

// Every phrase the app looks up.
const char* const Phrases[] = {
    "Server connection failed \nPlease checking internet and restart app.",
    "Device is not valid!",
    "Internet error!",
    "User Name",
    "Device Name",
    "Room Name",
    "Player Information",
    "Bundle not found",
    "Cannot download theme list.",
    "Download model...",
    "Error while loading.",
    "Please wait…",
    "Change theme success.",
    "Good",
    "Bad",
    "Sending...",
    "Please wait",
    "Your model display.",
    "Successfully sent model.",
};

class LocalizationTest : public AppUiTest { };

TEST_F(LocalizationTest, TheShippedTablesTranslateEveryPhrase)
{
    LocalizationManager& l10n = LocalizationManager::Instance();
    // The whole vector is compared, so an extra table or a different order fails here as well as a
    // missing one.
    ASSERT_EQ(l10n.Languages(), (std::vector<std::string> { "English", "Vietnamese" }))
        << "tables read from " << AppResources::Folder();
    for (const char* language : { "English", "Vietnamese" }) {
        ASSERT_TRUE(l10n.SetCurrentLanguage(language));
        for (const char* phrase : Phrases) {
            SCOPED_TRACE(std::string(language) + ": " + phrase);
            EXPECT_FALSE(l10n.GetTranslation(phrase).empty());
        }
        // The placeholder has to survive translation in both tables; a table that drops it would
        // still pass the check for non-empty text above.
        EXPECT_NE(l10n.GetTranslation("Your model display.").find("{0}"), std::string::npos);
    }
    EXPECT_EQ(l10n.GetTranslation("Device is not valid!"), "Thiết bị không hợp lệ!");
    EXPECT_EQ(l10n.GetTranslation("Please wait…"), "Vui lòng chờ…");
    EXPECT_EQ(l10n.GetTranslation("no such phrase"), "") << "no fallback to the key";
}

TEST_F(LocalizationTest, SetLanguageStoresTheCodeAndSwitchesTheTranslations)
{
    // No frame runs, so the controller's configuration request is not made.
    GameObject::Create("Preload")->AddComponent<Preload>();
    SettingsStore& store = SettingsStore::Shared();
    EXPECT_EQ(store.GetString("languageCode"), "VN") << "a first start stores VN";
    ASSERT_TRUE(Preload::Instance);

    // SetLanguage takes a full name as well as a code, and the store keeps the text as it was
    // given: "Vietnamese" here, not "VN".
    Preload::Instance->SetLanguage("Vietnamese");
    EXPECT_EQ(store.GetString("languageCode"), "Vietnamese");
    EXPECT_EQ(LocalizationManager::Instance().CurrentLanguage(), "Vietnamese");
    EXPECT_EQ(LocalizationManager::Localize("Internet error!"), "Lỗi kết nối internet!");

    Preload::Instance->SetLanguage("EN");
    EXPECT_EQ(LocalizationManager::Instance().CurrentLanguage(), "English");
    EXPECT_EQ(LocalizationManager::Localize("Good"), "Good");

    // Reset drops the manager's state, so the language seen next can come only from the store,
    // which holds the choice made with "EN".
    LocalizationManager::Reset();
    EXPECT_EQ(LocalizationManager::Instance().CurrentLanguage(), "English") << "the choice holds across runs";
    // The lower-case code must still resolve to Vietnamese when it is read back after the reset.
    Preload::Instance->SetLanguage("vn");
    LocalizationManager::Reset();
    EXPECT_EQ(LocalizationManager::Instance().CurrentLanguage(), "Vietnamese");
}

TEST_F(LocalizationTest, BadTablesAreSkippedWithALogLine)
{
    TempDir folder;
    // The three files fail at different depths: this one is cut off and does not parse, the next
    // parses but is an array instead of an object, and the last is a good table with one phrase
    // that is a number.
    std::ofstream(folder.Path() / "a-broken.json") << "{\"language\": \"Broken\", \"phrases\": ";
    std::ofstream(folder.Path() / "b-array.json") << "[1, 2]";
    std::ofstream(folder.Path() / "c-fr.json")
        << R"({"language": "French", "code": "FR", "phrases": {"Good": "Bien", "Bad": 3}})";
    LogCapture log;
    LocalizationManager& l10n = LocalizationManager::Instance();
    // Loading succeeds although two of the three files are refused, and French alone is listed
    // afterwards, so the folder's tables replace those loaded before.
    ASSERT_TRUE(l10n.LoadFolder(folder.Path()));
    EXPECT_EQ(l10n.Languages(), (std::vector<std::string> { "French" }));
    EXPECT_TRUE(log.Contains("a-broken.json"));
    EXPECT_TRUE(log.Contains("b-array.json"));
    EXPECT_TRUE(log.Contains("\"Bad\" is not text"));
    EXPECT_EQ(l10n.CurrentLanguage(), "French") << "without English, the first table";
    EXPECT_EQ(l10n.GetTranslation("Good"), "Bien");
    // The entry with the number 3 is left out by itself, so "Bad" behaves like an unknown phrase
    // while "Good" from the same table still translates.
    EXPECT_EQ(l10n.GetTranslation("Bad"), "");
    // An unknown name is refused with false and leaves the current language as it was.
    EXPECT_FALSE(l10n.SetCurrentLanguage("Klingon"));
    EXPECT_EQ(l10n.CurrentLanguage(), "French");
}

} // namespace
} // namespace pagelift::test
