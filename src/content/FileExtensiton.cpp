/*
 * Reads content files into memory for hashing or picture decoding, and stores given bytes under
 * their final name. Both readers load the whole file first, so memory use grows with its size. A
 * save goes through WebDownloadFile's open, write and commit steps, and leftover parts are cleared
 * only after the commit succeeded.
 */
#include "src/content/FileExtensiton.h"

#include "engine/core/Log.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/net/WebDownloadFile.h"
#include "src/plugin/StringExtensions.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace pagelift {

namespace {

constexpr const char* tag = "FileExtensiton";

std::optional<std::vector<std::uint8_t>> ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::optional<std::string> FileExtensiton::md5(const std::filesystem::path& file)
{
    // An empty file still yields a digest, that of zero bytes; a file that cannot be opened gives
    // none.
    auto bytes = ReadAll(file);
    if (!bytes)
        return std::nullopt;
    return plugin::StringExtensions::md5(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool FileExtensiton::SaveFile(std::span<const std::uint8_t> data, const std::filesystem::path& fileName, bool override)
{
    std::error_code error;
    if (!override && std::filesystem::exists(fileName, error))
        return false;
    WebDownloadFile file(fileName);
    if (!file.Open() || !file.Write(reinterpret_cast<const char*>(data.data()), data.size()) || !file.Commit()) {
        Log::Error(tag, file.Error());
        return false;
    }
    RemoveStaleParts(fileName);
    return true;
}

void FileExtensiton::RemoveStaleParts(const std::filesystem::path& target)
{
    std::error_code error;
    // The dot after the full name keeps other files apart: for a.png, a.png.x.part is removed
    // while ab.png.x.part stays.
    const std::string prefix = target.filename().string() + ".";
    // A folder that cannot be opened gives an end iterator through the error code, so nothing is
    // removed.
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".part"))
            std::filesystem::remove(entry.path(), error);
    }
}

TexturePtr FileExtensiton::LoadTextureNative(const std::filesystem::path& file)
{
    auto bytes = ReadAll(file);
    if (!bytes)
        return nullptr;
    auto pixels = ImageCodec::Decode(*bytes);
    if (!pixels) {
        Log::Error(tag, file.string() + " is not a PNG or JPEG picture");
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(std::move(*pixels));
    texture->name = file.stem().string();
    return texture;
}

} // namespace pagelift
