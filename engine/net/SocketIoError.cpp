/*
 * Turns each error kind into a short fixed phrase; the strings are literals, so callers never free
 * them.
 */
#include "engine/net/SocketIoError.h"

namespace pagelift {

const char* ToString(SocketIoErrorKind kind)
{
    switch (kind) {
    case SocketIoErrorKind::UnknownTransport:
        return "unknown transport";
    case SocketIoErrorKind::UnknownSid:
        return "unknown session id";
    case SocketIoErrorKind::BadHandshakeMethod:
        return "bad handshake method";
    case SocketIoErrorKind::BadRequest:
        return "bad request";
    case SocketIoErrorKind::Internal:
        return "internal error";
    case SocketIoErrorKind::HandlerFailure:
        return "handler failure";
    case SocketIoErrorKind::Custom:
        return "server error";
    }
    // The switch has no default, so compilers can warn about an unhandled enumerator; only a value
    // outside the enum gets here.
    return "unknown";
}

} // namespace pagelift
