#pragma once

#include "engine/gfx/Bitmap.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace pagelift {

// Encodes one picture as a baseline JFIF file (full-resolution colour, alpha
// dropped) on a worker thread of its own, so a capture never holds up a frame.
// Start copies the pixels on the calling thread; the main thread then polls
// IsDone once a frame and takes the bytes after it reads true. Destroying the
// encoder waits for the worker.
class JpegEncoder {
public:
    static constexpr int DefaultQuality = 75;

    JpegEncoder() = default;
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // One encoding per encoder; a second Start is ignored.
    void Start(const Bitmap& pixels, int quality = DefaultQuality);
    bool IsDone() const { return done_.load(std::memory_order_acquire); }
    // The file once IsDone; empty when the encoding failed (logged).
    std::vector<std::uint8_t> TakeBytes();

private:
    std::thread worker_;
    std::vector<std::uint8_t> bytes_;
    std::atomic<bool> done_ { false };
};

} // namespace pagelift
