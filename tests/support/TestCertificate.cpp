/*
 * Runs the openssl tool through the shell to write a key and a certificate valid for one day, and
 * reports success by its exit status.
 */
#include "tests/support/TestCertificate.h"

#include <cstdlib>

namespace pagelift::test {

bool WriteSelfSignedCertificate(const std::filesystem::path& folder, const std::string& san)
{
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=pagelift-test -days 1 -addext subjectAltName="
        + san + " -keyout " + (folder / "key.pem").string() + " -out " + (folder / "cert.pem").string() + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace pagelift::test
