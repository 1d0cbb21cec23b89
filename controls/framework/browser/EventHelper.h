#pragma once
// Browser-event helpers. A browser event of a control (a number and posted data)
// reaches the control through the handler the host asks it for
// (IPostedValueHandler). The handler belongs to the control's event helper: it checks
// whether the control accepts the event in its present state, applies it and runs the
// control's event code. The same handler saves and restores the control's transient
// server data between requests and turns posted texts into the control's value.
//
// Ownership: the control owns its helper; the helper owns one reference of its
// adapter (CPostedValueHandlerAdapter), the object the host holds. When the helper
// dies first the adapter forgets it and every further call through the adapter does
// nothing and answers 0. A control without a helper of its own hands out a default
// helper whose handler deletes the helper at its release.
//
// A control kind adds its helper by deriving from CControlEventHelper and overriding
// CheckEvent, ProcessEvent and the handler operations it changes; unhandled events go
// back to CControlEventHelper::ProcessEvent.
//
// Unnamed helper operations that answer a fixed 0 at this level are not declared; the
// kinds that give them a meaning declare them.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/errors/EntryGuard.h"

namespace qz {

class CByteBuffer;
class CContainerElement;
class CElement;
class CValue;
class CXError;
class IElementSite;

// Answers of CheckEvent and ProcessEvent.
inline constexpr int32_t kEventGoOn = 0;     // accepted / done
inline constexpr int32_t kEventRefused = 1;  // refused, the error says why
inline constexpr int32_t kEventIgnored = 2;  // dropped silently

// CheckEvent modes: how strict the test of the control's state is.
inline constexpr int32_t kCheckStateWordOnly = 0;
inline constexpr int32_t kCheckStateAtMost1 = 1;
inline constexpr int32_t kCheckState0Only = 2;

// The mode of every event helper (and of client-state writers).
inline constexpr int32_t kBrowserHelperMode = 2;

// Error numbers and the message appended to a refused event.
inline constexpr int32_t kMsgEventNotAllowedNow = 6927;

// Event kinds the common handlers run.
inline constexpr int32_t kEventKindClick = 16;
inline constexpr int32_t kEventKindEvent1 = 27;
inline constexpr int32_t kEventKindValueChange = 47;
inline constexpr int32_t kEventKindComposite = 252;
inline constexpr int32_t kEventKindPlaneChange = 259;

// The interface the host holds, operations in slot order.
class QZ_HOST_CALLED IPostedValueHandler {
 public:
  virtual int32_t GetMode() noexcept = 0;  // slot 1: 2
  virtual void Release() noexcept = 0;     // slot 2
  // Slot 3: one browser event; 0 done, non-zero refused or dropped.
  virtual int32_t HandlePosted(int32_t event, CValue* data, CXError* error) noexcept = 0;
  // Slot 4: writes the control's transient server data into the buffer.
  [[nodiscard]] virtual int32_t Save(CByteBuffer& buffer) noexcept = 0;
  // Slot 5: restores what Save wrote.
  [[nodiscard]] virtual int32_t Load(const CByteBuffer& bytes) noexcept = 0;
  // Slot 6: the text that becomes the control's value (UTF-8), or null when the
  // handler consumed the posted text itself.
  virtual const char* ParsePostedValue(const char* text, CXError* error) noexcept = 0;

 protected:
  ~IPostedValueHandler() = default;
};

class CControlEventHelperBase;

// The host's reference-counted hold on a helper's handler. Made by the helper's
// first GetPostedValueHandler with the count 1 (the helper's).
class CPostedValueHandlerAdapter final : public IPostedValueHandler {
 public:
  explicit CPostedValueHandlerAdapter(CControlEventHelperBase* helper) : m_pHelper(helper) {}
  CPostedValueHandlerAdapter(const CPostedValueHandlerAdapter&) = delete;
  CPostedValueHandlerAdapter& operator=(const CPostedValueHandlerAdapter&) = delete;

  int32_t GetMode() noexcept override { return kBrowserHelperMode; }
  // Drops one reference; deletes the adapter at zero. Any thread.
  void Release() noexcept override;
  int32_t HandlePosted(int32_t event, CValue* data, CXError* error) noexcept override;
  [[nodiscard]] int32_t Save(CByteBuffer& buffer) noexcept override;
  [[nodiscard]] int32_t Load(const CByteBuffer& bytes) noexcept override;
  const char* ParsePostedValue(const char* text, CXError* error) noexcept override;

