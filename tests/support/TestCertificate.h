#pragma once

#include <filesystem>
#include <string>

namespace pagelift::test {

// A self-signed certificate for `san` (e.g. "IP:127.0.0.1"), made with the
// openssl tool at test time: `folder`/cert.pem and `folder`/key.pem. Returns
// whether both were written.
bool WriteSelfSignedCertificate(const std::filesystem::path& folder, const std::string& san);

} // namespace pagelift::test
