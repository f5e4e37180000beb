/*
 * Loads whole theme archives through Preload's bundle routine and checks the static tables of
 * BundleManager that come out of it. An external command generates the sample themes once for the
 * suite; a test copies an archive into its theme's folder, and Load then starts the routine and
 * runs frames until it ends. Preload's currentThemeLoaded carries over from one Load to the next
 * and decides whether a theme is loaded again, so the order of loads within a test matters. The
 * last test gets its archive from a DevServer instead, through the version check and the download
 * handler.
 */
#include "tests/app/content/ContentFixture.h"
#include "tests/app/content/ContentServer.h"

#include "engine/ar/ObjectTracker.h"
#include "src/content/ArDatasetManager.h"
#include "src/shell/ConfigScript.h"

#include "tests/support/LogCapture.h"

#include <cstdlib>

namespace pagelift::test {
namespace {

// Loading the two sample themes that themegen writes ("animals", id 1: dog,
// cat, sea turtle; "garden", id 2: rabbit, and duck of the DLC "pond").
class BundleLoadTest : public ContentTest {
protected:
    static void SetUpTestSuite()
    {
        themes_ = new TempDir;
        // The line goes to a shell, so the quotes keep a path with spaces in one piece. A status
        // other than 0 fails the set-up.
        std::string command = std::string("'") + PAGELIFT_THEMEGEN + "' '" + themes_->Path().string() + "' --no-speech > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() { delete themes_; }

    // Archive("garden") gives garden/1/android_bundle_garden.thmarc below the generated folder.
    static std::filesystem::path Archive(const std::string& folder)
    {
        return themes_->Path() / folder / "1" / ("android_bundle_" + folder + ".thmarc");
    }

    static void Install(const std::string& folder, int themeId)
    {
        // Creating a folder that exists is no error, but copy_file throws on an existing target
        // unless told to overwrite. The damaged archive test relies on this when it installs a
        // whole file over the broken one.
        std::filesystem::create_directories(BundleVersionChecker::ThemeFolder(themeId));
        std::filesystem::copy_file(Archive(folder), BundleVersionChecker::ThemeFolder(themeId) / Archive(folder).filename(),
            std::filesystem::copy_options::overwrite_existing);
    }

    static Theme Animals()
    {
        // The version list can stay empty, because Load hands the theme straight to the routine
        // and no version check reads it.
        Theme theme = MakeTheme(1, {});
        theme.name = "animals";
        return theme;
    }

    static Theme Garden()
    {
        Theme theme = MakeTheme(2, {});
        theme.name = "garden";
        // The DLC without content comes first, so the duck is found only if the loader passes over
        // dlcId 20 and goes on to the next entry.
        Dlc empty;
        empty.dlcId = 20;
        Dlc pond;
        pond.dlcId = 21;
        pond.content = "pond";
        theme.dlcs = { empty, pond };
        return theme;
    }

    // Waits for the routine to end, not for it to succeed: a missing or damaged archive ends it
    // too, so callers check the tables themselves. A failed assertion here leaves this helper but
    // not the calling test.
    void Load(const Theme& theme)
    {
        RoutineHandle routine = Preload::Instance->StartRoutine(Preload::Instance->C_LoadBundle(theme, theme.dlcs));
        ASSERT_TRUE(RunUntil([&] { return !routine.Running(); }));
    }

    // Also checks that the ids count up from 0 in list order and that a texture is present. A
    // model without samples gives an empty list, but the dictionary itself must exist, as it is
    // used without a null test.
    static std::vector<std::string> SampleCaptions(const std::string& model)
    {
        std::vector<std::string> captions;
        const auto* samples = BundleManager::DictionaryModelSamples->Find(model);
        for (std::size_t i = 0; samples && i < samples->size(); ++i) {
            EXPECT_EQ((*samples)[i].SampleId, static_cast<int>(i));
            EXPECT_TRUE((*samples)[i].SampleTexture);
            captions.push_back((*samples)[i].SampleHeader);
        }
        return captions;
    }

    static inline TempDir* themes_ = nullptr;
};

TEST_F(BundleLoadTest, FillsEveryTableFromTheThemeArchive)
{
    Install("animals", 1);
    LogCapture log;
    Load(Animals());
    // Comparing the keys as a list checks their order as well: the dog comes before the cat, so
    // the table is not sorted by name.
    EXPECT_EQ(BundleManager::ListModels.Keys(), (std::vector<std::string> { "dog", "cat", "sea turtle" }));
    for (const auto& [name, model] : BundleManager::ListModels) {
        EXPECT_EQ(model->localEulerAngles, glm::vec3(0, -90, 0)) << name;
        EXPECT_EQ(model->localScale, glm::vec3(2, 2, 2)) << name;
        EXPECT_FALSE(model->active) << name;
        EXPECT_EQ(model->SharedMaterial(), Preload::Instance->unlitMaterial) << name;
        // A missing controller has to end the test here, since the next line reads through the
        // pointer.
        ASSERT_TRUE(model->controller) << name;
        EXPECT_EQ(model->controller->name, name + "_animator");
    }
    std::vector<std::string> pictures;
    for (const SpritePtr& sprite : BundleManager::UISprites)
        pictures.push_back(sprite->name);
    EXPECT_EQ(pictures, (std::vector<std::string> { "backgroundmenu", "backgroundscan", "playbutton", "sendbutton" }));
    ASSERT_TRUE(BundleManager::BackgroundMusic);
    EXPECT_EQ(BundleManager::BackgroundMusic->Name(), "backgroundmusic");
    ASSERT_EQ(BundleManager::ListAudios.Keys(), (std::vector<std::string> { "dog", "cat", "sea turtle" }));
    EXPECT_EQ(BundleManager::ListAudios.Find("sea turtle")->Keys(), (std::vector<std::string> { "vn", "us" }));
    ASSERT_TRUE(BundleManager::DictionaryModelSamples);
    EXPECT_EQ(BundleManager::DictionaryModelSamples->Keys(), (std::vector<std::string> { "dog", "cat", "sea turtle" }));
    EXPECT_EQ(SampleCaptions("dog").size(), 3u);
    for (const std::string& caption : SampleCaptions("sea turtle"))
        EXPECT_EQ(caption.find('_'), std::string::npos) << caption;
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(Preload::Instance->currentThemeLoaded->themeId, 1);

    // The same theme again leaves the tables untouched.
    ModelTemplatePtr dog = *BundleManager::ListModels.Find("dog");
    // Emptying the sprites by hand leaves a mark. A real second load would fill them again, so a
    // list that is still empty shows the routine did nothing for a theme that is already loaded.
    // The dog's unchanged pointer shows the same for the models.
    BundleManager::UISprites.clear();
    Load(Animals());
    EXPECT_TRUE(BundleManager::UISprites.empty());
    EXPECT_EQ(*BundleManager::ListModels.Find("dog"), dog);
}

TEST_F(BundleLoadTest, DlcModelsFollowTheDefaultOnesInDlcOrder)
{
    Install("garden", 2);
    LogCapture log;
    Load(Garden());
    // The rabbit belongs to the theme itself and the duck to the DLC "pond", which is why the duck
    // comes second.
    EXPECT_EQ(BundleManager::ListModels.Keys(), (std::vector<std::string> { "rabbit", "duck" }));
    EXPECT_TRUE(log.Contains("[BundleManager] LoadModel: Dlc content is null or empty (dlcId 20)"));
    EXPECT_EQ(SampleCaptions("duck").size(), 3u);

    // Without its DLC the theme has no duck.
    Preload::Instance->currentThemeLoaded.reset();
    // The reset above is needed because this theme has the same id, 2, as the one just loaded. It
    // would otherwise count as loaded already and the duck would stay in the table.
    Theme plain = Garden();
    plain.dlcs.clear();
    Load(plain);
    EXPECT_EQ(BundleManager::ListModels.Keys(), (std::vector<std::string> { "rabbit" }));
}

TEST_F(BundleLoadTest, ThemesAreToldApartByIdAndAMissingArchiveLoadsOnceItArrives)
{
    Install("animals", 1);
    Theme impostor = Garden();
    impostor.name = "animals"; // another theme under the same name
    Load(Animals());
    // Theme 2 has no file in its folder, so this load ends without touching the tables or
    // currentThemeLoaded.
    Load(impostor);
    EXPECT_EQ(Preload::Instance->currentThemeLoaded->themeId, 1) << "theme 2 has no archive yet: the tables stay";
    EXPECT_EQ(BundleManager::ListModels.Keys(), (std::vector<std::string> { "dog", "cat", "sea turtle" }));

    Install("garden", 2);
    // The name still equals that of the loaded theme, so a comparison by name would skip this
    // load. The rabbit and the duck appear only because id 2 differs from id 1.
    Load(impostor);
    EXPECT_EQ(BundleManager::ListModels.Keys(), (std::vector<std::string> { "rabbit", "duck" }));
    EXPECT_EQ(Preload::Instance->currentThemeLoaded->themeId, 2);
}

TEST_F(BundleLoadTest, ADamagedArchiveIsLoggedAndTheAppGoesOn)
{
    Install("animals", 1);
    Load(Animals());
    // The file exists under the expected name and starts like a zip archive, so the failure comes
    // when it is opened and not when it is looked for.
    WriteText(BundleVersionChecker::ThemeFolder(2) / "android_bundle_garden.thmarc", "PK\x03\x04 not really an archive");
    LogCapture log;
    Load(Garden());
    EXPECT_TRUE(log.Contains("cannot open the asset archive"));
    // The failed load leaves the tables of theme 1 in place and does not record theme 2 as loaded,
    // so a later load of theme 2 is a real attempt.
    EXPECT_EQ(BundleManager::ListModels.Keys(), (std::vector<std::string> { "dog", "cat", "sea turtle" }));
    EXPECT_EQ(Preload::Instance->currentThemeLoaded->themeId, 1);

    // Once a whole archive replaces it, the theme loads.
    Install("garden", 2);
    Load(Garden());
    EXPECT_EQ(BundleManager::ListModels.Keys(), (std::vector<std::string> { "rabbit", "duck" }));
}

// The demo's content from end to end: the devserver serves the sample themes
// as the demo account's, and a check, the downloads, the archive load and the
// AR dataset follow one another as the menu and the scan scene run them.
TEST_F(BundleLoadTest, TheDemoAccountsSampleThemesAreCheckedFetchedAndLoaded)
{
    DevServer server(DevServer::Options { themes_->Path() });
    std::shared_ptr<Theme> garden = ContentServer::FeedDemoAccount(server, 2);
    ASSERT_TRUE(garden);
    BundleVersionChecker checker;
    ASSERT_TRUE(checker.CheckVersion(true));
    EXPECT_EQ(QueuedNames(), (std::vector<std::string> { "android_bundle_garden.thmarc", "database.xml", "database.dat" }));
    driver.Seconds(1);
    ASSERT_TRUE(driver.Click("Button1")); // "Download"
    // The transfer runs in real time while frames go by, so the wait is bounded by the wall clock,
    // here 30 seconds in place of the default ten.
    ASSERT_TRUE(RunUntil([&] { return !handler->IsDownloading(); }, std::chrono::seconds(30)));
    // Comparing the whole text shows that the stored file is the one generated for the suite, byte
    // for byte.
    EXPECT_EQ(ReadText(BundleVersionChecker::ThemeFolder(2) / "android_bundle_garden.thmarc"), ReadText(Archive("garden")));

    Load(*garden);
    EXPECT_EQ(BundleManager::ListModels.Keys(), (std::vector<std::string> { "rabbit", "duck" }));

    ObjectTracker tracker;
    ArDatasetManager dataset(tracker);
    std::string xml = (BundleVersionChecker::ThemeFolder(2) / ConfigScript::DatabaseFileFormatXML).string();
    // The names asked for come from the archive just loaded. The lists below match only if the
    // downloaded database holds a target for both models, which ties the two downloads together.
    ASSERT_TRUE(dataset.InitializeDataset(xml, BundleManager::ListModels.Keys()));
    EXPECT_EQ(dataset.GetModelsNameList(), (std::vector<std::string> { "rabbit", "duck" }));
}

} // namespace
} // namespace pagelift::test
