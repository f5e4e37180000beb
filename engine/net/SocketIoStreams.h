#pragma once

// The sockets under both transports: TCP, optionally with TLS, connected and
// handshaken by coroutines on the network thread. Only the transport .cpp
// files include this header; Beast stays out of everything else.

#include <utility>

#include "engine/net/SocketIoUrl.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>

#include <chrono>
#include <string>

namespace pagelift::streams {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = boost::asio::ssl;

using Plain = beast::tcp_stream;
using Tls = beast::ssl_stream<beast::tcp_stream>;

inline beast::tcp_stream& Tcp(Plain& stream) { return stream; }
inline beast::tcp_stream& Tcp(Tls& stream) { return beast::get_lowest_layer(stream); }

// `closed` is the owner's flag: a close during the name lookup must not be
// followed by a connect, which would open a fresh socket.
inline asio::awaitable<void> Connect(beast::tcp_stream& tcp, const SocketIoUrl& url, std::chrono::milliseconds timeout, const bool& closed)
{
    asio::ip::tcp::resolver resolver(co_await asio::this_coro::executor);
    auto endpoints = co_await resolver.async_resolve(url.host, url.port, asio::use_awaitable);
    if (closed)
        throw boost::system::system_error(asio::error::operation_aborted);
    tcp.expires_after(timeout);
    co_await tcp.async_connect(endpoints, asio::use_awaitable);
    tcp.socket().set_option(asio::ip::tcp::no_delay(true));
}

// Certificates are always verified, host name included; there is no switch
// to turn that off.
inline asio::awaitable<void> Secure(Tls& stream, const SocketIoUrl& url)
{
    // Server name indication carries host names only, never addresses.
    boost::system::error_code notAnAddress;
    asio::ip::make_address(url.host, notAnAddress);
    if (notAnAddress && !SSL_set_tlsext_host_name(stream.native_handle(), url.host.c_str()))
        throw boost::system::system_error(beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
    stream.set_verify_mode(ssl::verify_peer);
    stream.set_verify_callback(ssl::host_name_verification(url.host));
    co_await stream.async_handshake(ssl::stream_base::client, asio::use_awaitable);
}

inline asio::awaitable<void> Open(Plain& stream, const SocketIoUrl& url, std::chrono::milliseconds timeout, const bool& closed)
{
    co_await Connect(stream, url, timeout, closed);
}

inline asio::awaitable<void> Open(Tls& stream, const SocketIoUrl& url, std::chrono::milliseconds timeout, const bool& closed)
{
    co_await Connect(Tcp(stream), url, timeout, closed);
    co_await Secure(stream, url);
}

} // namespace pagelift::streams
