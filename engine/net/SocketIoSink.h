#pragma once

#include "engine/net/SocketIoError.h"
#include "engine/net/SocketIoValue.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pagelift {

// Where the network thread reports what happened; the client's side of it
// moves each report to the main thread.
class SocketIoSink {
public:
    using Emits = std::vector<std::pair<std::string, SocketIoArgs>>;
    // Sends `emits` ahead of those buffered while disconnected, then lets the
    // buffer go; any thread.
    using Release = std::function<void(Emits emits)>;

    virtual ~SocketIoSink() = default;
    virtual void Connected() = 0;
    // `release` is set when the buffer is held for the rejoin handlers: it
    // must be called once they have run.
    virtual void Reconnected(unsigned attempts, Release release) = 0;
    virtual void Disconnected(std::string reason) = 0;
    virtual void Failed(SocketIoError error) = 0;
    virtual void Event(std::string name, SocketIoArgs args) = 0;
};

} // namespace pagelift