  void AddRef() { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
  int32_t GetRefCount() const { return m_nRefCount.load(std::memory_order_relaxed); }
  // The helper is going: further calls do nothing.
  void ForgetHelper() { m_pHelper = nullptr; }
  CControlEventHelperBase* GetHelper() const { return m_pHelper; }

 private:
  ~CPostedValueHandlerAdapter() = default;

  std::atomic<int32_t> m_nRefCount{1};
  CControlEventHelperBase* m_pHelper;
};

// The root helper class (the page's helper is one).
class CControlEventHelperBase {
 public:
  // The control that owns the helper (for the page's helper: the page). With
  // `ownedByHandler` the helper is a default helper made on demand: its handler is
  // handed out without adapter and its release deletes the helper.
  explicit CControlEventHelperBase(CContainerElement* control, bool ownedByHandler = false);
  CControlEventHelperBase(const CControlEventHelperBase&) = delete;
  CControlEventHelperBase& operator=(const CControlEventHelperBase&) = delete;
  // Forgets the adapter's helper pointer and releases the helper's reference.
  virtual ~CControlEventHelperBase();

  virtual int32_t GetMode() { return kBrowserHelperMode; }
  virtual CControlEventHelperBase* AsEventHelper() { return this; }
  // Called at the end of the control's output preparation.
  virtual void OnPrepareOutput() {}
  // The handler, with one reference for the caller.
  virtual IPostedValueHandler* GetPostedValueHandler();
  // 0 go on, 1 refused (error set), 2 dropped without error.
  virtual int32_t CheckEvent(int32_t event, int32_t mode, CXError* error);
  // 0 done, 1 refused (error set).
  virtual int32_t ProcessEvent(int32_t event, CValue* data, CXError* error);
  // Builds a member of a language structure from posted text; false when not handled.
  virtual bool VisitMember(const char* /*name*/, int32_t /*nameLength*/, const char* /*value*/,
                           int32_t /*valueLength*/, void* /*target*/, CXError* /*error*/) {
    return false;
  }

  // The handler part's operations (the adapter forwards to them).
  [[nodiscard]] virtual int32_t Save(CByteBuffer& /*buffer*/) { return 0; }
  [[nodiscard]] virtual int32_t Load(const CByteBuffer& /*bytes*/) { return 0; }
  virtual const char* ParsePostedValue(const char* text, CXError* /*error*/) { return text; }

  // CheckEvent with mode 0, then ProcessEvent; nothing escapes (errors thrown inside
  // end in the error object with the answer 1).
  int32_t HandlePosted(int32_t event, CValue* data, CXError* error);
  // Save, Load and ParsePostedValue with the same guard (0, 0, null on failure).
  [[nodiscard]] int32_t GuardedSave(CByteBuffer& buffer);
  [[nodiscard]] int32_t GuardedLoad(const CByteBuffer& bytes);
  const char* GuardedParsePostedValue(const char* text, CXError* error);

  CContainerElement* GetControl() const { return m_pControl; }
  CPostedValueHandlerAdapter* GetAdapter() const { return m_pAdapter; }
  bool IsOwnedByHandler() const { return m_bOwnedByHandler; }

 protected:
  // The common handling: events 0, 1 and 23; anything else is error 310231.
  int32_t ProcessCommonEvent(int32_t event, CValue* data, CXError* error);
  // Runs event kind k of the control with the page's run mode (or the given one).
  void RunControlEvent(int32_t kind, CXError* error);
  void RunControlEvent(int32_t kind, int32_t runMode, CXError* error);
  // Records 310231 (the control's name, the event number); answers 1.
  int32_t RefuseUnknownEvent(int32_t event, CXError* error);

  CContainerElement* m_pControl;

