// The client certificate's texts as the web server hands them over (the client's, through
// it): any kind and field index, any variable texts. The first byte picks the kind, the
// second the field; the rest, read as UTF-16 units, is split at its zero units into the
// texts the server answers, each variable asked for taking the next text (none left: the variable does not
// exist). The serial normaliser and the name-field reader also read the whole rest as
// one text. Nothing may fault; an answer only ever holds what the texts held.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "functions/ClientCertificate.h"

namespace client_certificate_fuzz {

std::u16string Widen(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
  return text;
}

}  // namespace client_certificate_fuzz

extern "C" int QzFuzz_client_certificate(const uint8_t* data, size_t size) {
  using namespace client_certificate_fuzz;
  if (size < 2 || size > 0x4000) return 0;
  const int32_t kind = int8_t(data[0]);
  const int32_t field = int8_t(data[1]);
  const std::u16string whole = Widen(data + 2, size - 2);
  std::vector<std::u16string> texts;
  for (size_t start = 0;;) {
    const size_t end = whole.find(u'\0', start);
    texts.push_back(whole.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  size_t longest = 0;
  for (const std::u16string& text : texts) longest = std::max(longest, text.size());
  size_t next = 0;
  const qz::ServerVariableLookup lookup = [&](const char* name, std::u16string& value) {
    if (name == nullptr || next >= texts.size()) return false;
    value = texts[next++];
    return true;
  };
  qz::CCertificateAnswer answer;
  if (qz::ReadClientCertificate(kind, field, lookup, answer)) {
    if (answer.bBoolean && !answer.sText.empty()) std::abort();
    if (answer.sText.size() > longest) std::abort();
  }
  if (qz::NormaliseCertificateSerial(whole).size() > whole.size()) std::abort();
  if (qz::CertificateNameField(whole, field).size() > whole.size()) std::abort();
  return 0;
}
