#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pagelift {

class MainThreadQueue;

// Bounds an archive must keep to be opened at all. They stop a damaged or
// hostile file (a zip bomb, a million tiny entries) before it costs memory.
struct AssetArchiveLimits {
    std::uint64_t maxEntrySize = 256ull << 20;
    std::uint64_t maxTotalSize = 1ull << 30;
    std::size_t maxEntries = 20000;
    // Unpacked over packed size; only checked above `ratioFloor` bytes, since
    // small runs of one byte legitimately pack very tightly.
    double maxRatio = 200.0;
    std::uint64_t ratioFloor = 1ull << 20;
};

// A theme's asset archive (".thmarc", a zip). Its assets are listed by full
// path in lower case, in archive order, and can be read by that path or by
// bare name (the file name without its extension). Opening checks every
// entry first: absolute paths, "..", duplicate names, oversized entries and
// zip-bomb ratios refuse the whole archive with one log line, since such an
// archive was not written by our packer. Reads happen on the main thread.
class AssetArchive {
public:
    static constexpr const char* Extension = ".thmarc";

    ~AssetArchive();
    AssetArchive(const AssetArchive&) = delete;
    AssetArchive& operator=(const AssetArchive&) = delete;

    // None (and one log line) when the file is missing, damaged or refused.
    static std::unique_ptr<AssetArchive> Open(const std::filesystem::path& path, const AssetArchiveLimits& limits = {});
    static std::unique_ptr<AssetArchive> OpenMemory(std::vector<std::uint8_t> bytes, const AssetArchiveLimits& limits = {});
    // Opens on a worker thread and hands the archive (or none) to `done` on
    // the main thread through `queue`; the archive is then used there.
    static void OpenAsync(std::filesystem::path path, MainThreadQueue& queue,
        std::function<void(std::unique_ptr<AssetArchive>)> done, AssetArchiveLimits limits = {});

    // Every asset's full path, lower case, in archive order (no folders).
    const std::vector<std::string>& AssetPaths() const { return paths_; }
    std::uint64_t UnpackedSize() const { return unpackedSize_; }

    // The full path of the asset named by `pathOrName`: an exact full path,
    // or else the first asset whose bare name matches. Case is ignored.
    std::optional<std::string> Resolve(std::string_view pathOrName) const;
    bool Contains(std::string_view pathOrName) const { return Resolve(pathOrName).has_value(); }

    // The asset's bytes; none (and a log line) when it is missing, the
    // archive was released, or the entry does not unpack to its listed size.
    std::optional<std::vector<std::uint8_t>> Read(std::string_view pathOrName) const;

    // Closes the file; what was read stays valid, further reads fail.
    void Release();
    bool IsOpen() const { return handle_ != nullptr; }
    const std::string& Label() const { return label_; }

    // "dog" for "assets/model/default/dog.glb".
    static std::string BareName(std::string_view path);
    // Why `name` cannot be an entry (absolute, "..", a backslash, an empty
    // part, a control character), or none when it can. The packer applies
    // the same rule; case is not part of it, names are listed lower-cased.
    static std::optional<std::string> EntryNameProblem(std::string_view name);

private:
    struct Handle;
    struct Entry {
        std::string path;
        std::string bareName;
        std::uint64_t index = 0;
        std::uint64_t size = 0;
    };

    AssetArchive(std::unique_ptr<Handle> handle, std::string label);
    static std::unique_ptr<AssetArchive> Adopt(std::unique_ptr<Handle> handle, std::string label, const AssetArchiveLimits& limits);
    bool IndexEntries(const AssetArchiveLimits& limits);
    const Entry* Find(std::string_view pathOrName) const;

    std::unique_ptr<Handle> handle_;
    std::string label_;
    std::vector<Entry> entries_;
    std::vector<std::string> paths_;
    std::uint64_t unpackedSize_ = 0;
};

} // namespace pagelift
