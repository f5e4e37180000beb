#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pagelift {

// The server's records as the app reads them. Plain data: made by the JSON
// readers in RecordReaders, shared by reference, never sent back. A field whose
// key is absent keeps its default.

// One downloadable file of a content version.
struct Package {
    int32_t packageId = 0;
    int32_t themeId = 0;
    std::string path;  // "fileUrl": where the file is downloaded from
    uint64_t fileSize = 0;
    std::string fileName;
    std::string version;
    int32_t status = 0;  // release channel, compared with the account's
    std::string createdAt;
    std::string updatedAt;
};

// One published content version of a theme.
struct Version {
    std::string version;
    std::vector<Package> packages;
    std::string createdAt;
};

// One downloadable content unit; its text fields stay text as the server sends them.
struct Dlc {
    int32_t dlcId = 0;
    int32_t themeId = 0;
    std::string name;
    std::string description;
    std::string isOwned;
    std::string status;
    std::string content;  // names the unit's model folder inside the asset archive
};

// One theme of the account; themeId 0 means no theme.
struct Theme {
    int32_t themeId = 0;
    std::string name;
    std::string title;
    std::string description;
    int32_t status = 0;
    bool isOwned = false;
    std::vector<Version> versions;
    std::vector<Dlc> dlcs;
    std::string thumbnailFileUrl;
};

struct Device {
    std::string DeviceId;
    std::string DevicePackId;
    std::string DeviceName;
    std::string Token;
    std::string Status;
    std::string DeviceType;
};

// The account. With status 3 any version with packages may be taken;
// otherwise only versions on the account's release channel.
struct User {
    int32_t id = 0;
    std::string name;
    int32_t status = 0;
};

} // namespace pagelift
