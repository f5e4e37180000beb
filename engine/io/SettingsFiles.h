#pragma once

#include <filesystem>

namespace pagelift {

// Renames a damaged file to "<name>.broken-<UTC time>" beside it, so that it
// can still be looked at; nothing is deleted. Returns false (logged) when the
// rename fails.
bool MoveAside(const std::filesystem::path& path);

// Creates the file if missing and makes it readable and writable by its user
// only (0600), whatever the umask. Returns false (logged) on failure.
bool MakePrivateFile(const std::filesystem::path& path);

} // namespace pagelift
