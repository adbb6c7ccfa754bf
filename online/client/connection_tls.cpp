// The wss:// line: the WebSocket over TLS over TCP (wire.h), with OpenSSL. The server's
// certificate must chain to an authority of the system's store (trust_store.h) and name the
// host the player gave; the name goes out as SNI too.

#include "online/client/trust_store.h"
#include "online/client/wire.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace tessarin::online::wire {

namespace {

namespace ssl = net::ssl;
using TlsLayer = beast::ssl_stream<beast::tcp_stream>;

ssl::context client_context() {
    ssl::context context(ssl::context::tls_client);
    trust_system_store(context);
    context.set_verify_mode(ssl::verify_peer);
    return context;
}

class TlsWire final : public WebSocketWire<TlsLayer> {
public:
    // The stream keeps what it needs of `context` (OpenSSL counts its users).
    TlsWire(net::io_context& ioc, LineState& state, Target target,
            std::chrono::milliseconds timeout, ssl::context& context)
        : WebSocketWire<TlsLayer>(state, std::move(target), timeout, ioc, context) {}

protected:
    void secure(std::function<void(beast::error_code)> done) override {
        TlsLayer& tls = ws().next_layer();
        const std::string& host = target().host;
        beast::error_code ec;
        net::ip::make_address(host, ec);
        const bool address = !ec;
        // SNI carries names only, never an address.
        if (!address) {
            SSL_set_tlsext_host_name(tls.native_handle(), host.c_str());
        }
        // Asio's check leaves OpenSSL's reason unset when only the name is wrong: set it, so
        // that the error says so.
        tls.set_verify_callback([check = ssl::host_name_verification(host),
                                 address](bool preverified, ssl::verify_context& context) {
            if (check(preverified, context)) {
                return true;
            }
            if (preverified) {
                X509_STORE_CTX_set_error(context.native_handle(),
                                         address ? X509_V_ERR_IP_ADDRESS_MISMATCH
                                                 : X509_V_ERR_HOSTNAME_MISMATCH);
            }
            return false;
        });
        beast::get_lowest_layer(ws()).expires_after(timeout());
        tls.async_handshake(ssl::stream_base::client, std::move(done));
    }

    std::string describe(beast::error_code ec) override {
        const long verified = SSL_get_verify_result(ws().next_layer().native_handle());
        if (verified != X509_V_OK) {
            return std::string("the server's certificate could not be verified: ") +
                   X509_verify_cert_error_string(verified);
        }
        return ec.message();
    }
};

} // namespace

std::unique_ptr<Wire> make_tls_wire(net::io_context& ioc, LineState& state, Target target,
                                    std::chrono::milliseconds timeout) {
    ssl::context context = client_context();
    return std::make_unique<TlsWire>(ioc, state, std::move(target), timeout, context);
}

} // namespace tessarin::online::wire
