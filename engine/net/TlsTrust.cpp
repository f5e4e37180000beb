#include "engine/net/TlsTrust.h"

#include <mutex>

namespace pagelift {

namespace {

// Read on the network threads, written at start: a lock keeps both sides whole.
std::mutex mutex;
std::filesystem::path bundlePath;

} // namespace

void TlsTrust::SetBundle(std::filesystem::path bundle)
{
    std::lock_guard lock(mutex);
    bundlePath = std::move(bundle);
}

std::filesystem::path TlsTrust::Bundle()
{
    std::lock_guard lock(mutex);
    return bundlePath;
}

} // namespace pagelift
