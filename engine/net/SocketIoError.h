#pragma once

#include <string>

namespace pagelift {

// What went wrong, as the app tells it apart. The first four are the server's
// Engine.IO refusals (codes 0-3 of its HTTP 400 answer). Internal is the
// client's side: a link that failed or timed out, bad data from the server,
// an emit refused or dropped. HandlerFailure is a handler of the app that
// threw. Custom is what the server's code sent: a refused namespace connect,
// or another Engine.IO refusal (forbidden, unsupported revision).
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
