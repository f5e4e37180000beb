/*
 * Converts target records to and from one checksummed block of bytes. The block is a fixed header
 * (magic, version, total length), a target count, the records one after another, and a CRC-32 of
 * all that precedes it. Decoding checks this frame first, then walks the records with a single
 * reader whose position carries from field to field, and stops at the first failure with a
 * message. Fields have no tags, so the writing and reading sides must keep exactly the same order
 * and widths; a change to either needs the other changed too.
 */
#include "engine/ar/TargetDataCodec.h"

#include "engine/ar/ByteReader.h"
#include "engine/ar/ByteWriter.h"
#include "engine/ar/Crc32.h"

#include <cmath>
#include <cstring>

namespace pagelift {

namespace {

constexpr char kMagic[8] = {'P', 'L', 'T', 'A', 'R', 'G', 'D', 'B'};
// 8 + 4 + 4 = 16 bytes. The target count comes after these and is read as part of the payload.
constexpr std::size_t kHeaderBytes = sizeof kMagic + 4 + 4;
// The decoder holds counts and sizes to these limits before allocating for them. Lowering one
// makes it refuse data that it accepted before.
constexpr std::size_t kMaxTargets = 256;
constexpr std::size_t kMaxNameBytes = 255;
constexpr int kMinReferenceSide = 8;
constexpr int kMaxReferenceSide = 4096;
constexpr std::size_t kMaxFeatureSets = 32;
constexpr std::size_t kMaxKeypoints = 10000;
constexpr std::size_t kMaxTrackPoints = 4096;

// Pixels and descriptors are written without a length of their own: the reader derives it from the
// reference size and the keypoint count, so those must agree with the buffers' sizes.
void WriteRecord(ByteWriter& out, const TargetRecord& target)
{
    out.U32(static_cast<std::uint32_t>(target.name.size()));
    out.Raw(target.name.data(), target.name.size());
    out.F32(target.width);
    out.F32(target.height);
    out.U32(static_cast<std::uint32_t>(target.reference.width));
    out.U32(static_cast<std::uint32_t>(target.reference.height));
    out.Raw(target.reference.pixels.data(), target.reference.pixels.size());
    out.U32(static_cast<std::uint32_t>(target.featureSets.size()));
    for (const auto& set : target.featureSets) {
        for (float v : set.view)
            out.F32(v);
        out.U32(static_cast<std::uint32_t>(set.keypoints.size()));
        for (const auto& k : set.keypoints) {
            out.F32(k.x);
            out.F32(k.y);
            out.F32(k.size);
            out.F32(k.angle);
            out.F32(k.response);
            out.I32(k.octave);
        }
        out.Raw(set.descriptors.data(), set.descriptors.size());
    }
    out.U32(static_cast<std::uint32_t>(target.trackPoints.size()));
    for (const auto& p : target.trackPoints) {
        out.F32(p.x);
        out.F32(p.y);
    }
}

// Reads one target's fields, checking each against the limits above and the
// reference image's bounds, so nothing after this needs to trust the file.
class RecordDecoder {
public:
    RecordDecoder(ByteReader& in, std::string& error) : in_(in), error_(error) {}

    bool Decode(TargetRecord& target)
    {
        // The order is that of the bytes, and later steps lean on earlier ones: error messages
        // quote the name, and point checks use the reference size. The first failure skips the
        // rest.
        return Name(target) && Extents(target) && Reference(target) && FeatureSets(target) && TrackPoints(target);
    }

private:
    bool Fail(const std::string& what)
    {
        // Once the reader has run out, the values it returned mean nothing, so truncation is
        // reported in place of the caller's message. That is why calls after a failed raw read can
        // pass an empty text.
        error_ = in_.Ok() ? what : "truncated data";
        return false;
    }

    bool Count(std::size_t limit, std::size_t& count, const char* what)
    {
        const std::uint32_t n = in_.U32();
        if (!in_.Ok() || n > limit)
            return Fail(std::string("bad ") + what + " count");
        count = n;
        return true;
    }

