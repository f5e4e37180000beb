#include "tests/e2e/DrillFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "src/content/ThemeItem.h"
#include "src/content/ThemeScrollview.h"
#include "tests/app/content/ContentServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace pagelift::test {
namespace {

// When the fault strikes: the operator's code typed at the Login scene, the
// stored login checked at the start, the menu fetching and loading the
// theme, or a scan being sent.
enum class Phase { Login, Start, Menu, Scan };

struct FaultCase {
    Phase phase;
    const char* path;
    const char* mode;
};

void PrintTo(const FaultCase& fault, std::ostream* out)
{
    *out << fault.path << " " << fault.mode;
}

std::string Name(const ::testing::TestParamInfo<FaultCase>& info)
{
    static const char* phases[] = { "Login", "Start", "Menu", "Scan" };
    std::string path;
    for (const char* c = info.param.path; *c; ++c)
        path += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return std::string(phases[static_cast<int>(info.param.phase)]) + path + "_" + info.param.mode;
}

// Every fault switch of the devserver in every phase of a visit. Whatever the
// server does, the visitor sees a dialog (or, where the app goes on by
// itself, the app says so in its log), the app does not crash, and once the
// server behaves again the visitor can go on from where the app stands to a
// scan that reaches the big screen, as they would.
class DrillFaultSwitch : public DrillTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetFault(const FaultCase& fault)
    {
        const int delay = Slow() ? 1500 : 0;
        ScanServer::Admin(server, "faults",
            nlohmann::json { { "path", fault.path }, { "mode", fault.mode }, { "delayMs", delay } }.dump());
        complaintsBefore = Complaints();
    }

    int Complaints() const { return log.Count(LogLevel::Warning) + log.Count(LogLevel::Error); }

    // Something the visitor or the operator could see: a notice beyond the
    // usual download question, or a warning or error in the log.
    bool Told() const
    {
        const std::string body = NewestBody();
        const bool notice = NewestDialog() && !body.starts_with("The app requires updates");
        return !seen.empty() || notice || Complaints() > complaintsBefore;
    }

    static bool Slow() { return std::string(GetParam().mode) == "slow"; }

    bool Waiting() const
    {
        const auto& open = ModalManager::OpenModals();
        return !open.empty() && dynamic_cast<LoadingModal*>(open.back());
    }

