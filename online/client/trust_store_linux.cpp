// Linux: OpenSSL's default store, the distribution's bundle of authorities
// (/etc/ssl/certs); SSL_CERT_FILE and SSL_CERT_DIR point it at other ones.

#include "online/client/trust_store.h"

namespace tessarin::online::wire {

void trust_system_store(boost::asio::ssl::context& context) {
    context.set_default_verify_paths();
}

} // namespace tessarin::online::wire
