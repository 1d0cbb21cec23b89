#pragma once
// The client certificate as the web server describes it in its server variables, in the
// names of the two common server families (the "CERT_" names and the "SSL_CLIENT_"
// names): the certificate's cookie, its serial number, its subject and issuer (whole,
// or one field of the distinguished name) and whether one was presented and is valid.
// The texts are the server's, and through it the client's: they are read as plain
// texts, never interpreted further.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qz {

// Reads a server variable: true with its value when it exists.
using ServerVariableLookup = std::function<bool(const char* name, std::u16string& value)>;

inline constexpr int32_t kCertificateCookie = 0;
inline constexpr int32_t kCertificateSerial = 1;
inline constexpr int32_t kCertificateSubject = 2;
inline constexpr int32_t kCertificateIssuer = 3;
inline constexpr int32_t kCertificatePresent = 4;
inline constexpr int32_t kCertificateValid = 5;
inline constexpr int32_t kCertificateWholeName = -1;
inline constexpr int32_t kCertificateLastField = 12;

struct CCertificateAnswer {
  bool bBoolean = false;  // kinds 4 and 5 answer a boolean, the others a text
  bool bTrue = false;
  std::u16string sText;
};

// The answer for a kind (0 to 5) and a field index (-1 for the whole name, else 0 to
// 12; read for kinds 2 and 3 only). False, with nothing answered, for a kind or an
// index outside those ranges. A missing variable gives the empty text or false.
bool ReadClientCertificate(int32_t kind, int32_t field, const ServerVariableLookup& lookup, CCertificateAnswer& out);

// The serial number as the "CERT_" servers write it ("00-1a-2b"): every leading "00-"
// dropped, the remaining dashes dropped, the hexadecimal digits in upper case.
std::u16string NormaliseCertificateSerial(std::u16string_view serial);
// One field of a distinguished name written as the "CERT_" servers write it ("C=FR,
// O=Org, CN=Name"): the value of the first ", "-separated part that starts with the
// field's prefix (index 1: "ST=", then "S="); empty when there is none.
std::u16string CertificateNameField(std::u16string_view name, int32_t field);

}  // namespace qz