    bool Name(TargetRecord& target)
    {
        std::size_t length = 0;
        if (!Count(kMaxNameBytes, length, "name length"))
            return false;
        if (length == 0)
            return Fail("empty target name");
        target.name.resize(length);
        return in_.Raw(target.name.data(), length) || Fail("");
    }

    bool Extents(TargetRecord& target)
    {
        target.width = in_.F32();
        target.height = in_.F32();
        if (!in_.Ok() || !Positive(target.width) || !Positive(target.height))
            return Fail("bad extents of target '" + target.name + "'");
        return true;
    }

    bool Reference(TargetRecord& target)
    {
        const std::uint32_t w = in_.U32();
        const std::uint32_t h = in_.U32();
        if (!in_.Ok() || w < kMinReferenceSide || h < kMinReferenceSide || w > kMaxReferenceSide || h > kMaxReferenceSide)
            return Fail("bad reference size of target '" + target.name + "'");
        target.reference.width = static_cast<int>(w);
        target.reference.height = static_cast<int>(h);
        const std::size_t bytes = std::size_t(w) * h;
        // Checked before the resize, so a short file that declares 4096 by 4096 is refused without
        // allocating 16 MiB.
        if (bytes > in_.Remaining())
            return Fail("truncated data");
        target.reference.pixels.resize(bytes);
        return in_.Raw(target.reference.pixels.data(), bytes) || Fail("");
    }

    bool FeatureSets(TargetRecord& target)
    {
        std::size_t sets = 0;
        if (!Count(kMaxFeatureSets, sets, "feature set"))
            return false;
        target.featureSets.resize(sets);
        for (auto& set : target.featureSets) {
            if (!FeatureSet(target, set))
                return false;
        }
        return true;
    }

    bool FeatureSet(const TargetRecord& target, TargetFeatureSet& set)
    {
        for (float& v : set.view)
            v = in_.F32();
        std::size_t count = 0;
        if (!Count(kMaxKeypoints, count, "keypoint"))
            return false;
        for (float v : set.view) {
            if (!std::isfinite(v))
                return Fail("bad view of target '" + target.name + "'");
        }
        // Each keypoint takes 24 bytes and 32 of descriptor: refuse a count
        // the rest of the file cannot hold before allocating for it.
        if (count * (24 + kTargetDescriptorBytes) > in_.Remaining())
            return Fail("truncated data");
        set.keypoints.resize(count);
        for (auto& k : set.keypoints) {
            k.x = in_.F32();
            k.y = in_.F32();
            k.size = in_.F32();
            k.angle = in_.F32();
            k.response = in_.F32();
            k.octave = in_.I32();
            // The octave is the one field taken as read; RateTarget clamps it before using it as
            // an index.
            if (!Inside(target, k.x, k.y) || !Positive(k.size) || !std::isfinite(k.angle) || !std::isfinite(k.response))
                return Fail("bad keypoint of target '" + target.name + "'");
        }
        set.descriptors.resize(count * kTargetDescriptorBytes);
        return in_.Raw(set.descriptors.data(), set.descriptors.size()) || Fail("");
    }

    bool TrackPoints(TargetRecord& target)
    {
        std::size_t count = 0;
        if (!Count(kMaxTrackPoints, count, "track point"))
            return false;
        // Two 4-byte floats per point.
        if (count * 8 > in_.Remaining())
            return Fail("truncated data");
        target.trackPoints.resize(count);
        for (auto& p : target.trackPoints) {
            p.x = in_.F32();
            p.y = in_.F32();
            if (!Inside(target, p.x, p.y))
                return Fail("bad track point of target '" + target.name + "'");
        }
        return true;
    }

    static bool Positive(float v) { return std::isfinite(v) && v > 0; }

