/*
 * Follows BundleVersionChecker from the choice of a version to the queue of files and the
 * version.txt it keeps beside them. A test feeds an account into GlobalData and then builds a
 * checker; the constructor already picks the version and opens a notice when it cannot, and
 * CheckVersion compares the chosen packages with the theme's folder. Files to fetch land in the
 * fixture's download handler, where tests read the queue and run the callbacks themselves in place
 * of a transfer. The dialogs, the handler's queue and the theme's folder outlive a single checker,
 * so tests that build several clear them in between where it matters.
 */
#include "tests/app/content/ContentFixture.h"

#include "tests/support/LogCapture.h"

namespace pagelift::test {
namespace {

class BundleVersionCheckerTest : public ContentTest {
protected:
    static std::vector<Package> StandardPackages(const std::string& version)
    {
        return { MakePackage("android_bundle.thmarc", version), MakePackage("database.xml", version),
            MakePackage("database.dat", version) };
    }

    // The accounts fed here mostly use theme 7, and this is the folder its files and version.txt
    // go to.
    std::filesystem::path Folder() const { return BundleVersionChecker::ThemeFolder(7); }
};

TEST_F(BundleVersionCheckerTest, ChoosesTheHighestQualifyingVersion)
{
    struct Case {
        const char* label;
        std::vector<Version> versions;
        int accountStatus;
        std::string chosen; // empty: none qualifies
    };
    // Builds a version with a single package, whose status is the channel that the account's
    // status is compared with.
    auto onChannel = [](const char* text, int status) {
        return MakeVersion(text, { MakePackage("android_bundle.thmarc", text, status) });
    };
    // As text "9" would sort above "10", so the first row passes only if versions compare as
    // numbers; "a" and "b" are no versions and fall back to text order. An account with status 3
    // may take version 2 from channel 2, while one with status 1 must settle for version 1.
    const std::vector<Case> cases = {
        { "10 above 9 by value", { onChannel("9", 1), onChannel("10", 1) }, 3, "10" },
        { "text order for texts that are not versions", { onChannel("b", 1), onChannel("a", 1) }, 3, "b" },
        { "a version without packages never qualifies", { onChannel("1", 1), MakeVersion("2", {}) }, 3, "1" },
        { "status 3 sees every channel", { onChannel("1", 1), onChannel("2", 2) }, 3, "2" },
        { "another status sees only its channel", { onChannel("1", 1), onChannel("2", 2) }, 1, "1" },
        { "no version on the channel", { onChannel("1", 2) }, 1, "" },
        { "no versions at all", {}, 3, "" },
    };
    for (const Case& c : cases) {
        // Dialogs of the case before would still be open, and NewestBody could then read an old
        // notice. The second of engine time lets the removal run its course.
        ModalManager::RemoveAll<Modal>(true);
        driver.Seconds(1);
        FeedAccount(MakeTheme(7, c.versions), c.accountStatus);
        BundleVersionChecker checker;
        if (c.chosen.empty()) {
            EXPECT_FALSE(checker.BundleVersion()) << c.label;
            EXPECT_EQ(NewestBody(), "Theme contains no version.") << c.label;
            EXPECT_FALSE(checker.CheckVersion(false)) << c.label;
        } else {
            ASSERT_TRUE(checker.BundleVersion()) << c.label;
            // versionBundle is static and so not tied to this checker. It is compared only in the
            // cases where a version was chosen.
            EXPECT_EQ(BundleVersionChecker::versionBundle, c.chosen) << c.label;
        }
    }
}

TEST_F(BundleVersionCheckerTest, MissingAccountContentOpensItsNotice)
{
    // No server answers, so the account content stays empty.
    DeploymentSettings::Override("http://127.0.0.1:1", std::nullopt, std::nullopt);
    auto theme = std::make_shared<Theme>(MakeTheme(7, {}));
    // The constructor alone opens the notice, as no other call is made before the dialog is read.
    BundleVersionChecker empty(theme);
    EXPECT_EQ(NewestBody(), "Cannot download theme list.");
    EXPECT_FALSE(empty.CheckVersion(false));

    // Content that is there but holds no theme gets a different notice from content that could not
    // be fetched.
    GlobalData::Instance().userContent = "{}";
    GlobalData::Instance().userContentDic.emplace();
    BundleVersionChecker noThemes(theme);
    EXPECT_EQ(NewestBody(), "User content not found.");

    // A theme the account does not hold has no versions to offer.
    FeedAccount(MakeTheme(8, { MakeVersion("1", StandardPackages("1")) }));
    BundleVersionChecker absent(theme);
    EXPECT_EQ(NewestBody(), "Theme contains no version.");
    EXPECT_FALSE(absent.CheckVersion(false));

    // No current theme at all: every call answers "nothing", none crashes.
    BundleVersionChecker none(nullptr);
    EXPECT_FALSE(none.CheckVersion(false));
    EXPECT_FALSE(none.IsAssetExist("database.xml"));
    none.UpdateVersionText("database.xml", "1");
}

TEST_F(BundleVersionCheckerTest, SelectsPackagesByTheSkipRules)
{
    std::vector<Package> packages;
    // Three names are kept: the Android bundle, "Script.txt" and database.xml. Zip files are
    // skipped in either case, yet "script.txt" only in lower case. Names that could lead out of
    // the theme's folder or break a line are refused, and two dots are refused even inside a name,
    // as in "a..b.dat". "version.txt" would collide with the checker's own list.
    for (const char* name : { "android_bundle.thmarc", "ios_bundle.thmarc", "content.zip", "CONTENT.ZIP", "script.txt", "Script.txt",
             "SharedLibrary.dll", "backgroundled.mp4", "", "database.xml", "../evil.dat", "sub/dir.dat", "C:evil.dat",
             "line\nbreak.dat", "/abs.dat", "a..b.dat", "version.txt" })
        packages.push_back(MakePackage(name, "1"));
    // Written to version.txt, this version would make two lines, the second reading
    // "android_bundle.thmarc:1" and so speaking for another package. The package is dropped as a
    // whole, which is why database.dat is missing from the keys below.
    Package injected = MakePackage("database.dat", "1\nandroid_bundle.thmarc:1");
    packages.push_back(injected);
    FeedAccount(MakeTheme(7, { MakeVersion("1", packages) }));
    test::LogCapture log;
    BundleVersionChecker checker;
    ASSERT_TRUE(checker.BundleVersion());
    EXPECT_EQ(checker.BundleVersion()->Keys(), (std::vector<std::string> { "android_bundle.thmarc", "Script.txt", "database.xml" }));
    EXPECT_TRUE(log.Contains("refused the package file name \"../evil.dat\""));
    EXPECT_TRUE(log.Contains("refused the version text of database.dat"));
    // Skipped and refused packages are only logged. No dialog opens, because the bundle itself is
    // still among those kept.
    EXPECT_EQ(ModalManager::Count(), 0);
}

TEST_F(BundleVersionCheckerTest, BundleNotFoundKeepsTheSelectionAndItsButtonQuits)
{
    // "Android_Bundle" passes selection, but the final test does not change case.
    FeedAccount(MakeTheme(7, { MakeVersion("1", { MakePackage("Android_Bundle.thmarc", "1"), MakePackage("database.xml", "1") }) }));
    BundleVersionChecker checker;
    ASSERT_TRUE(checker.BundleVersion());
    // The notice does not undo the selection: both packages stay in it.
    EXPECT_EQ(checker.BundleVersion()->Size(), 2u);
    EXPECT_EQ(NewestBody(), "Bundle not found");
    EXPECT_EQ(ShownButtons(*NewestDialog()).size(), 1u);
    driver.Seconds(1);
    ASSERT_TRUE(driver.Click("Button0"));
    EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(BundleVersionCheckerTest, FirstRunQueuesEverythingAndListsNoVersionUntilStored)
{
    FeedAccount(MakeTheme(7, { MakeVersion("3", StandardPackages("3")) }));
    BundleVersionChecker checker;
    ASSERT_TRUE(checker.CheckVersion(false));
    EXPECT_EQ(QueuedNames(), (std::vector<std::string> { "android_bundle.thmarc", "database.xml", "database.dat" }));
    // The packages are listed at once, but with nothing after the colon. A download that is cut
    // short therefore leaves no line claiming version 3, and the file is fetched again.
    EXPECT_EQ(ReadText(Folder() / "version.txt"), "android_bundle.thmarc:\ndatabase.xml:\ndatabase.dat:\n");

    // The handler runs each callback once its file is in place.
    for (const FileDownload& file : handler->FilesToDownload()) {
        // The next check needs both the file in the folder and its version in version.txt. If
        // either were missing, the package would be queued again.
        WriteText(file.target, "content");
        file.callback();
    }
    EXPECT_EQ(ReadText(Folder() / "version.txt"), "android_bundle.thmarc:3\ndatabase.xml:3\ndatabase.dat:3\n");
    // The queue belongs to the handler and not to the checker, so the entries of the first check
    // would still show up after the second.
    handler->ClearQueue();
    BundleVersionChecker again;
    ASSERT_TRUE(again.CheckVersion(true));
    EXPECT_TRUE(QueuedNames().empty());
    EXPECT_EQ(ModalManager::Count(), 0) << "nothing to fetch asks nothing";
}

TEST_F(BundleVersionCheckerTest, QueuesWhatIsMissingOrOfAnotherVersion)
{
    struct Case {
        const char* label;
        std::string versionFile;
        std::vector<std::string> present;
        std::vector<std::string> queued;
    };
    // Against version 2, the stored texts "2.0.0" and "+2" count as equal but "2.0" does not. A
    // newer stored version is fetched again just like an older one, as the test is for a
    // difference and not for an order. In the last row the bundle's line still counts as 2 despite
    // its third part, and the first of the two database.dat lines decides. Only database.xml,
    // whose line has no colon, is queued.
    const std::vector<Case> cases = {
        { "all current", "android_bundle.thmarc:2\ndatabase.xml:2.0.0\ndatabase.dat:+2\n",
            { "android_bundle.thmarc", "database.xml", "database.dat" }, {} },
        { "2.0 is not 2", "android_bundle.thmarc:2\ndatabase.xml:2.0\ndatabase.dat:2\n",
            { "android_bundle.thmarc", "database.xml", "database.dat" }, { "database.xml" } },
        { "an older or newer stored version", "android_bundle.thmarc:1\ndatabase.xml:3\ndatabase.dat:2\n",
            { "android_bundle.thmarc", "database.xml", "database.dat" }, { "android_bundle.thmarc", "database.xml" } },
        { "deleted by hand", "android_bundle.thmarc:2\ndatabase.xml:2\ndatabase.dat:2\n", { "android_bundle.thmarc", "database.dat" },
            { "database.xml" } },
        { "not listed", "android_bundle.thmarc:2\ndatabase.dat:2\n", { "android_bundle.thmarc", "database.xml", "database.dat" },
            { "database.xml" } },
        { "odd lines count for nothing", "garbage\n\nandroid_bundle.thmarc:2:extra\ndatabase.xml\ndatabase.dat:2\ndatabase.dat:9\n",
            { "android_bundle.thmarc", "database.xml", "database.dat" }, { "database.xml" } },
    };
    FeedAccount(MakeTheme(7, { MakeVersion("2", StandardPackages("2")) }));
    for (const Case& c : cases) {
        // Files left by the case before would count as present, so the folder is emptied.
        // WriteText creates it again.
        std::filesystem::remove_all(Folder());
        WriteText(Folder() / "version.txt", c.versionFile);
        for (const std::string& name : c.present)
            WriteText(Folder() / name, "stored");
        handler->ClearQueue();
        BundleVersionChecker checker;
        ASSERT_TRUE(checker.CheckVersion(false)) << c.label;
        EXPECT_EQ(QueuedNames(), c.queued) << c.label;
        // The first-run test shows a check creating a missing version.txt. One that exists must
        // stay as it is, odd lines included, until a file has been stored.
        EXPECT_EQ(ReadText(Folder() / "version.txt"), c.versionFile) << c.label << ": checking alone writes nothing";
    }
}

TEST_F(BundleVersionCheckerTest, AStoredFileUpdatesOnlyItsOwnListedLine)
{
    FeedAccount(MakeTheme(7, { MakeVersion("5", { MakePackage("android_bundle.thmarc", "5"), MakePackage("new.dat", "5") }) }));
    // The second line starts with the bundle's full name but belongs to another file. It must keep
    // its 1 while the third line goes from 4 to 5, so the name has to match as a whole, up to the
    // colon.
    WriteText(Folder() / "version.txt", "old.xml:1\nandroid_bundle.thmarc.bak:1\nandroid_bundle.thmarc:4\n");
    BundleVersionChecker checker;
    ASSERT_TRUE(checker.CheckVersion(false));
    ASSERT_EQ(QueuedNames(), (std::vector<std::string> { "android_bundle.thmarc", "new.dat" }));
    for (const FileDownload& file : handler->FilesToDownload()) {
        WriteText(file.target, "content");
        file.callback();
    }
    // A package the file does not list gets no line, so it is fetched again next time.
    EXPECT_EQ(ReadText(Folder() / "version.txt"), "old.xml:1\nandroid_bundle.thmarc.bak:1\nandroid_bundle.thmarc:5\n");
}

TEST_F(BundleVersionCheckerTest, AutoDownloadAsksWithTheTotalAndRefusalQuits)
{
    std::vector<Package> packages = StandardPackages("1");
    // The sizes add up to 1048576 + 524288 + 0 = 1572864 bytes. Divided by 1048576 that is 1.5,
    // shown with two decimals as "1.50 MB".
    packages[0].fileSize = 1048576;
    packages[1].fileSize = 524288;
    packages[2].fileSize = 0;
    FeedAccount(MakeTheme(7, { MakeVersion("1", packages) }));
    BundleVersionChecker checker;
    // Passed true, the check goes on to ask for the download once something is queued.
    ASSERT_TRUE(checker.CheckVersion(true));
    EXPECT_TRUE(handler->IsAskingForDownloading());
    EXPECT_EQ(NewestBody(), "The app requires updates to run the theme. Filesize: 1.50 MB");
    EXPECT_EQ(ShownButtons(*NewestDialog()).size(), 2u);
    driver.Seconds(1);
    // Button0 is the refusal and Button1, used in the next test, the consent.
    ASSERT_TRUE(driver.Click("Button0"));
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_EQ(handler->AdditionalResourceCount(), 3) << "refusing leaves the queue as it was";
}

TEST_F(BundleVersionCheckerTest, AnEmptyQueueStillAsksAndItsDownloadEndsAtOnce)
{
    bool confirmed = false;
    // Asks the handler directly, with no checker and nothing queued. The first callback belongs to
    // the consent and runs on the click below.
    handler->AskForPermission([&] { confirmed = true; }, {});
    EXPECT_EQ(NewestBody(), "The app requires updates to run the theme. Filesize: 0.00 MB");
    driver.Seconds(1);
    ASSERT_TRUE(driver.Click("Button1"));
    EXPECT_TRUE(confirmed);
    driver.Seconds(1);
    // With no file to wait for, the download ends within this second and the handler is ready for
    // another request.
    EXPECT_FALSE(handler->IsDownloading());
    EXPECT_FALSE(handler->IsAskingForDownloading());
    EXPECT_EQ(ModalManager::Count(), 0) << "the loading dialog opened and closed";
}

TEST_F(BundleVersionCheckerTest, DatabaseAloneQueuesExactlyTheTwoFiles)
{
    FeedAccount(MakeTheme(7, { MakeVersion("1", StandardPackages("1")) }));
    BundleVersionChecker checker;
    test::LogCapture log;
    // Takes the two database files from the chosen version without a version check, so the bundle
    // is not queued although it is missing from the folder, and no version.txt is written.
    checker.DownloadThemeDatabase();
    EXPECT_EQ(QueuedNames(), (std::vector<std::string> { "database.xml", "database.dat" }));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "version.txt"));

    // This version has database.xml but no database.dat. The two are queued together or not at
    // all, so the queue must stay empty.
    FeedAccount(MakeTheme(7, { MakeVersion("1", { MakePackage("android_bundle.thmarc", "1"), MakePackage("database.xml", "1") }) }));
    handler->ClearQueue();
    BundleVersionChecker partial;
    partial.DownloadThemeDatabase();
    EXPECT_TRUE(QueuedNames().empty());
    EXPECT_TRUE(log.Contains("DownloadFileHandler: missing database."));
}

} // namespace
} // namespace pagelift::test
