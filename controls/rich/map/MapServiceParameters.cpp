/*
 * Builds the query text of the map service's script address: one function encodes a single
 * component byte by byte, the other uses it on the credential and on each name and value cut from
 * the caller's extra text.
 */
#include "controls/rich/map/MapServiceParameters.h"

namespace qz {

std::string PercentEncodeComponent(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    // Bytes from 0x80 up must not turn negative, or the shift below would index outside kHex; a
    // space (0x20) becomes "%20".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
        byte == '.' || byte == '_' || byte == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    }
  }
  return out;
}

std::string BuildMapServiceParameters(std::string_view credential, std::string_view extra) {
  std::string out;
  if (!credential.empty()) {
    out += credential.substr(0, kMapClientIdPrefix.size()) == kMapClientIdPrefix ? "client=" : "key=";
    out += PercentEncodeComponent(credential);
    out += '&';
  }
  while (!extra.empty()) {
    const size_t end = extra.find('&');
    const std::string_view part = extra.substr(0, end);
    extra = end == std::string_view::npos ? std::string_view{} : extra.substr(end + 1);
    // Empty parts vanish: "a=1&&b" gives "a=1&b&". Only a part's first "=" separates; later ones
    // become "%3D".
    if (part.empty()) continue;
    const size_t equals = part.find('=');
    out += PercentEncodeComponent(part.substr(0, equals));
    if (equals != std::string_view::npos) {
      out += '=';
      out += PercentEncodeComponent(part.substr(equals + 1));
    }
    out += '&';
  }
  return out;
}

}  // namespace qz
