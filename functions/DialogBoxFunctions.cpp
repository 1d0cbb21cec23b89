/*
 * Turns the arguments of a language call into a dialog box, shows it and hands the answer back as
 * an integer. The stub functions at the end read the arguments and build a description on the
 * stack. Buttons have to be added before CompleteDialogBox, which clamps the default and cancel
 * button to their count, and FormatDialogBox comes after it, because it rewrites the message and
 * labels that completion leaves in place. RunDialogBox comes last and wraps the call in a
 * CBoxCallSite, through which the dialog code reaches the current page, the host's dialog service
 * and the error object. Boxes built from a ready description skip the completion step.
 */
#include "functions/DialogBoxFunctions.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostServices.h"
#include "engine/host/PageComponent.h"
#include "engine/PageEngine.h"
#include "engine/dialogs/DialogHost.h"
#include "engine/dialogs/NestedPageCall.h"
#include "engine/page/Page.h"
#include "foundation/core/RefBlock.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueArray.h"
#include "functions/CallContext.h"
#include "functions/ListCallSupport.h"
#include "platform/TextCodec.h"

namespace qz {
namespace {

// The runtime's own functions (the virtual machine's family): 81 formats a text with
// parameters.
constexpr int32_t kRuntimeOwnFamily = 0;
constexpr int32_t kRuntimeFormatText = 81;

// Null when the call has no component or one of another kind, so each user tests the result before
// going on.
CPageComponent* PageComponentOfCall(const CLanguageCall& call) {
  return dynamic_cast<CPageComponent*>(call.Component());
}

IHostExecution* ExecutionOfCall(const CLanguageCall& call) {
  CPageComponent* component = PageComponentOfCall(call);
  return component ? static_cast<IHostExecution*>(component->GetCallExecution()) : nullptr;
}

// The page a box runs on, as a nested call sees it.
class CBoxPage final : public INestedCallPage {
 public:
  // Keeps a plain reference and takes no count of its own: the page must outlive this object
  // unless a user holds it through AddRef, which counts on the page itself.
  explicit CBoxPage(CPage& page) : m_page(page) {}
  void AddRef() override { m_page.AddRef(); }
  void Release() override { (void)m_page.Release(); }
  const char16_t* GetContextName() override { return m_page.GetName(); }
  const char16_t* GetTitle() override { return m_page.Settings().m_sTitle.c_str(); }
  intptr_t GetContextValue() override { return 0; }
  void NestedCallBegins() override {}
  void NestedCallEnds(intptr_t) override {}

 private:
  CPage& m_page;
};

// A box call of one language call: the current page, the component's texts and the
// host's dialog service, which runs the built-in page.
class CBoxCallSite final : public IDialogCallSite, public IPageCallRunner {
 public:
  // The service is fetched only when there is an execution, so m_pService stays null otherwise,
  // and most of the answers below fall back on that null.
  explicit CBoxCallSite(const CLanguageCall& call)
      : m_call(call), m_pComponent(PageComponentOfCall(call)), m_pExecution(ExecutionOfCall(call)) {
    if (m_pExecution) m_pService = static_cast<IHostDialogService*>(m_pExecution->GetHostService(kHostServiceDialogs));
    call.GetCurrentFunctionName(m_sFunction);
    CPageEngine* engine = GetPageEngine();
    IEnginePage* current = engine ? engine->GetCurrentPage() : nullptr;
    // The adapter is made only when the current page's element really is a CPage; in other cases
    // m_oPage stays empty and GetCurrentPage answers null.
    if (auto* page = current ? dynamic_cast<CPage*>(current->GetPageElement()) : nullptr) m_oPage.emplace(*page);
  }

  // --- IDialogCallSite ---
  INestedCallPage* GetCurrentPage() override { return m_oPage ? &*m_oPage : nullptr; }
  CComponentObject* GetComponent() override { return m_pComponent; }
  const char16_t* GetComponentTitle() override { return m_pComponent ? m_pComponent->GetSharedText().GetText() : u""; }
  const char16_t* GetExecutionName() override { return m_pService ? m_pService->GetExecutionName() : nullptr; }
  bool IsProjectStyled() override { return m_pService && m_pService->IsProjectStyled() != 0; }
  const char16_t* GetOptionalLabel() override { return m_pService ? m_pService->GetOptionalLabel() : nullptr; }
  IHostJsonBuilder* CreateJsonObject(CValue& out) override {
    return m_pService ? m_pService->CreateJsonObject(&out) : nullptr;
  }
  // The pusher is kept for RunEntries, which passes it on to the service, so the runner must be
  // fetched here before entries are run; until then the pusher is null.
  IPageCallRunner& GetRunner(IPageParameterPusher& pusher) override {
    m_pPusher = &pusher;
    return *this;
  }

