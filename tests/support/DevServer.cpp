/*
 * Runs the Node server as a child process and learns its address, login code, room and screen key
 * from the lines it prints at start-up. Those values are then handed to the big-screen script and
 * to tests.
 */
#include "tests/support/DevServer.h"

#include <cstdlib>
#include <fstream>

namespace pagelift::test {

std::filesystem::path DevServer::SourceDir()
{
    return PAGELIFT_DEVSERVER_DIR;
}

DevServer::DevServer()
    : DevServer(Options {})
{
}

std::vector<std::string> DevServer::Arguments(int port) const
{
    std::vector<std::string> args { "--port", std::to_string(port), "--data", data_.Path().string(), "--test-routes" };
    if (!options_.themes.empty()) {
        args.push_back("--themes");
        args.push_back(options_.themes.string());
    }
    return args;
}

DevServer::DevServer(const Options& options)
    : options_(options)
{
    // Port 0 lets the system pick a free port; the real one is read from the printed address.
    process_ = std::make_unique<NodeProcess>((SourceDir() / "src" / "server.js").string(), Arguments(0));
    std::string line = process_->WaitForLine("listening on ");
    baseUrl_ = line.substr(line.find("http://"));
    // The last colon is the one before the port; the first belongs to "http:".
    port_ = std::stoi(baseUrl_.substr(baseUrl_.rfind(':') + 1));
    std::string code = process_->WaitForLine("demo login code: ");
    demoCode_ = code.substr(code.rfind(' ') + 1);
    // ".../tv?room=<pack id>#key=<screen key>"
    std::string screen = process_->WaitForLine("demo big screen: ");
    // For a line ending in "room=p1#key=ab", the text between the two marks gives room "p1" and
    // the rest gives key "ab".
    std::size_t room = screen.rfind("room=") + 5;
    std::size_t key = screen.find("#key=", room);
    demoRoom_ = screen.substr(room, key - room);
    screenKey_ = screen.substr(key + 5);
}

std::unique_ptr<NodeProcess> DevServer::StartBigScreen(const std::vector<std::string>& extraArgs) const
{
    std::vector<std::string> args { "--url", baseUrl_, "--key", screenKey_ };
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    auto screen = std::make_unique<NodeProcess>((SourceDir() / "bin" / "big-screen.js").string(), args);
    screen->WaitForLine("big screen in room " + demoRoom_);
    return screen;
}

void DevServer::Restart()
{
    // The old process must go before the new one starts, as both use the same port and data
    // folder. The address, code and keys read at first start are kept.
    process_.reset();
    process_ = std::make_unique<NodeProcess>((SourceDir() / "src" / "server.js").string(), Arguments(port_));
    process_->WaitForLine("listening on ");
}

std::string DevServer::AdminKey() const
{
    // A non-empty environment value wins over the file. If the file cannot be read, the result is
    // an empty string.
    if (const char* key = std::getenv("PAGELIFT_ADMIN_KEY"); key && *key)
        return key;
    std::ifstream in(data_.Path() / "admin.key");
    std::string key;
    std::getline(in, key);
    return key;
}

} // namespace pagelift::test
