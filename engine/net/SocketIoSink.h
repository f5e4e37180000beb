#pragma once

#include "engine/net/SocketIoError.h"
#include "engine/net/SocketIoValue.h"

#include <string>

namespace pagelift {

// Where the network thread reports what happened; the client's side of it
// moves each report to the main thread.
class SocketIoSink {
public:
    virtual ~SocketIoSink() = default;
    virtual void Connected() = 0;
    virtual void Reconnected(unsigned attempts) = 0;
    virtual void Disconnected(std::string reason) = 0;
    virtual void Failed(SocketIoError error) = 0;
    virtual void Event(std::string name, SocketIoArgs args) = 0;
};

} // namespace pagelift
