// Windows: the authorities of the system's "ROOT" store (Windows' own list, which the system
// keeps up to date), read through CryptoAPI into OpenSSL's store, which does not read it
// itself; SSL_CERT_FILE and SSL_CERT_DIR add others, as on Linux. OpenSSL's own default file
// and folder are not read: built into the program, they name no place an administrator keeps.

#include "online/client/trust_store.h"

#include <cstdlib>
#include <openssl/x509.h>
// windows.h before wincrypt.h, which needs its types.
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

namespace tessarin::online::wire {

void trust_system_store(boost::asio::ssl::context& context) {
    boost::system::error_code ignored; // a file or folder that is not there adds nothing
    if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') {
        context.load_verify_file(file, ignored);
    }
    if (const char* folder = std::getenv("SSL_CERT_DIR"); folder != nullptr && *folder != '\0') {
        context.add_verify_path(folder, ignored);
    }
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
