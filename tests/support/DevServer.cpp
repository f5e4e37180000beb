#include "DevServer.h"

namespace pagelift::test {

std::filesystem::path DevServer::SourceDir()
{
    return PAGELIFT_DEVSERVER_DIR;
}

DevServer::DevServer()
{
    process_ = std::make_unique<NodeProcess>((SourceDir() / "src" / "server.js").string(),
        std::vector<std::string> { "--port", "0", "--data", data_.Path().string(), "--test-routes" });
    std::string line = process_->WaitForLine("listening on ");
    baseUrl_ = line.substr(line.find("http://"));
    port_ = std::stoi(baseUrl_.substr(baseUrl_.rfind(':') + 1));
}

} // namespace pagelift::test
