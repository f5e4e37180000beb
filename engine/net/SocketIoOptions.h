#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace pagelift {

// Which Engine.IO revision to speak. Auto speaks revision 4 and falls back to 3
// when the server answers the handshake in revision 3 framing (socket.io 2.x),
// or connects to the root namespace without a session id over WebSocket.
enum class EngineIoRevisionChoice { Auto, V3, V4 };

// PollingThenWebSocket opens with HTTP long-polling and upgrades when the
// server offers WebSocket (falling back to WebSocket alone when the server
// refuses polling); the others use one transport only.
enum class SocketIoTransportChoice { PollingThenWebSocket, WebSocket, Polling };

struct SocketIoOptions {
    EngineIoRevisionChoice revision = EngineIoRevisionChoice::Auto;
    SocketIoTransportChoice transports = SocketIoTransportChoice::PollingThenWebSocket;

    // Reconnection after any drop: the delay doubles from `reconnectionDelay`
    // up to `reconnectionDelayMax`, each randomised by +-randomizationFactor;
    // there is no limit on attempts.
    bool reconnection = true;
    std::chrono::milliseconds reconnectionDelay { 1000 };
    std::chrono::milliseconds reconnectionDelayMax { 5000 };
    double randomizationFactor = 0.5;

    // Bounds one connection attempt, from the first byte to the namespace
    // being joined.
    std::chrono::milliseconds connectTimeout { 20000 };

    // Emits made while disconnected wait here and go out, in order, once the
    // connection is back. Past the bound the oldest waiting emit is dropped
    // and reported through the error event.
    std::size_t sendBufferLimit = 256;

    // A PEM file of certificate authorities trusted besides the system's: a
    // private server's own authority, or the bundle that a platform without a
    // system store ships. Certificates and host names are verified either way.
    std::string extraCaFile;

    // Headers sent with every handshake request, on both transports (a
    // device's credential, say). A name or value holding CR, LF or NUL is
    // refused with a log line.
    std::vector<std::pair<std::string, std::string>> extraHeaders;
};

} // namespace pagelift
