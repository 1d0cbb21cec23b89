#pragma once
// CPageFacade: the property facade of a page, made by CPage::CreateFacade. The host
// works with a page only through it: it saves and restores the page, applies posted
// JSON, drives AJAX requests, manages control groups and reads and writes the page's
// settings. It starts with the control facade's operations and appends the page
// operations below, in the host's order (numbers in comments; the host's table also
// places a few control facade operations among them, noted where they sit). Each
// forwards to the page.
//
// The facade lives exactly as long as its page (which it does not count). Every
// operation is a host-callable entry: nothing thrown inside crosses it; operations
// with an error object report a CXError there, the others answer 0, null or nothing.
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"
#include "engine/page/Page.h"

namespace qz {

class CByteBuffer;
class CElement;
class CPage;
class CUrlParts;
class CValue;
class CXError;
class IElementVisitor;
class IHostCountedObject;
class IOutText;
class IRegisteredHostObject;

// The opening of an internal page or a template: their kinds implement it; the page's
// opening runs it for each of them.
class IPageOpeningPart {
 public:
  // Reports failures into the opening context's error object.
  virtual void RunOpening(CXError* context) = 0;

 protected:
  ~IPageOpeningPart() = default;
};

// The context of GetFullName: the prefix put in front of the page's name.
class IPageNameContext {
 public:
  virtual const char16_t* GetNamePrefix() = 0;

 protected:
  ~IPageNameContext() = default;
};

// Deadline status answers of GetDeadlineStatus.
inline constexpr int32_t kDeadlineNone = 0;
inline constexpr int32_t kDeadlineWindowStart = 1;  // the first day of a warning window
inline constexpr int32_t kDeadlineWithinWindow = 2;
inline constexpr int32_t kDeadlineReached = 3;

class CPageFacade : public CControlFacade {
 public:
  explicit CPageFacade(CPage& page);

  CPage& GetPage() const { return m_page; }

