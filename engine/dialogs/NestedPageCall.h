#pragma once
// Nested page calls, and the message and dialog boxes that run a built-in page as
// such a call. A nested call holds the page it runs (one reference) and tells the
// calling page when it begins and ends. The boxes build their call, push their
// parameters into the called page's language context and run the built-in page
// through the component (IPageCallRunner).
//
// The page and the language functions are reached through least interfaces declared
// here (INestedCallPage, IDialogCallSite); the page control and the language
// functions implement them.
#include <cstdint>

#include "engine/dialogs/DialogBoxes.h"
#include "foundation/strings/RefString.h"

namespace qz {

class CComponentObject;
class CValue;
class IHostLanguageContext;

// A page as a nested call sees it.
class INestedCallPage {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  // The page's name as its language context names it.
  virtual const char16_t* GetContextName() = 0;
  // The page's own title (null or empty when it has none).
  virtual const char16_t* GetTitle() = 0;
  // The page's context value (told to the calling page when the call ends).
  virtual intptr_t GetContextValue() = 0;
  virtual void NestedCallBegins() = 0;                          // page operation 151
  virtual void NestedCallEnds(intptr_t targetContextValue) = 0;  // page operation 558

 protected:
  ~INestedCallPage() = default;
};

// Hands the call's parameters to the called page's language context; answers their
// count.
class IPageParameterPusher {
 public:
  [[nodiscard]] virtual int32_t PushParameters(IHostLanguageContext& context) = 0;

 protected:
  ~IPageParameterPusher() = default;
};

class CNestedPageCall {
 public:
  // Takes a reference on the target page, keeps its name and tells the calling page
  // that a nested call begins.
  CNestedPageCall(INestedCallPage* target, INestedCallPage* calling, CComponentObject* component, int32_t value);
  virtual ~CNestedPageCall();
  CNestedPageCall(const CNestedPageCall&) = delete;
  CNestedPageCall& operator=(const CNestedPageCall&) = delete;

  virtual int32_t Operation0() { return 0; }
  virtual int32_t Operation1() { return 0; }

  INestedCallPage* GetTarget() const { return m_pTarget; }
  const CRefString& GetTargetName() const { return m_sTargetName; }
  CComponentObject* GetComponent() const { return m_pComponent; }
  int32_t GetValue() const { return m_nValue; }

 private:
  INestedCallPage* m_pTarget;
  CRefString m_sTargetName;
  INestedCallPage* m_pCalling;
  CComponentObject* m_pComponent;
  int32_t m_nValue;
};

// What a box call asks of the language functions: the current page, the texts of
// the title, the project's style setting, the dialog's optional label, the host's
// JSON object and the component's page-call runner.
class IDialogCallSite {
 public:
  // The component's current page (the manager's current page), or null.
  virtual INestedCallPage* GetCurrentPage() = 0;
  virtual CComponentObject* GetComponent() = 0;
  // The component's title text (empty when none).
  virtual const char16_t* GetComponentTitle() = 0;
  // The name the language execution object gives (its position 160, then 6 with 0).
  virtual const char16_t* GetExecutionName() = 0;
  // The project's style setting (project settings position 191 with 0, then 7).
  virtual bool IsProjectStyled() = 0;
  // MainModel's optional-label text (position 14 with the language context).
  virtual const char16_t* GetOptionalLabel() = 0;
  // A new JSON object made through IHostRuntime; `out` becomes an object reference to
  // it (value type 143). Null when the host cannot make one.
  virtual IHostJsonBuilder* CreateJsonObject(CValue& out) = 0;
  // The runner of the component, pushing parameters with the pusher.
  virtual IPageCallRunner& GetRunner(IPageParameterPusher& pusher) = 0;

 protected:
  ~IDialogCallSite() = default;
};

// The value numbers a titled call hands to the called page.
struct CTitledCallNumbers {
  int32_t first;
  int32_t second;
};
inline constexpr CTitledCallNumbers kTitledCallNumbersSet{346, 347};
inline constexpr CTitledCallNumbers kTitledCallNumbersClear{188, 191};

// A nested call with a title: on the current page when no target is given; its title
// is the component's title text, else the page's own, else the execution's name.
class CTitledPageCall : public CNestedPageCall, public IPageParameterPusher {
 public:
  CTitledPageCall(IDialogCallSite& site, INestedCallPage* target, bool flag);
  const CRefString& GetTitle() const { return m_sTitle; }
  const CTitledCallNumbers* GetNumbers() const { return m_pNumbers; }
  bool TitleFromComponent() const { return m_bTitleFromComponent; }

 private:
  const CTitledCallNumbers* m_pNumbers;
  bool m_bTitleFromComponent = false;
  CRefString m_sTitle;
};

class CMessageBoxCall final : public CTitledPageCall {
 public:
  CMessageBoxCall(IDialogCallSite& site, const char16_t* message, int32_t type, int32_t kind);
  // Title and message as texts (243), type and kind as integers (150): 4.
  [[nodiscard]] int32_t PushParameters(IHostLanguageContext& context) override;
  int32_t GetKind() const { return m_nKind; }

 private:
  CRefString m_sMessage;
  int32_t m_nType;
  int32_t m_nKind;
};

class CDialogBoxCall final : public CTitledPageCall {
 public:
  CDialogBoxCall(IDialogCallSite& site, CDialogBoxDescription& description);
  // The dialog JSON, pushed as one value (54): 1.
  [[nodiscard]] int32_t PushParameters(IHostLanguageContext& context) override;
  IHostJsonBuilder* GetValeur() const { return m_pValeur; }

 private:
  IDialogCallSite& m_site;
  CDialogBoxDescription& m_description;
  IHostJsonBuilder* m_pValeur = nullptr;
};

// The pressed button (1 to 7) or 0.
int32_t ShowMessageBox(IDialogCallSite& site, const char16_t* message, int32_t type, int32_t kind);
// The dialog page's answer; when the dialog answered and has an input, the input
// receives the value the page left in "valeur".
int64_t ShowDialogBox(IDialogCallSite& site, CDialogBoxDescription& description);

}  // namespace qz
