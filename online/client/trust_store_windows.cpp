// Windows: the authorities of the system's "ROOT" store (Windows' own list, which the system
// keeps up to date), read through CryptoAPI into OpenSSL's store, which does not read it
// itself; SSL_CERT_FILE and SSL_CERT_DIR add others, as on Linux.

#include "online/client/trust_store.h"

#include <openssl/x509.h>
// windows.h before wincrypt.h, which needs its types.
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

namespace tessarin::online::wire {

void trust_system_store(boost::asio::ssl::context& context) {
    boost::system::error_code ignored; // OpenSSL's own default folders do not exist here
    context.set_default_verify_paths(ignored);
    X509_STORE* store = SSL_CTX_get_cert_store(context.native_handle());
    HCERTSTORE system = CertOpenSystemStoreW(0, L"ROOT");
    if (system == nullptr) {
        return;
    }
    PCCERT_CONTEXT certificate = nullptr;
    while ((certificate = CertEnumCertificatesInStore(system, certificate)) != nullptr) {
        const unsigned char* der = certificate->pbCertEncoded;
        X509* x509 = d2i_X509(nullptr, &der, static_cast<long>(certificate->cbCertEncoded));
        if (x509 != nullptr) {
            X509_STORE_add_cert(store, x509); // a duplicate is refused, harmlessly
            X509_free(x509);
        }
    }
    CertCloseStore(system, 0);
}

} // namespace tessarin::online::wire