 private:
  // The helper's own implementation of the host interface.
  class CHandlerPart final : public IPostedValueHandler {
   public:
    explicit CHandlerPart(CControlEventHelperBase& helper) : m_helper(helper) {}
    int32_t GetMode() noexcept override { return kBrowserHelperMode; }
    // Deletes a default helper; nothing for a kept helper (the host holds its adapter).
    void Release() noexcept override;
    int32_t HandlePosted(int32_t event, CValue* data, CXError* error) noexcept override {
      return GuardedEntry<int32_t>(0, error, [&]() -> int32_t { return m_helper.HandlePosted(event, data, error); });
    }
    [[nodiscard]] int32_t Save(CByteBuffer& buffer) noexcept override { return m_helper.GuardedSave(buffer); }
    [[nodiscard]] int32_t Load(const CByteBuffer& bytes) noexcept override { return m_helper.GuardedLoad(bytes); }
    const char* ParsePostedValue(const char* text, CXError* error) noexcept override {
      return m_helper.GuardedParsePostedValue(text, error);
    }

   private:
    CControlEventHelperBase& m_helper;
  };

  CHandlerPart m_oHandler{*this};
  CPostedValueHandlerAdapter* m_pAdapter = nullptr;
  bool m_bOwnedByHandler;
};

// The helper of controls: event 0 by control kind, and the search for event sites.
class CControlEventHelper : public CControlEventHelperBase {
 public:
  // m_bAjax is taken from the current request.
  explicit CControlEventHelper(CContainerElement* control, bool ownedByHandler = false);

  int32_t ProcessEvent(int32_t event, CValue* data, CXError* error) override;
  // Walks the control's owners upwards to the first that offers an event site; out is
  // the element the site resolves for that event kind (null when none). Answers the
  // site, or null when no owner offers one.
  virtual IElementSite* FindTarget(int32_t eventKind, CElement*& out);

  bool IsPrepared() const { return m_bPrepared != 0; }
  bool IsAjax() const { return m_bAjax != 0; }

 protected:
  int32_t m_bPrepared = 0;
  int32_t m_bAjax = 0;
};

// Reads the posted text's first comma-separated field into the element's property (a
// refusal goes into *error when one is given); answers the text after the comma, or
// null after the last field.
const char* SetPropertyFromPostedField(CElement* element, int32_t property, const char* text, CXError* error);

// What an error repeats of a refused posted text: its first characters.
std::u16string ShownPosted(std::string_view posted);

// The refusals of posted numbers (foundation/text/PostedInteger.h reads them), each
// repeating the first characters of the posted text:
// - a number that names no entry of a control's list of `count` (a row, a column, an
//   image, a tab, a link): error 310015 with the text, the control's name and the count;
// - a value the control does not take: error 310157 with the text.
void RefusePostedIndex(CXError* error, std::string_view posted, CElement& control, int64_t count);
void RefusePostedValue(CXError* error, std::string_view posted);

// The first comma-separated field of a posted text, and the text after its comma (null
// after the last field).
std::string_view PostedField(const char* text, const char*& rest);

// What a posted number field takes: a number from least to most, a whole one only
// with bWhole.
struct CPostedNumber {
  double dLeast;
  double dMost;
  bool bWhole;
};
// Checks the first `count` comma-separated fields of a posted text as the numbers they
// stand for, each read whole (foundation/text/PostedInteger.h): false, with error 310157
// naming the first that is not (a missing one included), when one is refused.
[[nodiscard]] bool CheckPostedNumberFields(const char* text, const CPostedNumber* numbers, size_t count,
                                           CXError* error);

// A control's helper whose posted text is read by one of the control's own methods.
template <class Control, const char* (Control::*Parse)(const char*, CXError*)>
class CParsingEventHelper final : public CControlEventHelper {
 public:
  CParsingEventHelper(Control& control, bool ownedByHandler)
      : CControlEventHelper(&control, ownedByHandler), m_control(control) {}
  const char* ParsePostedValue(const char* text, CXError* error) override { return (m_control.*Parse)(text, error); }

 private:
  Control& m_control;
};

// The event kind that event 0 runs on a control of that type code (16 for the kinds
// that the table does not name).
int32_t ClickEventKindOf(int32_t typeCode);

// CVisualElement::CreateDefaultEventHelper: a control's default helper (a
// CControlEventHelper) or the page's (a CControlEventHelperBase), both deleted when
// the caller releases their handler.
CControlEventHelperBase* CreateDefaultEventHelper(CContainerElement* control, bool isPage);

// The control's posted-value handler: its helper's handler, or when it has none the
// handler of a new default helper. One reference for the caller.
IPostedValueHandler* GetControlPostedValueHandler(CControlEventHelperBase* helper, CContainerElement* control,
                                                  bool isPage);

}  // namespace qz
