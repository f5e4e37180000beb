#pragma once

#include "engine/gfx/Bitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pagelift {

// Encodes one picture as a baseline JFIF file (full-resolution colour, alpha
// dropped) on the shared encode worker, so a capture never holds up a frame.
// Start copies the pixels on the calling thread; the main thread then polls
// IsDone once a frame and takes the bytes after it reads true. Encodings
// finish in the order they were started. Destroying an encoder drops its
// result: one not begun yet is skipped, one under way ends unseen.
class JpegEncoder {
public:
    static constexpr int DefaultQuality = 75;

    JpegEncoder() = default;
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // One encoding per encoder; a second Start is ignored.
    void Start(const Bitmap& pixels, int quality = DefaultQuality);
    bool IsDone() const;
    // The file once IsDone; empty when the encoding failed (logged).
    std::vector<std::uint8_t> TakeBytes();

private:
    // Shared with the worker, which may still hold it after the encoder is gone.
    struct Job;
    std::shared_ptr<Job> job_;
};

} // namespace pagelift