  // --- IPageCallRunner ---
  Callable CanCall(const char16_t* target) override {
    // A missing service answers the same as a page the host does not know, so the caller needs no
    // separate case for it.
    if (m_pService == nullptr) return Callable::kNotFound;
    switch (m_pService->CanCallPage(target)) {
      case kHostPageCallable: return Callable::kYes;
      case kHostPageNotCallable: return Callable::kExistsNotCallable;
      default: return Callable::kNotFound;
    }
  }
  // Uses the service without a test. CanCall answers kNotFound when there is none, so entries may
  // be run only after it has answered kYes.
  bool RunEntries(std::span<const CBuiltInPageEntry> entries, int32_t& status, int64_t& result,
                  bool& hasResult) override {
    // A flag of its own is needed because a result of 0 is a valid answer and could not be told
    // from no answer.
    int32_t answered = 0;
    const int32_t ran = m_pService->RunPageEntries(entries.data(), static_cast<int32_t>(entries.size()), m_pPusher,
                                                   &status, &result, &answered, &Error());
    hasResult = answered != 0;
    return ran != 0;
  }
  bool ReportsAsWarning() override {
    return m_pExecution && m_pExecution->AnswerQuestion(kQuestionLowerNestedRunError) != 0;
  }
  void TurnErrorIntoWarning() override { Error().SetSeverity(kSeverityError2); }
  // Falls back to an error object of the site's own, so the reference is valid even when the call
  // carries none; what is written there is lost with the site.
  CXError& Error() override {
    CXError* error = m_call.Error();
    return error ? *error : m_oLocalError;
  }
  const char16_t* FunctionName() override { return m_sFunction.GetText(); }

