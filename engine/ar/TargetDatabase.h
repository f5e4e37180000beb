#pragma once

#include "engine/ar/RgbaBuffer.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pagelift {

// A feature point of a reference image, in the coordinates of the target's
// reference image whatever view it was found in.
struct TargetKeypoint {
    float x = 0, y = 0;
    float size = 0, angle = 0, response = 0;
    std::int32_t octave = 0;
};

// The features of one synthetic view of a reference image: the reference
// scaled and, for the tilted views, foreshortened. `view` is the affine map
// from reference coordinates to the view's pixels (row-major 2x3), kept so a
// tool can tell which views carry a page.
struct TargetFeatureSet {
    std::array<float, 6> view{1, 0, 0, 0, 1, 0};
    std::vector<TargetKeypoint> keypoints;
    // 32 bytes of binary descriptor per keypoint.
    std::vector<std::uint8_t> descriptors;
};

// One page of a theme: its name (the model's name), its physical extents and
// what the tracker needs to find it.
struct TargetRecord {
    std::string name;
    float width = 0;
    float height = 0;
    // The page's line structure (dark lines bright), as the tracker sees it.
    GrayBuffer reference;
    std::vector<TargetFeatureSet> featureSets;
    // Well-spread corners of the line structure, in reference coordinates,
    // that frame-to-frame tracking follows.
    std::vector<Point2> trackPoints;
};

struct TargetDatabase {
    std::vector<TargetRecord> targets;

    const TargetRecord* Find(std::string_view name) const;
};

// The result of reading a database: the database, or why there is none.
struct TargetDatabaseResult {
    std::optional<TargetDatabase> database;
    std::string error;
};

inline constexpr std::uint32_t kTargetDataVersion = 1;
inline constexpr std::size_t kTargetDescriptorBytes = 32;
// Far above any theme (a few pages of a few hundred kilobytes each); a bigger
// file is refused before it is read into memory.
inline constexpr std::uintmax_t kMaxTargetDataBytes = 64u * 1024u * 1024u;

// Parses a "database.xml" text and its "database.dat" bytes, checking every
// field and that the two describe the same targets.
TargetDatabaseResult ParseTargetDatabase(std::string_view xml, std::span<const std::uint8_t> dat);

// Reads the pair from disk: `xmlPath` names the XML file, the data file is
// the file of the same stem with the ".dat" extension beside it.
TargetDatabaseResult LoadTargetDatabase(const std::filesystem::path& xmlPath);

std::string EncodeTargetXml(const TargetDatabase& database);
std::vector<std::uint8_t> EncodeTargetData(const TargetDatabase& database);

// Writes "database.xml" and "database.dat" into `folder`, each through a
// temporary name renamed into place. Returns an error text, empty on success.
std::string WriteTargetDatabase(const std::filesystem::path& folder, const TargetDatabase& database);

} // namespace pagelift
