#pragma once
// Keys and certificates made on the spot for the HTTPS host's tests and load: an
// authority, the host's certificate and the clients' certificates it signs.
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "standins/httphost/HttpHost.h"

namespace qz::httphost {

// A key and a certificate signed by the issuer (itself when none).
struct CIdentity {
  EVP_PKEY* pKey = nullptr;
  X509* pCertificate = nullptr;
  ~CIdentity() {
    X509_free(pCertificate);
    EVP_PKEY_free(pKey);
  }
};

inline void MakeIdentity(CIdentity& out, const char* commonName, long serial, const CIdentity* issuer, bool authority) {
  out.pKey = EVP_EC_gen("P-256");
  out.pCertificate = X509_new();
  X509_set_version(out.pCertificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(out.pCertificate), serial);
  X509_gmtime_adj(X509_getm_notBefore(out.pCertificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(out.pCertificate), 3600);
  X509_NAME* name = X509_get_subject_name(out.pCertificate);
  X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("FR"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Test Org"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509_set_issuer_name(out.pCertificate, issuer ? X509_get_subject_name(issuer->pCertificate) : name);
  X509_set_pubkey(out.pCertificate, out.pKey);
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer ? issuer->pCertificate : out.pCertificate, out.pCertificate, nullptr, nullptr, 0);
  X509_EXTENSION* constraints =
      X509V3_EXT_conf_nid(nullptr, &context, NID_basic_constraints, authority ? "critical,CA:TRUE" : "CA:FALSE");
  X509_add_ext(out.pCertificate, constraints, -1);
  X509_EXTENSION_free(constraints);
  X509_sign(out.pCertificate, issuer ? issuer->pKey : out.pKey, EVP_sha256());
}

// An authority and the host's certificate it signed; it signs the clients' certificates.
struct CTestAuthority {
  CIdentity authority;
  CIdentity server;
  CTestAuthority() {
    MakeIdentity(authority, "Test Authority", 1, nullptr, true);
    MakeIdentity(server, "127.0.0.1", 2, &authority, false);
  }
  // The host's TLS: its certificate and key, and a store of the authority (the host's
  // from then on).
  CHostTls HostTls() const {
    X509_STORE* authorities = X509_STORE_new();
    X509_STORE_add_cert(authorities, authority.pCertificate);
    return {server.pCertificate, server.pKey, authorities};
  }
  void Sign(CIdentity& client, const char* commonName, long serial) const {
    MakeIdentity(client, commonName, serial, &authority, false);
  }
};

}  // namespace qz::httphost
