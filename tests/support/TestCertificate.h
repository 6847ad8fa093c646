#pragma once
// A self-signed certificate for 127.0.0.1, written as PEM files, for tests that serve TLS on the
// loopback address. The organisation name lets a test put hostile text into the certificate.
#include <QString>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>

namespace qbtest {

inline void WriteSelfSignedCertificate(const QString &certPath, const QString &keyPath,
                                       const char *organisation = "Quillbox Test", long serial = 1)
{
    EVP_PKEY *key = EVP_RSA_gen(2048);
    X509 *cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(organisation), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    FILE *f = std::fopen(certPath.toLocal8Bit().constData(), "wb");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(keyPath.toLocal8Bit().constData(), "wb");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
}

} // namespace qbtest
