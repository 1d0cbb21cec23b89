#pragma once
// CXError: the error object. A numbered error of a module (for this module 310001
// to 310718, gstErrorDef) whose message lines come from the message texts with the
// error's parameters inserted, plus context lines, typed parameters, a Windows
// error and child errors.
//
// Every text of the object is a malloc'd zero-terminated UTF-16 text that it owns,
// made, changed and freed only through the text operations (slots 3 to 7); a null
// pointer is an empty text. Errors are thrown as _CXErrorModule31 and caught as
// CXError; the catcher copies or moves the content into its caller's error object.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/MessageTemplate.h"
#include "foundation/core/QZUnknown.h"

namespace qz {

class IComUnknown;

// A typed parameter: kind 1 to 44 and its value words (see CXError::SetParameter).
struct CXErrorParam {
  int32_t nKind;
  uintptr_t nValue;
  uintptr_t nValue2;
};

// Parameter kinds this module sets.
inline constexpr int32_t kParamPath = 1;        // the file or path concerned
inline constexpr int32_t kParamSecondPath = 2;  // the second file of a copy or rename

class CXError : public CQZUnknown {
 public:
  // Reference count 0, module number 31, cleared.
  CXError();
  // CopyConstruct: a copy with module number 31.
  CXError(const CXError& other);
  // ConstructForModule: the given module number, the content moved from other when
  // `move` is set, else copied.
  CXError(int32_t moduleNumber, CXError& other, bool move);
  CXError& operator=(const CXError& other) {
    Assign(other);
    return *this;
  }
  // Clear, module number 0, both lists freed.
  ~CXError() override;  // slot 0

  // CopyConstructNoModule: a copy with module number 0.
  static CXError CopyConstructNoModule(const CXError& other);

  // Slots 3 to 7: the text operations. Each answers the new text (null when
  // empty). When memory runs out they throw std::bad_alloc and the text keeps its
  // value; so do the operations below that add texts, numbers, parameters or
  // children: nothing is dropped silently.
  virtual char16_t* DuplicateText(char16_t*& out, const char16_t* text);    // slot 3
  virtual char16_t* ReallocText(char16_t*& text, int32_t n);               // slot 4
  virtual char16_t* AssignText(char16_t*& text, const char16_t* other);    // slot 5
  virtual char16_t* AppendText(char16_t*& text, const char16_t* other);    // slot 6
  virtual void FreeText(char16_t*& text);                                  // slot 7
  // Slot 8: appends a copy (or, with `move`, the content) of child, made with this
  // object's module number. Unless `noMerge`, the first child's message becomes a
  // new line of this object's message.
  virtual void AddChildError(CXError& child, bool move, bool noMerge);
  virtual void ClearChildErrors();                                          // slot 9
  virtual void Assign(const CXError& other);                                // slot 10

  // State.
  void Clear();
  void SetSeverity(int32_t severity);

  // Clears, then sets the error from the source's table with the inserts.
  template <typename... Inserts>
  void SetError(const CErrorSource& source, int32_t id, const Inserts&... inserts) {
    const std::array<CMessageInsert, sizeof...(Inserts)> list{CMessageInsert(inserts)...};
    SetErrorV(source, id, list);
  }
  // The same from this module's table.
  template <typename... Inserts>
  void SetError(int32_t id, const Inserts&... inserts) {
    SetError(gModuleErrorSource, id, inserts...);
  }
  void SetErrorV(const CErrorSource& source, int32_t id, MessageInserts inserts);
  // Sets without clearing first.
  template <typename... Inserts>
  void SetErrorKeepContext(const CErrorSource& source, int32_t id, const Inserts&... inserts) {
    const std::array<CMessageInsert, sizeof...(Inserts)> list{CMessageInsert(inserts)...};
    SetErrorFromTable(source, id, list);
  }
  void SetErrorFromTable(const CErrorSource& source, int32_t id, MessageInserts inserts);
  // Id, code and severity from gstErrorDef; the given text is the message's first line.
  void SetErrorWithText(int32_t id, const char16_t* text);

  // The formatted text of a message number as the last or the first line.
  template <typename... Inserts>
  void AppendResourceMessage(const CErrorSource& source, int32_t number, const Inserts&... inserts) {
    const std::array<CMessageInsert, sizeof...(Inserts)> list{CMessageInsert(inserts)...};
    AddResourceMessage(source, number, list, false);
  }
  template <typename... Inserts>
  void PrependResourceMessage(const CErrorSource& source, int32_t number, const Inserts&... inserts) {
    const std::array<CMessageInsert, sizeof...(Inserts)> list{CMessageInsert(inserts)...};
    AddResourceMessage(source, number, list, true);
  }
  void AddResourceMessage(const CErrorSource& source, int32_t number, MessageInserts inserts, bool prepend);

