#pragma once

#include <string>

namespace pagelift {

// What went wrong, as the app tells it apart: the server's Engine.IO error
// codes, the client's own failures (the link, bad data from the server), a
// handler of the app that threw, and errors the server's code sent.
enum class SocketIoErrorKind {
    UnknownTransport,
    UnknownSid,
    BadHandshakeMethod,
    BadRequest,
    Internal,
    HandlerFailure,
    Custom,
};

struct SocketIoError {
    SocketIoErrorKind kind = SocketIoErrorKind::Internal;
    std::string text;
};

const char* ToString(SocketIoErrorKind kind);

} // namespace pagelift
