#include "remote/TlsKeyPair.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace quorvant::remote {

namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

std::unique_ptr<BIO, BioFree> MemoryOf(const QByteArray& pem)
{
    return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(pem.constData(), int(pem.size())));
}

// An encrypted key is refused here rather than asked for on the terminal.
int NoPassphrase(char*, int, int, void*)
{
    return 0;
}

}  // namespace

bool KeyFitsCertificate(const QByteArray& certificatePem, const QByteArray& keyPem)
{
    const auto certificateBytes = MemoryOf(certificatePem);
    const auto keyBytes = MemoryOf(keyPem);
    if (!certificateBytes || !keyBytes) {
        return false;
    }
    const std::unique_ptr<X509, X509Free> certificate(
        PEM_read_bio_X509(certificateBytes.get(), nullptr, NoPassphrase, nullptr));
    const std::unique_ptr<EVP_PKEY, KeyFree> key(
        PEM_read_bio_PrivateKey(keyBytes.get(), nullptr, NoPassphrase, nullptr));
    const bool fits =
        certificate && key && X509_check_private_key(certificate.get(), key.get()) == 1;
    ERR_clear_error();  // what failed is said by the caller; leave no errors for Qt's TLS to find
    return fits;
}

}  // namespace quorvant::remote
