#include "src/scan/JpegEncoder.h"

#include "engine/gfx/ImageCodec.h"
#include "src/scan/EncodeWorker.h"

#include <atomic>

namespace pagelift {

struct JpegEncoder::Job {
    // Spelled out because make_shared constructs with parentheses, which
    // clang 14 does not accept for an aggregate.
    Job(const Bitmap& pixels, int quality) : pixels(pixels), quality(quality) {}

    Bitmap pixels;
    int quality;
    std::vector<std::uint8_t> bytes;
    std::atomic<bool> dropped { false };
    std::atomic<bool> done { false };
};

JpegEncoder::~JpegEncoder()
{
    if (job_)
        job_->dropped.store(true, std::memory_order_relaxed);
}

void JpegEncoder::Start(const Bitmap& pixels, int quality)
{
    if (job_)
        return;
    job_ = std::make_shared<Job>(pixels, quality);
    EncodeWorker::Shared().Post([job = job_] {
        // Set last whatever happens, also when the encoding throws: the main
        // thread reads the bytes only after seeing the flag.
        struct MarkDone {
            Job& job;
            ~MarkDone() { job.done.store(true, std::memory_order_release); }
        } markDone { *job };
        if (!job->dropped.load(std::memory_order_relaxed))
            job->bytes = ImageCodec::EncodeJpeg(job->pixels, job->quality);
        job->pixels = {};
    });
}

bool JpegEncoder::IsDone() const
{
    return job_ && job_->done.load(std::memory_order_acquire);
}

std::vector<std::uint8_t> JpegEncoder::TakeBytes()
{
    if (!IsDone())
        return {};
    return std::move(job_->bytes);
}

} // namespace pagelift
