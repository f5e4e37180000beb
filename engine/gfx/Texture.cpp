/*
 * Keeps a picture's size, pixels and sampling modes, and raises revision_ on each change made
 * through the methods here, so that a cached upload can be seen to be stale.
 */
#include "engine/gfx/Texture.h"

#include <cassert>

namespace pagelift {

Texture::Texture(int width, int height, Rgba8 fill)
    : width_(width), height_(height), pixels_(width, height, fill)
{
}

// width_ and height_ are declared before pixels_, so they are read from `pixels` before it is
// moved from.
Texture::Texture(Bitmap pixels)
    : width_(pixels.Width()), height_(pixels.Height()), pixels_(std::move(pixels))
{
}

void Texture::SetPixels(Bitmap pixels)
{
    width_ = pixels.Width();
    height_ = pixels.Height();
    pixels_ = std::move(pixels);
    ++revision_;
}

void Texture::SetPixel(int x, int y, Rgba8 colour)
{
    pixels_.Set(x, y, colour);
    ++revision_;
}

void Texture::SetFilter(FilterMode filter)
{
    filter_ = filter;
    ++revision_;
}

void Texture::SetWrap(WrapMode wrap)
{
    wrap_ = wrap;
    ++revision_;
}

void Texture::Resize(int width, int height)
{
    width_ = width;
    height_ = height;
    pixels_ = Bitmap(width, height);
    ++revision_;
}

} // namespace pagelift
