/*
 * Answers questions about a client certificate from the web server's variables, which a callback
 * looks up. ReadClientCertificate checks the kind and field, then tries the variable names for
 * that kind in order. The position of the first one that exists decides how the text is read:
 * position 0 is the "CERT_" form, later positions the "SSL_CLIENT_" form. No state is kept between
 * calls.
 */
#include "functions/ClientCertificate.h"

#include <array>
#include <string>

namespace qz {
namespace {

// The distinguished-name fields by index: the prefix in a "CERT_" name text and the
// suffix of the "SSL_CLIENT_" variable that holds the field alone.
struct CCertNameField {
  std::u16string_view sPrefix;
  const char* pszSuffix;
};
// The row number is the field index, so the order matters: index 5 gives "CN=" and "CN". A missing
// row would leave a null suffix that CertReadName then adds to a string.
constexpr std::array<CCertNameField, kCertificateLastField + 1> kCertNameFields = {{
    {u"C=", "C"},
    {u"ST=", "ST"},
    {u"L=", "L"},
    {u"O=", "O"},
    {u"OU=", "OU"},
    {u"CN=", "CN"},
    {u"T=", "T"},
    {u"I=", "I"},
    {u"G=", "G"},
    {u"S=", "S"},
    {u"D=", "D"},
    {u"UID=", "UID"},
    {u"E=", "Email"},
}};
constexpr int32_t kCertStateField = 1;
constexpr std::u16string_view kCertStateFallback = u"S=";

// A name's variables in the order tried; the first is in the "CERT_" form, the other
// two in the "SSL_CLIENT_" form with the prefix of their one-field variables.
struct CCertNameVariables {
  std::array<const char*, 3> apszNames;
  // One entry shorter than apszNames: the prefix for name n is entry n - 1, since the first name
  // has no one-field variables.
  std::array<const char*, 2> apszFieldPrefixes;
};
constexpr CCertNameVariables kCertSubject = {{"CERT_SUBJECT", "SSL_CLIENT_S_DN", "SSL_CLIENT_DN"},
                                     {"SSL_CLIENT_S_DN_", "SSL_CLIENT_"}};
constexpr CCertNameVariables kCertIssuer = {{"CERT_ISSUER", "SSL_CLIENT_I_DN", "SSL_CLIENT_IDN"},
                                    {"SSL_CLIENT_I_DN_", "SSL_CLIENT_I"}};
constexpr std::array<const char*, 3> kCertSerialNames = {"CERT_SERIALNUMBER", "SSL_CLIENT_M_SERIAL",
                                                     "SSL_CLIENT_CERT_SERIAL"};
constexpr std::array<const char*, 2> kCertStatusNames = {"CERT_FLAGS", "SSL_CLIENT_VERIFY"};

// Returns the position of the first variable that exists, or -1 with an empty value. A variable
// that exists but is empty still ends the search.
template <size_t N>
int32_t CertFirstExisting(const std::array<const char*, N>& names, const ServerVariableLookup& lookup,
                      std::u16string& value) {
  for (size_t i = 0; i < N; ++i) {
    value.clear();
    if (lookup(names[i], value)) return static_cast<int32_t>(i);
  }
  value.clear();
  return -1;
}

// The separator must not be empty, or the loop would never advance. With "/", the text
// "/C=FR/O=Org" becomes ",C=FR,O=Org": a leading separator also turns into a comma.
std::u16string CertReplaceAll(std::u16string_view text, std::u16string_view separator) {
  std::u16string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t found = text.find(separator, at);
    if (found == std::u16string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, found - at));
    out.push_back(u',');
    at = found + separator.size();
  }
  return out;
}

// The field must already be within -1 to 12, because it indexes kCertNameFields without a check
// here.
std::u16string CertReadName(const CCertNameVariables& variables, int32_t field, const ServerVariableLookup& lookup) {
  std::u16string value;
  const int32_t which = CertFirstExisting(variables.apszNames, lookup, value);
  if (which < 0) return {};
  if (field == kCertificateWholeName) return CertReplaceAll(value, which == 0 ? u", " : u"/");
  if (which == 0) return CertificateNameField(value, field);
  // Here the whole name only showed which form the server uses. Subject field 5 reads
  // "SSL_CLIENT_S_DN_CN" after position 1 and "SSL_CLIENT_CN" after position 2.
  const std::string name =
      std::string(variables.apszFieldPrefixes[static_cast<size_t>(which - 1)]) + kCertNameFields[size_t(field)].pszSuffix;
  std::u16string part;
  return lookup(name.c_str(), part) ? part : std::u16string();
}

