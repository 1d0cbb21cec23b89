#pragma once
// The answer descriptors the module sends bodies with: what the host reads of an
// answer (its status, the page's answer part, the content type and data). The
// controls build them for their own answers; the page engine sends them through the
// current request.
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

// An HTTP token (letters, digits and !#$%&'*+-.^_`|~; not empty): what a header's
// name or a charset may be.
bool IsHttpToken(std::string_view text);
// What an HTTP header's value may hold: visible characters, space and tab, and bytes
// from 0x80 up (the UTF-8 of other characters); no other control character.
bool IsHttpFieldValue(std::string_view text);

class CHttpAnswer;

// What an answer body is: its content type (with "; charset=" and the charset when
// both are given), the kind 1 and the data pointer. A content type that is not a
// header value is left empty, and a charset that is not a token is left out, so that
// nothing given can add lines to the answer's header. The host reads it through these
// operations and reaches the enclosing answer through GetOwner.
class CHttpContent {
 public:
  CHttpContent(const char* contentType, const char* charset, const void* data = nullptr);
  CHttpContent(const CHttpContent&) = delete;
  CHttpContent& operator=(const CHttpContent&) = delete;
  virtual ~CHttpContent() = default;

  virtual CHttpAnswer* GetOwner() { return m_pOwner; }                     // 0
  virtual const char* GetContentType() { return m_sLongType.empty() ? m_szType : m_sLongType.c_str(); }  // 1
  virtual int32_t GetKind() { return m_nKind; }                                                        // 2
  virtual const void* GetData() { return m_pData; }                                                    // 3

 private:
  friend class CHttpAnswer;
  // The content type text: in place when it is short (as the module's own are), on the
  // heap otherwise.
  char m_szType[48] = {};
  std::string m_sLongType;
  int32_t m_nKind = 1;
  const void* m_pData;
  void* m_pBuffer = nullptr;
  CHttpAnswer* m_pOwner = nullptr;
};

// The answer part of a page control (its value and text); the page control gives it.
class IPageAnswerPart {
 public:
  virtual intptr_t GetAnswerValue() = 0;
  virtual const char16_t* GetAnswerText() = 0;

 protected:
  ~IPageAnswerPart() = default;
};

// The answer descriptor: status 200, the page's answer part, the content.
class CHttpAnswer {
 public:
  CHttpAnswer(IPageAnswerPart* page, const char* contentType, const char* charset, const void* data = nullptr,
              int32_t status = 200);
  CHttpAnswer(const CHttpAnswer&) = delete;
  CHttpAnswer& operator=(const CHttpAnswer&) = delete;
  virtual ~CHttpAnswer() = default;

  virtual intptr_t GetPageValue() { return m_pPage ? m_pPage->GetAnswerValue() : 0; }
  virtual const char16_t* GetPageText() {
    const char16_t* text = m_pPage ? m_pPage->GetAnswerText() : nullptr;
    return text ? text : u"";
  }
  virtual int32_t GetStatus() { return m_nStatus; }
  virtual int32_t IsComplete() { return 1; }

  CHttpContent& Content() { return m_oContent; }

 private:
  int32_t m_nStatus;
  IPageAnswerPart* m_pPage;
  CHttpContent m_oContent;
};

// CHttpAnswer followed by a body part (content, value) and a value.
class CHttpAnswerEx : public CHttpAnswer {
 public:
  CHttpAnswerEx(IPageAnswerPart* page, const char* contentType, const char* charset, const void* data,
                intptr_t bodyValue, int32_t value)
      : CHttpAnswer(page, contentType, charset, data), m_nBodyValue(bodyValue), m_nValue(value) {}
  virtual CHttpContent* GetBodyContent() { return &Content(); }
  virtual intptr_t GetBodyValue() { return m_nBodyValue; }
  int32_t GetValue() const { return m_nValue; }

 private:
  intptr_t m_nBodyValue;
  int32_t m_nValue;
};

// A light descriptor with the answer operations: a value in place of the status, the
// page's answer part, no content.
class CHttpAnswerRef {
 public:
  CHttpAnswerRef(int32_t value, IPageAnswerPart* page) : m_nValue(value), m_pPage(page) {}
  virtual ~CHttpAnswerRef() = default;
  virtual intptr_t GetPageValue() { return m_pPage ? m_pPage->GetAnswerValue() : 0; }
  virtual const char16_t* GetPageText() {
    const char16_t* text = m_pPage ? m_pPage->GetAnswerText() : nullptr;
    return text ? text : u"";
  }
  virtual int32_t GetStatus() { return m_nValue; }
  virtual int32_t IsComplete() { return 1; }

 private:
  int32_t m_nValue;
  IPageAnswerPart* m_pPage;
};

}  // namespace qz
