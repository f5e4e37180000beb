#pragma once

#include "engine/net/WebRequest.h"

#include <chrono>
#include <thread>

namespace pagelift::test {

// Sends `request` and polls it the way a frame does until it ends or `limit`
// passes; returns whether it ended.
inline bool SendAndWait(WebRequest& request, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    request.Send();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return request.IsDone();
}

} // namespace pagelift::test