 private:
  const CLanguageCall& m_call;
  CPageComponent* m_pComponent;
  IHostExecution* m_pExecution;
  IHostDialogService* m_pService = nullptr;
  // GetCurrentPage hands out a pointer into this member, so that pointer is good only as long as
  // the call site lives.
  std::optional<CBoxPage> m_oPage;
  IPageParameterPusher* m_pPusher = nullptr;
  CRefString m_sFunction;
  CXError m_oLocalError;
};

// The bytes the runtime answers, as a text (UTF-8).
class CFormattedText final : public IHostBufferOut {
 public:
  // Replaces any earlier content and goes by the count, so the bytes need no terminating zero.
  void SetBytes(const void* bytes, size_t count) override {
    m_text.assign(static_cast<const char*>(bytes), count);
  }
  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
};

// The runtime's function 81 on the text and the parameters; false (the text kept) when
// it cannot run.
bool FormatWithRuntime(const CLanguageCall& call, IHostExecution& execution, CRefString& text,
                       const std::vector<CValue>& parameters) {
  CValue first;
  RequireRefOk(first.SetString(text));
  // The text goes first and the parameters follow in order; the count passed below includes the
  // text, so two parameters make three arguments.
  execution.PushArgument(first);
  for (const CValue& parameter : parameters) execution.PushArgument(parameter);
  CFormattedText result;
  CXError error;
  if (execution.CallRuntimeFunction(kRuntimeOwnFamily, kRuntimeFormatText, 0,
                                    static_cast<int32_t>(parameters.size()) + 1, &result, &error) == 0) {
    // The error moves to the component only when the runtime really set one; a failure with a
    // cleared error leaves the component's error object as it was.
    if (CPageComponent* component = PageComponentOfCall(call); component && !error.IsCleared()) {
      TakeError(*component, &error);
    }
    return false;
  }
  const std::u16string formatted = platform::Utf8ToUtf16(result.Text());
  text.AssignText(formatted.c_str());
  return true;
}

// Only the pair CR LF is replaced; a lone CR or LF stays. The search goes on just behind the
// inserted space, so "a", CR LF, CR LF, "b" becomes "a", two spaces, "b".
void ReplaceLineBreaksBySpaces(CRefString& label) {
  std::u16string text = label.GetText();
  for (size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", at + 1)) {
    text.replace(at, 2, u" ");
  }
  label.AssignText(text.c_str());
}

// The texts of an array's values, as button labels.
void AddButtonsOf(CDialogBoxDescription& description, const CValueArray& labels) {
  // A null entry still adds a button, with an empty label, so the buttons after it keep the
  // positions they have in the array.
  for (int32_t i = 0; i < labels.Count(); ++i) {
    CRefString label;
    if (const CValue* value = labels[i]) {
      CValue copy(*value);
      (void)CValue::ConvertToString(copy, label);
    }
    description.AddButton(label);
  }
}

// The index is 0-based and the count is that of the form's declared arguments, which keeps the
// read inside the argument array. With three arguments, index 2 is read and index 3 gives the
// fallback.
int32_t IntOr(void* const* arguments, int index, int32_t count, int32_t fallback) {
  return index < count ? list_args::Int(arguments, index) : fallback;
}

// 345 forms 2 to 5: (message, button list [, default [, cancel [, marker]]]).
int32_t ShowListBox(const CLanguageCall& call, void* const* arguments, int32_t count) {
  CDialogBoxDescription description;
  // A null or empty list adds no buttons here; CompleteDialogBox then puts in its own two.
  if (const auto* labels = *static_cast<const CValueArray* const*>(arguments[1])) AddButtonsOf(description, *labels);
  CRefString message(list_args::Text(arguments, 0));
  const char16_t* marker = count > 4 ? list_args::Text(arguments, 4) : kDialogMarkerDefault;
  CompleteDialogBox(description, message, IntOr(arguments, 2, count, 1), IntOr(arguments, 3, count, -1), marker,
                    nullptr);
  // Parameters would follow the declared arguments: from the sixth on.
  FormatDialogBox(call, description, 6);
  HandBackInteger(call, static_cast<int32_t>(RunDialogBox(call, description)));
  return 0;
}

// 345 form 1 and 346 form 1: a copy of the given description, shown as it stands.
int32_t ShowGivenDescription(const CLanguageCall& call, const CDialogBoxDescription* given,
                             IDialogCallback* callback, int32_t firstParameter) {
  // Works on a copy because formatting rewrites the texts in place; the program's own description
  // keeps its placeholders for the next call. A null description becomes an empty one.
  CDialogBoxDescription description = given ? given->CopyWithoutCallback() : CDialogBoxDescription();
  description.SetCallback(callback);
  FormatDialogBox(call, description, firstParameter);
  HandBackInteger(call, static_cast<int32_t>(RunDialogBox(call, description)));
  return 0;
}

// True means the error is set and 0 is already handed back, so the caller has only to return.
// IsValid is asked only of a procedure that is not null.
bool RefusedProcedure(const CLanguageCall& call, IDialogCallback* procedure, bool nullAllowed) {
  if (procedure == nullptr ? nullAllowed : procedure->IsValid() != 0) return false;
  call.SetError(errors::kErrInvalidObject);
  HandBackInteger(call, 0);
  return true;
}

}  // namespace

void CompleteDialogBox(CDialogBoxDescription& description, const CRefString& message, int32_t defaultButton,
                       int32_t cancelButton, const char16_t* marker, IDialogCallback* callback) {
  description.message = message;
  if (description.buttons.empty()) {
    description.AddButtonFromMessage(kMsgDialogFirstButton);
    description.AddButtonFromMessage(kMsgDialogSecondButton);
    // The given default and cancel positions were meant for a list that is not there, so they are
    // replaced: after the clamping below the first button is the default and the second the cancel
    // button.
    defaultButton = 1;
    cancelButton = -1;
  }
  const auto count = static_cast<int32_t>(description.buttons.size());
  // There is at least one button by now, so the range 1 to count is not empty. With three buttons
  // a default of 5 becomes index 2, and a default of 0 becomes index 0.
  description.defaultButton = std::min(std::max(defaultButton, 1), count) - 1;
  // A negative value selects the last button: with three buttons -1 becomes 3 and then index 2. A
  // 0 is not negative, so it is raised to 1 and selects the first.
  description.cancelButton = std::min(std::max(cancelButton < 0 ? count : cancelButton, 1), count) - 1;
  const std::u16string kind = marker ? marker : u"";
  if (kind == u"@1" || kind == u"@2" || kind == u"@3") {
    // The digit's character gives the type: "@2" becomes 2. The image is emptied so that one set
    // earlier does not remain beside the type.
    description.type = kind[1] - u'0';
    description.image.Empty();
  } else {
    // Any other marker is taken as the image, so a null or empty one gives the image type with an
    // empty image.
    description.type = kDialogTypeImage;
    description.image.AssignText(kind.c_str());
  }
  description.SetCallback(callback);
}

void FormatDialogBox(const CLanguageCall& call, CDialogBoxDescription& description, int32_t firstParameter) {
  std::vector<CValue> parameters;
  const int32_t carried = call.Context() ? static_cast<int32_t>(call.Context()->nArgumentCount) : 0;
  // Positions are 1-based and include the last: with firstParameter 6 and eight arguments carried,
  // 6, 7 and 8 are read. Without a context the count is 0 and nothing is read.
  for (int32_t position = firstParameter; position <= carried; ++position) {
    CValue value;
    // Stops at the first gap instead of skipping it, since later parameters would otherwise move
    // up into the wrong places.
    if (!call.GetArgument(position, value)) break;
    parameters.push_back(value);
  }
  IHostExecution* execution = ExecutionOfCall(call);
  // Without an execution the texts stay unformatted, and the labels also keep their line breaks.
  if (execution == nullptr) return;
  (void)FormatWithRuntime(call, *execution, description.message, parameters);
  for (CDialogButton& button : description.buttons) {
    (void)FormatWithRuntime(call, *execution, button.text, parameters);
    // Done even when the formatting failed, and after it, so that breaks brought in by a parameter
    // go too. The message keeps its own.
    ReplaceLineBreaksBySpaces(button.text);
  }
}

int64_t RunDialogBox(const CLanguageCall& call, CDialogBoxDescription& description) {
  // Each box gets its own call site, which lives until ShowDialogBox has returned; the page,
  // runner and error it lends must not be kept longer.
  CBoxCallSite site(call);
  return ShowDialogBox(site, description);
}

int32_t RunMessageBox(const CLanguageCall& call, const CRefString& text, int32_t type, int32_t defaultButton) {
  CBoxCallSite site(call);
  return ShowMessageBox(site, text.GetText(), type, defaultButton);
}

// 345 form 1: (description, parameters...).
int32_t ShowDescribedBox(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // The argument slot points at the stored pointer, hence the extra dereference. The description
  // is position 1, so parameters start at 2.
  return ShowGivenDescription(call, *static_cast<const CDialogBoxDescription* const*>(arguments[0]), nullptr, 2);
}
int32_t ShowListBox2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ShowListBox(call, arguments, 2);
}
int32_t ShowListBox3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ShowListBox(call, arguments, 3);
}
int32_t ShowListBox4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ShowListBox(call, arguments, 4);
}
int32_t ShowListBox5(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ShowListBox(call, arguments, 5);
}

