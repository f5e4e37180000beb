#pragma once

#include "engine/ar/TargetDatabase.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace pagelift {

// A target database loaded for the tracker, addressed by the absolute path
// of its "database.xml"; the "database.dat" beside it is read with it.
class DataSet {
public:
    // Whether both files of a database are at `xmlPath`.
    static bool Exists(const std::filesystem::path& xmlPath);

    // Loads the pair, checking all of it; on failure logs why and keeps what
    // was loaded before (nothing, for a new dataset).
    bool Load(const std::filesystem::path& xmlPath);

    bool IsLoaded() const { return database_ != nullptr; }
    bool Contains(std::string_view targetName) const;
    const std::vector<TargetRecord>& Targets() const;
    // The loaded database itself; a later Load replaces it, and holders of
    // the old one keep it.
    std::shared_ptr<const TargetDatabase> Database() const { return database_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::shared_ptr<const TargetDatabase> database_;
    std::filesystem::path path_;
};

} // namespace pagelift