    static bool Inside(const TargetRecord& target, float x, float y)
    {
        // Points may lie up to one pixel outside the image: for a width of 400, x may run from -1
        // to 401. The finite test also turns away NaN and infinities.
        return std::isfinite(x) && std::isfinite(y) && x >= -1 && y >= -1 && x <= target.reference.width + 1 &&
               y <= target.reference.height + 1;
    }

    // Both belong to the caller and must outlive the decoder. DecodeTargetRecords looks at the
    // same reader afterwards to see what is left.
    ByteReader& in_;
    std::string& error_;
};

// Tests run from the most general to the most specific, so a foreign file or another version is
// named as such and not reported as a bad length or checksum.
bool CheckFrame(std::span<const std::uint8_t> bytes, std::string& error)
{
    // At least 20 bytes, which keeps the header and checksum slices below within range. Exactly 20
    // passes here but leaves no target count, which DecodeTargetRecords then refuses.
    if (bytes.size() < kHeaderBytes + 4) {
        error = "truncated data";
        return false;
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a target data file";
        return false;
    }
    ByteReader header(bytes.subspan(sizeof kMagic, 8));
    const std::uint32_t version = header.U32();
    const std::uint32_t length = header.U32();
    if (version != kTargetDataVersion) {
        error = "unsupported target data version " + std::to_string(version);
        return false;
    }
    // The stored length covers the whole block, checksum included, and must match exactly; a block
    // with no targets is 16 + 4 + 4 = 24 bytes.
    if (length != bytes.size()) {
        error = length > bytes.size() ? "truncated data" : "trailing bytes after target data";
        return false;
    }
    // A fuzzer cannot forge checksums; in its build they are not checked, so
    // it reaches the field checks behind them.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    ByteReader tail(bytes.subspan(bytes.size() - 4));
    if (Crc32(bytes.first(bytes.size() - 4)) != tail.U32()) {
        error = "checksum mismatch";
        return false;
    }
#endif
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodeTargetRecords(const std::vector<TargetRecord>& targets)
{
    ByteWriter out;
    out.Raw(kMagic, sizeof kMagic);
    out.U32(kTargetDataVersion);
    out.U32(0); // total length, patched below
    out.U32(static_cast<std::uint32_t>(targets.size()));
    for (const auto& target : targets)
        WriteRecord(out, target);
    auto& bytes = out.Bytes();
    // The 4 added bytes are the checksum, which is not yet appended.
    const auto length = static_cast<std::uint32_t>(bytes.size() + 4);
    // Least significant byte first, into bytes 12 to 15: a length of 300 is stored as 44, 1, 0, 0.
    // This has to happen before the checksum is taken, since the checksum covers the header too.
    for (int i = 0; i < 4; ++i)
        bytes[sizeof kMagic + 4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    out.U32(Crc32(bytes));
    return std::move(bytes);
}

// A failed frame or count check leaves `targets` untouched, but a failure further on leaves it
// partly filled, so callers should use it only when this returns true.
bool DecodeTargetRecords(std::span<const std::uint8_t> bytes, std::vector<TargetRecord>& targets, std::string& error)
{
    if (!CheckFrame(bytes, error))
        return false;
    // The reader sees only what lies between header and checksum, so a record that claims too much
    // runs out of data and cannot consume the checksum.
    ByteReader in(bytes.subspan(kHeaderBytes, bytes.size() - kHeaderBytes - 4));
    const std::uint32_t count = in.U32();
    if (!in.Ok() || count > kMaxTargets) {
        error = "bad target count";
        return false;
    }
    targets.clear();
    targets.resize(count);
    RecordDecoder decoder(in, error);
    for (auto& target : targets) {
        if (!decoder.Decode(target))
            return false;
    }
    // Every payload byte must be accounted for; leftovers mean the count and the records disagree,
    // even though the checksum matched.
    if (in.Remaining() != 0) {
        error = "unexpected bytes after the last target";
        return false;
    }
    return true;
}

} // namespace pagelift
