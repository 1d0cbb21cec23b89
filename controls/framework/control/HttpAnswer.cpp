#include "controls/framework/control/HttpAnswer.h"

namespace qz {

CHttpContent::CHttpContent(const char* contentType, const char* charset, const void* data) : m_pData(data) {
  m_sContentType = contentType ? contentType : "";
  if (!m_sContentType.empty() && charset && *charset) {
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
