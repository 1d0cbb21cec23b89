/*
 * Checks text meant for HTTP headers and builds the content type an answer carries. The content
 * constructor passes the type and the charset through these checks before joining them, then
 * stores the result in the fixed array or, when it is too long, in the string. The answer
 * constructor builds its content in place and then links it back to itself.
 */
#include "controls/framework/control/HttpAnswer.h"

#include <cstring>
#include <string_view>

namespace qz {

bool IsHttpToken(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && (c == 0 || std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos)) return false;
  }
  return true;
}

bool IsHttpFieldValue(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would compare as negative and be refused as control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
  }
  return true;
}

CHttpContent::CHttpContent(const char* contentType, const char* charset, const void* data) : m_pData(data) {
  if (!contentType || !*contentType || !IsHttpFieldValue(contentType)) return;
  constexpr std::string_view kCharset = "; charset=";
  const std::string_view type(contentType);
  const std::string_view set = charset && IsHttpToken(charset) ? std::string_view(charset) : std::string_view();
  const size_t length = type.size() + (set.empty() ? 0 : kCharset.size() + set.size());
  // Strictly less leaves room for the closing zero, so 47 characters still fit. "text/html" with
  // "utf-8" needs 9 + 10 + 5 = 24.
  if (length < sizeof m_szType) {
    char* out = m_szType;
    for (const std::string_view part : {type, set.empty() ? std::string_view() : kCharset, set}) {
      if (part.empty()) continue;  // an empty view may hold no address at all
      std::memcpy(out, part.data(), part.size());
      out += part.size();
    }
    *out = 0;
    return;
  }
  m_sLongType.reserve(length);
  m_sLongType.append(type);
  if (!set.empty()) m_sLongType.append(kCharset).append(set);
}

CHttpAnswer::CHttpAnswer(IPageAnswerPart* page, const char* contentType, const char* charset, const void* data,
                         int32_t status)
    : m_nStatus(status), m_pPage(page), m_oContent(contentType, charset, data) {
  m_oContent.m_pOwner = this;
}

}  // namespace qz
