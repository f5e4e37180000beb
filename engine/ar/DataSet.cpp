/*
 * Holds one loaded target database behind a shared pointer and answers lookups from it, or as an
 * empty set before the first successful load.
 */
#include "engine/ar/DataSet.h"

#include "engine/core/Log.h"

namespace pagelift {

namespace {

constexpr const char* kTag = "DataSet";

} // namespace

bool DataSet::Exists(const std::filesystem::path& xmlPath)
{
    // With an error code, a path that cannot be queried counts as absent instead of throwing.
    std::error_code ec;
    std::filesystem::path dat = xmlPath;
    dat.replace_extension(".dat");
    return std::filesystem::is_regular_file(xmlPath, ec) && std::filesystem::is_regular_file(dat, ec);
}

bool DataSet::Load(const std::filesystem::path& xmlPath)
{
    auto result = LoadTargetDatabase(xmlPath);
    if (!result.database) {
        Log::Error(kTag, "cannot load " + xmlPath.string() + ": " + result.error);
        return false;
    }
    // Reached only after a complete load, so a failure leaves database and path unchanged.
    database_ = std::make_shared<const TargetDatabase>(std::move(*result.database));
    path_ = xmlPath;
    return true;
}

bool DataSet::Contains(std::string_view targetName) const
{
    return database_ && database_->Find(targetName) != nullptr;
}

const std::vector<TargetRecord>& DataSet::Targets() const
{
    static const std::vector<TargetRecord> none;
    return database_ ? database_->targets : none;
}

} // namespace pagelift