// 346 form 1: (description, procedure, parameters...); a null procedure is allowed.
int32_t ShowDescribedBoxWithProcedure(const CLanguageCall& call, void* const* arguments, uint32_t) {
  auto* procedure = *static_cast<IDialogCallback* const*>(arguments[1]);
  // A null procedure passes and the box is shown without a callback; one that is no longer valid
  // ends the call before anything is shown.
  if (RefusedProcedure(call, procedure, true)) return 0;
  return ShowGivenDescription(call, *static_cast<const CDialogBoxDescription* const*>(arguments[0]), procedure, 3);
}

// 346 form 2: (message, procedure [, button list [, default [, cancel [, marker]]]],
// parameters...). The further arguments are read by position: the button list only
// when the third argument is an array.
int32_t ShowQuestionBox(const CLanguageCall& call, void* const* arguments, uint32_t) {
  auto* procedure = *static_cast<IDialogCallback* const*>(arguments[1]);
  if (RefusedProcedure(call, procedure, false)) return 0;
  CDialogBoxDescription description;
  const CRefString message(list_args::Text(arguments, 0));
  const CValueArray* labels = nullptr;
  IVMCallHost* host = call.Host();
  const int32_t carried = call.Context() ? static_cast<int32_t>(call.Context()->nArgumentCount) : 0;
  // Decides between the two layouts. Without an array in third place, that argument already counts
  // as the first parameter: (message, procedure, 5) formats the texts with 5.
  if (carried >= 3 && host && host->GetArgumentArray(call.Context()->pCallHandle, 3, labels) != 0 && labels) {
    if (labels->Count() == 0) {
      // Buttons added before completion let CompleteDialogBox keep the given default and cancel
      // positions, which its own fallback for an empty list would overwrite.
      description.AddDefaultButtons();
    } else {
      AddButtonsOf(description, *labels);
    }
    auto integerAt = [&](int32_t position, int32_t fallback) {
      CValue value;
      int32_t read = fallback;
      // A nonzero answer of GetInt means the value is no integer; the fallback is then set again
      // in case the failed read changed the variable.
      if (position <= carried && call.GetArgument(position, value) && value.GetInt(read) != 0) read = fallback;
      return read;
    };
    const int32_t defaultButton = integerAt(4, 1);
    const int32_t cancelButton = integerAt(5, -1);
    CRefString marker(kDialogMarkerQuestion);
    CValue markerValue;
    if (carried >= 6 && call.GetArgument(6, markerValue)) (void)CValue::ConvertToString(markerValue, marker);
    CompleteDialogBox(description, message, defaultButton, cancelButton, marker.GetText(), procedure);
    // Six positions are taken in this layout, even when some were left out: a call that carries
    // only four arguments has no parameters.
    FormatDialogBox(call, description, 7);
  } else {
    description.AddDefaultButtons();
    CompleteDialogBox(description, message, 1, -1, kDialogMarkerQuestion, procedure);
    // Only the message and the procedure come before the parameters here.
    FormatDialogBox(call, description, 3);
  }
  HandBackInteger(call, static_cast<int32_t>(RunDialogBox(call, description)));
  return 0;
}

}  // namespace qz
