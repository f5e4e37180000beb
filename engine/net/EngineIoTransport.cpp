#include "engine/net/EngineIoTransport.h"

#include <nlohmann/json.hpp>

namespace pagelift {

std::string EngineIoQuery(EngineIoRevision revision, std::string_view transport, std::string_view sid)
{
    std::string query = revision == EngineIoRevision::V4 ? "EIO=4" : "EIO=3";
    query += "&transport=" + std::string(transport);
    // Revision 3 servers send binary in polling bodies as base64 only when
    // asked, and decide at the handshake; revision 4 servers ignore the ask.
    // So every polling request asks, whatever the revision spoken so far.
    if (transport == "polling")
        query += "&b64=1";
    if (!sid.empty())
        query += "&sid=" + std::string(sid);
    return query;
}

TransportFailure FailureFromHttpAnswer(unsigned status, std::string_view body)
{
    std::string message = "HTTP " + std::to_string(status);
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object() || !json.contains("code") || !json["code"].is_number_integer())
        return { SocketIoErrorKind::Internal, body.empty() ? message : message + ": " + std::string(body.substr(0, 200)), true };
    if (json.contains("message") && json["message"].is_string())
        message += ": " + json["message"].get<std::string>();
    switch (json["code"].get<int>()) {
    case 0:
        return { SocketIoErrorKind::UnknownTransport, message, true };
    case 1:
        return { SocketIoErrorKind::UnknownSid, message, true };
    case 2:
        return { SocketIoErrorKind::BadHandshakeMethod, message, true };
    case 3:
        return { SocketIoErrorKind::BadRequest, message, true };
    default:
        return { SocketIoErrorKind::Custom, message, true };
    }
}

} // namespace pagelift