  // A printf-style line (Format.h) appended to the context lines.
  void AddContextLine(const char16_t* format, ...);
  // A ready text appended to the context lines (nothing for an empty text).
  void AppendContextText(const char16_t* text);
  // The text in front of the message, followed by CR LF (alone when the message is empty).
  void PrependLine(const char16_t* text);
  // The message, or "".
  const char16_t* GetMessage() const { return m_pszMessage ? m_pszMessage : u""; }
  void FreeMessage();

  // Stores the Windows error; its system text becomes the Windows error text.
  void SetSystemError(uint32_t code);

  // Typed parameters; at most one entry per kind. Each setter answers false when the
  // kind does not take that form of value (see the kinds table in XError.cpp).
  bool SetParameter(int32_t kind, const char16_t* text);
  bool SetParameter(int32_t kind, CQZUnknown* object);
  bool SetParameter(int32_t kind, IComUnknown* object);
  // Kinds held by value (one or two words) and kind 29 (a plain pointer).
  bool SetParameter(int32_t kind, uintptr_t value, uintptr_t second = 0);
  void ClearParameter(int32_t index);
  void ClearParameters();
  // The entry of that kind (its index into *index when given), or null.
  const CXErrorParam* FindParameter(int32_t kind, int32_t* index = nullptr) const;
  const char16_t* GetParameterText(int32_t kind) const;
  int32_t GetParameterCount() const { return static_cast<int32_t>(m_params.size()); }

  // With `replace`, the module file name and version are copies of the source's;
  // else they are filled only while the file name is empty.
  void TakeModuleTexts(const CErrorSource& source, bool replace);

  void CopyFrom(const CXError& other);
  void MoveFrom(CXError& other);
  void CopyOrClean(const CXError& other);

  // Reading.
  int32_t GetSeverity() const { return m_nSeverity; }
  bool IsCleared() const { return m_nSeverity == kSeverityNone; }
  int32_t GetId() const { return m_nId; }
  int32_t GetCode() const { return m_nCode; }
  int32_t GetModuleNumber() const { return m_nModuleNumber; }
  const char16_t* GetContext() const { return m_pszContext ? m_pszContext : u""; }
  const char16_t* GetModuleFileName() const { return m_pszModuleFile ? m_pszModuleFile : u""; }
  const char16_t* GetModuleVersion() const { return m_pszModuleVersion ? m_pszModuleVersion : u""; }
  uint32_t GetSystemError() const { return m_nSystemError; }
  const char16_t* GetSystemErrorText() const { return m_pszSystemErrorText ? m_pszSystemErrorText : u""; }
  std::span<const int32_t> GetMessageNumbers() const { return m_messageNumbers; }
  int32_t GetChildCount() const { return m_pChildren ? static_cast<int32_t>(m_pChildren->size()) : 0; }
  const CXError* GetChild(int32_t i) const;

 protected:
  struct NoModuleTag {};
  CXError(const CXError& other, NoModuleTag);

 private:
  void ResetFields();
  bool StoreParameter(int32_t kind, uintptr_t value, uintptr_t second);
  void ReleaseParameterValue(CXErrorParam& param);

  // Fields, in the order of the record.
  int32_t m_nSeverity = kSeverityNone;
  int32_t m_nId = 0;
  char16_t* m_pszMessage = nullptr;   // lines separated by CR LF
  char16_t* m_pszContext = nullptr;   // diagnostic lines separated by CR LF
  char16_t* m_pszExtraText1 = nullptr;  // carried and copied
  char16_t* m_pszModuleFile = nullptr;
  char16_t* m_pszModuleVersion = nullptr;
  uint8_t m_byExtra = 0;               // carried and copied
  int32_t m_nCode = 0;
  std::vector<int32_t> m_messageNumbers;  // in line order
  std::vector<CXErrorParam> m_params;
  uint32_t m_nSystemError = 0;
  char16_t* m_pszSystemErrorText = nullptr;
  char16_t* m_pszExtraText2 = nullptr;  // carried and copied
  uint16_t m_wExtra[2] = {0, 0};        // carried and copied
  std::vector<CXError*>* m_pChildren = nullptr;
  char16_t* m_pszExtraText3 = nullptr;  // carried and copied
  int32_t m_nModuleNumber = kErrorModuleNumber;
  int32_t m_nExtraWord = 0;             // carried and copied
};

}  // namespace qz
