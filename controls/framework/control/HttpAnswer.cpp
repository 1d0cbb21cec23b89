#include "controls/framework/control/HttpAnswer.h"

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
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
  }
  return true;
}

CHttpContent::CHttpContent(const char* contentType, const char* charset, const void* data) : m_pData(data) {
  if (contentType && IsHttpFieldValue(contentType)) m_sContentType = contentType;
  if (!m_sContentType.empty() && charset && IsHttpToken(charset)) {
    m_sContentType += "; charset=";
    m_sContentType += charset;
  }
}

CHttpAnswer::CHttpAnswer(IPageAnswerPart* page, const char* contentType, const char* charset, const void* data,
                         int32_t status)
    : m_nStatus(status), m_pPage(page), m_oContent(contentType, charset, data) {
  m_oContent.m_pOwner = this;
}

}  // namespace qz
