// Times a version check of a theme with 1,000 packages against a version file
// that lists them all at the server's version, every file present: the
// checker's construction (version choice, package selection) and
// CheckVersion, which queues nothing. Prints the median and the worst of the
// runs.
//
//   bench_content_check [runs]

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "src/content/BundleVersionChecker.h"
#include "src/content/DownloadFileHandler.h"
#include "src/content/VersionFile.h"
#include "src/shell/GlobalData.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace pagelift;

int main(int argc, char** argv)
{
    // At least one run, also for an argument that is not a number, since the medians and the worst
    // time below need an entry.
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    test::TempDir data;
    // Has to come before the theme folder and version file paths are used, so that the files land
    // in the temporary folder.
    Application::SetPersistentDataPath(data.Path());
    ManualClock clock;
    Engine engine { clock };
    auto* handler = GameObject::Create("DownloadFileHandler")->AddComponent<DownloadFileHandler>();

    auto theme = std::make_shared<Theme>();
    theme->themeId = 3;
    theme->name = "big";
    Version version;
    version.version = "1.2.3";
    std::vector<VersionFile::Line> lines;
    for (int i = 0; i < 1000; ++i) {
        Package package;
        package.fileName = i == 0 ? "android_bundle.thmarc" : "package_" + std::to_string(i) + ".dat";
        package.version = "1.2.3";
        package.status = 1;
        package.path = "http://127.0.0.1:1/files/" + package.fileName;
        version.packages.push_back(package);
        // The same version goes into the package and into the local list; a difference would make
        // the file count as outdated.
        lines.emplace_back(package.fileName, package.version);
        std::filesystem::create_directories(BundleVersionChecker::ThemeFolder(3));
        // One byte is enough for the file to be present, and the temporary stream closes it at
        // once.
        std::ofstream(BundleVersionChecker::ThemeFolder(3) / package.fileName) << "x";
    }
    // Copies the version, so it must follow the loop that fills in the packages.
    theme->versions = { version };
    VersionFile::Write(BundleVersionChecker::VersionFilePath(3), lines);
    GlobalData& global = GlobalData::Instance();
    global.SetUserContent("{}");
    global.userContentDic.emplace();
    (*global.userContentDic)[theme->name] = theme;
    global.userInfo = std::make_shared<User>();
    global.userInfo->status = 3;

    std::vector<double> times, selection;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        // A new checker for each run, so the choice of version and packages is timed again each
        // time.
        BundleVersionChecker checker(theme);
        auto chosen = std::chrono::steady_clock::now();
        bool checked = checker.CheckVersion(false);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        selection.push_back(std::chrono::duration<double, std::milli>(chosen - start).count());
        // A failed check or a queued file ends the benchmark, because the time would then belong
        // to a different case.
        if (!checked || handler->AdditionalResourceCount() != 0) {
            std::fprintf(stderr, "the check queued %d files\n", handler->AdditionalResourceCount());
            return 1;
        }
    }
    // The two lists are sorted separately, so the two medians may come from different runs. With
    // 50 runs, index 25 is the upper of the middle two.
    std::sort(times.begin(), times.end());
    std::sort(selection.begin(), selection.end());
    std::printf("version check, 1,000 packages all current: median %.2f ms (of which choice and selection %.2f ms), worst %.2f ms over %d runs\n",
        times[times.size() / 2], selection[selection.size() / 2], times.back(), runs);
    return 0;
}
