#pragma once

#include "engine/gfx/Bitmap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pagelift {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

// A picture the renderer can sample. It keeps its pixels in memory as well
// (what was last set), so a texture can be read back, encoded or drawn by the
// null renderer without a GPU. The backend uploads lazily: it compares the
// revision it uploaded with Revision().
class Texture {
public:
    Texture(int width, int height, Rgba8 fill = {});
    explicit Texture(Bitmap pixels);
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The pixels as last set, rows top to bottom.
    const Bitmap& Pixels() const { return pixels_; }
    void SetPixels(Bitmap pixels);
    void SetPixel(int x, int y, Rgba8 colour);
    // Edits the pixels in place; the texture is uploaded again before its
    // next use.
    Bitmap& EditPixels()
    {
        ++revision_;
        return pixels_;
    }

    std::uint64_t Revision() const { return revision_; }

    FilterMode Filter() const { return filter_; }
    void SetFilter(FilterMode filter);
    WrapMode Wrap() const { return wrap_; }
    void SetWrap(WrapMode wrap);

    virtual bool IsRenderTarget() const { return false; }

    std::string name;

    // The backend's own object for this texture (a GL texture, say) and the
    // revision it holds. Only a renderer backend touches it.
    struct BackendSlot {
        std::shared_ptr<void> object;
        std::uint64_t revision = 0;
    };
    BackendSlot& Backend() const { return backend_; }

protected:
    void Resize(int width, int height);

private:
    int width_ = 0;
    int height_ = 0;
    Bitmap pixels_;
    std::uint64_t revision_ = 1;
    FilterMode filter_ = FilterMode::Bilinear;
    WrapMode wrap_ = WrapMode::Clamp;
    mutable BackendSlot backend_;
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace pagelift