bool CertStartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::u16string NormaliseCertificateSerial(std::u16string_view serial) {
  while (CertStartsWith(serial, u"00-")) serial.remove_prefix(3);
  std::u16string out;
  out.reserve(serial.size());
  for (char16_t c : serial) {
    if (c == u'-') continue;
    out.push_back(c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c);
  }
  return out;
}

std::u16string CertificateNameField(std::u16string_view name, int32_t field) {
  if (field < 0 || field > kCertificateLastField) return {};
  const auto find = [&](std::u16string_view prefix) -> std::u16string {
    size_t at = 0;
    // The test includes the end so that an empty last part is examined too; at never passes
    // name.size(), which keeps substr in range.
    while (at <= name.size()) {
      size_t end = name.find(u", ", at);
      if (end == std::u16string_view::npos) end = name.size();
      const std::u16string_view part = name.substr(at, end - at);
      if (CertStartsWith(part, prefix)) return std::u16string(part.substr(prefix.size()));
      if (end == name.size()) break;
      at = end + 2;
    }
    return {};
  };
  const std::u16string_view prefix = kCertNameFields[size_t(field)].sPrefix;
  if (field != kCertStateField) return find(prefix);
  // Without an "ST=" part, the state is the "S=" part (told apart by its being absent,
  // not by being empty).
  const std::u16string state = find(prefix);
  if (!state.empty()) return state;
  // For "ST=, S=Lee" the search above gives an empty text, yet the part exists, so the answer
  // stays empty instead of becoming "Lee".
  bool hasState = false;
  for (size_t at = 0; at <= name.size();) {
    size_t end = name.find(u", ", at);
    if (end == std::u16string_view::npos) end = name.size();
    if (CertStartsWith(name.substr(at, end - at), prefix)) hasState = true;
    if (end == name.size()) break;
    at = end + 2;
  }
  return hasState ? std::u16string() : find(kCertStateFallback);
}

bool ReadClientCertificate(int32_t kind, int32_t field, const ServerVariableLookup& lookup, CCertificateAnswer& out) {
  out = CCertificateAnswer();
  if (kind < kCertificateCookie || kind > kCertificateValid) return false;
  if (field < kCertificateWholeName || field > kCertificateLastField) return false;
  std::u16string value;
  switch (kind) {
    case kCertificateCookie:
      if (lookup("CERT_COOKIE", value)) out.sText = value;
      return true;
    case kCertificateSerial: {
      const int32_t which = CertFirstExisting(kCertSerialNames, lookup, value);
      // Only the first variable's text is normalised; the others pass unchanged, and with none
      // found the value is already empty.
      out.sText = which == 0 ? NormaliseCertificateSerial(value) : value;
      return true;
    }
    case kCertificateSubject:
      out.sText = CertReadName(kCertSubject, field, lookup);
      return true;
    case kCertificateIssuer:
      out.sText = CertReadName(kCertIssuer, field, lookup);
      return true;
    default: break;
  }
  // Only kinds 4 and 5 get here. When no status variable exists, bTrue keeps its false from the
  // reset at the top.
  out.bBoolean = true;
  const bool wantValid = kind == kCertificateValid;
  const int32_t which = CertFirstExisting(kCertStatusNames, lookup, value);
  if (which == 0) {
    const char16_t first = value.empty() ? u'\0' : value[0];
    // Only the first character counts: "1" is true for both kinds, "3" for presence alone, and an
    // empty value is false.
    out.bTrue = first == u'1' || (first == u'3' && !wantValid);
  } else if (which == 1) {
    // Prefixes are compared, so text after "FAILED" does not matter. "FAILED" and "GENEROUS" mean
    // present but not valid.
    out.bTrue = CertStartsWith(value, u"SUCCESS") ||
                (!wantValid && (CertStartsWith(value, u"FAILED") || CertStartsWith(value, u"GENEROUS")));
  }
  return true;
}

}  // namespace qz