    // Does what a visitor does from wherever the app stands until `done`
    // holds: reads and closes notices, agrees to downloads, logs in with the
    // operator's code, skips instructions, chooses the theme and presses
    // start. False when the app quits or gets stuck (20 s of its time with
    // nothing to press).
    bool VisitUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 2 * Patience;
        double idleSince = clock.Now();
        while (!done()) {
            if (engine.QuitRequested()) {
                ADD_FAILURE() << "the app quit; " << Scene();
                return false;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "out of time; " << Scene();
                return false;
            }
            if (Act())
                idleSince = clock.Now();
            else if (clock.Now() - idleSince > 20.0) {
                ADD_FAILURE() << "stuck, nothing to press for 20 s; " << Scene();
                return false;
            }
            // Long waits (the big screen's time-out) in coarse frames, but
            // not while a slow server's answer is on its way: the app's time
            // would outrun it.
            Step(Waiting() && !Slow() ? CoarseFrame : 1.0 / 30.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    bool GoOnToScan()
    {
        auto ready = [this] {
            return engine.ActiveSceneName() == "Main" && AppController::Instance() && !LoadingScene::Instance->PanelShown()
                && ModalManager::Count() == 0;
        };
        return VisitUntil(ready) && ScanAndSend();
    }

    // One step of the visitor's; false when there was nothing to do but wait.
    bool Act()
    {
        if (Waiting())
            return true;
        if (GenericModal* dialog = NewestDialog()) {
            const std::string body = TextOf(dialog->m_Body);
            const bool asksToDownload = body.starts_with("The app requires updates");
            if (!asksToDownload)
                seen.push_back(body);
            dialog->m_Buttons[asksToDownload ? 1 : 0]->Press();
            driver.Seconds(1.0);
            return true;
        }
        if (LoadingScene::Instance->PanelShown())
            return false;
        const std::string scene = engine.ActiveSceneName();
        if (scene == "Login")
            return LogIn();
        if (scene == "Menu")
            return driver.Click("PlayButton");
        if (scene == "SelectTheme") {
            if (UiDriver::Find("ButtonSkip"))
                return driver.Click("ButtonSkip");
            // The way back exists only with a current theme; else choose one.
            return ++backPresses < 3 ? driver.Click("ButtonBack") : ChooseAnimals();
        }
        return false;
    }

    // Only the operator knows the login code, and only the login drills have
    // the operator at hand: anywhere else the Login form means the device
    // lost its login.
    bool LogIn()
    {
        if (GetParam().phase != Phase::Login) {
            ADD_FAILURE() << "the device lost its login; " << Scene();
            return false;
        }
        auto* field = UiDriver::Find("InputDeviceID")->GetComponent<InputField>();
        field->SetText("");
        if (!driver.Type("InputDeviceID", server.DemoCode()) || !driver.Click("ButtonLogin"))
            return false;
        // The operator waits for the outcome before pressing again: a
        // second login would take the first one's token away.
        auto answers = [this] {
            const auto lines = log.Lines();
            return std::count_if(lines.begin(), lines.end(), [](const auto& line) { return line.text.starts_with("[LoginController]"); });
        };
        const auto before = answers();
        RunUntil([&] { return engine.ActiveSceneName() != "Login" || NewestDialog() || answers() > before; }, Patience);
        return true;
    }

    bool ChooseAnimals()
    {
        GameObject* list = UiDriver::Find("ThemeList");
        auto* tiles = list ? list->GetComponent<ThemeScrollview>() : nullptr;
        for (const auto& tile : tiles ? tiles->themeItems : std::vector<Ref<ThemeItem>> {}) {
            if (tile && tile->ThemeId == 1 && tile->btnSelect) {
                tile->btnSelect->Press();
                driver.Frames(1);
                return true;
            }
        }
        return false;
    }

    // The notices the visitor read and closed, and the log's warnings and
    // errors before the fault.
    std::vector<std::string> seen;
    int complaintsBefore = 0;
    int backPresses = 0;
};

TEST_P(DrillFaultSwitch, TheVisitorIsToldAndGoesOnOnceTheServerBehaves)
{
    const FaultCase fault = GetParam();
    StartBigScreen();
    if (fault.phase != Phase::Login)
        StoreDemoLogin();
    if (fault.phase == Phase::Scan) {
        StartToMenu();
        StartScanning();
    } else if (fault.phase == Phase::Login) {
        BootApp();
        ASSERT_TRUE(Settled("Login", false)) << Scene();
    }

    SetFault(fault);
    switch (fault.phase) {
    case Phase::Login:
        ASSERT_TRUE(LogIn());
        break;
    case Phase::Start:
    case Phase::Menu:
        BootApp();
        break;
    case Phase::Scan:
        ASSERT_TRUE(RunUntil([] { return !AppController::Instance()->CurrentModel.empty(); }, Patience));
        ASSERT_TRUE(driver.Click("ButtonScan"));
        break;
    }
    // A slow server is only slow: the visit goes on through it. Any other
    // fault is told before the server mends.
    if (!Slow()) {
        EXPECT_TRUE(VisitUntil([&] { return Told(); })) << "nobody is told; " << Scene();
        ContentServer::ClearFaults(server);
    }
    EXPECT_TRUE(GoOnToScan()) << Scene();
    ExpectCapturedPage(NextReceived(), "dog");
}

#define EVERY_SWITCH(phase, path)                                                                                          \
    FaultCase { phase, path, "slow" }, FaultCase { phase, path, "error" }, FaultCase { phase, path, "malformed" },        \
        FaultCase { phase, path, "empty" }, FaultCase { phase, path, "nodata" }, FaultCase { phase, path, "drop" }

INSTANTIATE_TEST_SUITE_P(Switches, DrillFaultSwitch,
    ::testing::Values(EVERY_SWITCH(Phase::Login, "/api/auth/logindevice"), EVERY_SWITCH(Phase::Start, "/api/auth/checktoken"),
        EVERY_SWITCH(Phase::Menu, "/api/theme/appgetcurrenttheme"), EVERY_SWITCH(Phase::Menu, "/api/account/getcontentbyaccountapp"),
        EVERY_SWITCH(Phase::Menu, "/files/themes/*"), EVERY_SWITCH(Phase::Scan, "/api/auth/checktoken"),
        EVERY_SWITCH(Phase::Scan, "/api/file/geturl")),
    Name);

} // namespace
} // namespace pagelift::test