  virtual void SaveToBuffer(CByteBuffer* output) noexcept;  // 1
  // Restores the page in place from a saved state; 0 when it could not be read.
  [[nodiscard]] virtual int32_t RestoreFromBuffer(const CByteBuffer* buffer, void* context) noexcept;  // 2
  virtual void SetStyleWord(int32_t word) noexcept;                                                    // 3
  // 4: a control facade operation.
  virtual int32_t SetOption(int32_t bit, int32_t on) noexcept;                              // 5
  virtual int32_t HasOption(int32_t bit) noexcept;                                          // 6
  virtual void AddGroupName(const char16_t* name) noexcept;                                 // 7
  virtual void RemoveGroupName(const char16_t* name) noexcept;                              // 8
  virtual void RenameGroupName(const char16_t* oldName, const char16_t* newName) noexcept;  // 9
  virtual const char16_t* GetGroupName(int32_t i) noexcept;                                 // 10
  virtual int32_t HasGroupName(const char16_t* name) noexcept;                              // 11
  // Copies this page's state into the page of the other facade.
  virtual void CopyStateTo(CElementFacade* other) noexcept;                                                 // 12
  virtual void SetFlag3() noexcept;                                                                         // 13
  virtual uint8_t IsOpen() noexcept;                                                                        // 14
  virtual void SetHostWord(int32_t word) noexcept;                                                          // 15
  virtual int32_t GetHostWord() noexcept;                                                                   // 16
  virtual int32_t Close() noexcept;                                                                         // 17
  virtual CUrlParts* GetTarget() noexcept;                                                                  // 18
  [[nodiscard]] virtual int32_t ApplyPostedJson(const char* text, CValue* value, CXError* error) noexcept;  // 19
  virtual void SetFrameList(const char16_t* text) noexcept;                                                 // 20
  virtual const char16_t* GetFrameList() noexcept;                                                          // 21
  virtual void SetPlaneOption0(int32_t on) noexcept;                                                        // 22
  virtual int32_t GetPlaneOption0() noexcept;                                                               // 23
  // The facade (with a reference) of the element of that 8-bit name, attribute
  // proxies included; null when none.
  virtual CElementFacade* FindElementFacade(const char* name) noexcept;                          // 24
  virtual uint8_t RunOpening(CXError* context) noexcept;                                         // 25
  [[nodiscard]] virtual int32_t RunLoadEvents(CXError* error) noexcept;                          // 26
  virtual const char16_t* GetParamName() noexcept;                                               // 27
  virtual const char16_t* GetParamValue() noexcept;                                              // 28
  [[nodiscard]] virtual int32_t ReadBoundValues(const char16_t* name, CXError* error) noexcept;  // 29
  virtual CElementFacade* FindTableFacade(const char16_t* text) noexcept;                        // 30
  virtual void SetHostTextB(const char16_t* text) noexcept;                                      // 31
  virtual const char16_t* GetHostTextB() noexcept;                                               // 32
  virtual int32_t GetElementCount() noexcept;                                                    // 33
  // The i-th listed element's facade with a reference; null outside the list.
  virtual CElementFacade* GetElementFacade(int32_t i) noexcept;  // 34
  // 35: a control facade operation.
  virtual uint32_t* GetOptions2() noexcept;           // 36
  virtual void SetPlaneOption1(int32_t on) noexcept;  // 37
  virtual int32_t GetPlaneOption1() noexcept;         // 38
  // 39, 40: control facade operations.
  virtual void SetVirtualPath(const char16_t* text) noexcept;                              // 41
  virtual const char16_t* GetVirtualPath() noexcept;                                       // 42
  virtual int32_t PrepareOutputPasses(int32_t ignored, int32_t a, int32_t b) noexcept;     // 43
  virtual void BeginRequestTracking() noexcept;                                            // 44
  [[nodiscard]] virtual int32_t WriteRequestAnswer(void* request, void* output) noexcept;  // 45
  virtual void EndRequestTracking() noexcept;                                              // 46
  virtual void NoOp47() noexcept {}                                                        // 47
  virtual void* GetImageSet() noexcept;                                                    // 48
  virtual void ClearRegisteredHostObjects() noexcept;                                      // 49
  // Writes the load mode into *loadMode and answers the host's page value.
  virtual int32_t GetLoadWords(int32_t* loadMode) noexcept;                           // 50
  virtual const CPage::CLinkRecord* GetLinkRecord(CPage::CLinkRecord* out) noexcept;  // 51
  virtual int32_t GetStateWord() noexcept;                                            // 52
  virtual void SetLayoutMode(int32_t mode) noexcept;                                  // 53
  virtual int32_t GetLayoutMode() noexcept;                                           // 54
  virtual uint8_t GetFlag6() noexcept;                                                // 55
  virtual void SetRightsPages(const char16_t* text) noexcept;                         // 56
  virtual const char16_t* GetRightsPages() noexcept;                                  // 57
  virtual int32_t IsUnicodePage() noexcept;                                           // 58
  virtual const char16_t* GetLoadedDescription() noexcept;                            // 59
  virtual CByteBuffer* GetDescriptionSlot() noexcept;                                 // 60
  // Null when the facade has no element.
  virtual IRegisteredHostObject* RegisterHostObject(IRegisteredHostObject* object, CElementFacade* element,
                                                    int32_t mode) noexcept;  // 61
  virtual void SetFlag9(int32_t on) noexcept;                                // 62
  // From a date-time value; a NULL value (or none) sets no deadline.
  virtual void SetDeadline(const CValue* value) noexcept;            // 63
  virtual void GetDeadline(CValue* value) noexcept;                  // 64
  virtual void SetDeadlineText1(const char16_t* text) noexcept;      // 65
  virtual const char16_t* GetDeadlineText1() noexcept;               // 66
  virtual void SetDeadlineText2(const char16_t* text) noexcept;      // 67
  virtual const char16_t* GetDeadlineText2() noexcept;               // 68
  virtual void SetDeadlineFlags(int32_t mask, int32_t on) noexcept;  // 69
  virtual int32_t HasDeadlineFlags(int32_t mask) noexcept;           // 70
  virtual int32_t GetDeadlineFlags() noexcept;                       // 71
  // 0 without a deadline or outside every warning window, 1 on the first day of the
  // first window that holds the current date, 2 inside it, 3 from the deadline on;
  // with an answer above 0 the deadline's date in the system's date format.
  virtual int32_t GetDeadlineStatus(const CValue* current, IOutText* out) noexcept;  // 72
  // The page's name, after the context's prefix and "." when the prefix is not empty.
  using CElementFacade::GetFullName;
  virtual void GetFullName(IOutText* out, IPageNameContext* context) noexcept;  // 73
  // Walk kinds 1 to 5; any other kind visits nothing.
  virtual void VisitElements(IElementVisitor* visitor, int32_t walkKind) noexcept;      // 74
  virtual void SetHostTextC(const char16_t* text) noexcept;                             // 75
  virtual void SetHostRef(IHostCountedObject* object) noexcept;                         // 76
  ~CPageFacade() override = default;                                                    // 77

 private:
  CPage& m_page;
};

}  // namespace qz
