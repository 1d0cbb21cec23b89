#include "functions/EditFunctions.h"

#include <string>

#include "controls/basic/edit/EditControl.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/lists/list/ListControl.h"
#include "engine/page/Page.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/host/HostTokenValue.h"
#include "foundation/host/PlanningModel.h"
#include "foundation/values/Value.h"
#include "functions/CallContext.h"
#include "functions/ListCallSupport.h"

namespace qz {
namespace {

// The property of the text shown (the drop-down list goes with it).
constexpr int32_t kShownTextProperty = 63;
// Filter operators option 0 accepts (besides 0).
constexpr int32_t kFirstAssistFilterOperator = 31978;
constexpr int32_t kLastAssistFilterOperator = 31989;
constexpr int32_t kOptionCount = 5;

// The control as an edit control; another kind is the element error naming the kind.
CEditControl* EditOf(const CLanguageCall& call, CElement* element) {
  auto* edit = element && element->GetTypeCode() == kTypeEdit ? dynamic_cast<CEditControl*>(element) : nullptr;
  if (!edit) call.RaiseElementError(element, kMsgEditControl);
  return edit;
}

// The strict form: a field whose assisted input is on takes its drop-down entries and
// their filtering from its data file, so the language does not change them (310191
// with the function's and the field's names).
CEditControl* EditOfStrict(const CLanguageCall& call, CElement* element) {
  CEditControl* edit = EditOf(call, element);
  if (edit && (edit->GetOptions() & kEditAssistedInput) != 0) {
    CRefString function;
    call.GetCurrentFunctionName(function);
    call.SetError(errors::kErrControlBeingEdited, function.IsEmpty() ? u"" : function.GetText(), NameOf(edit));
    return nullptr;
  }
  return edit;
}

// The token list of a field in token input; 310239 naming the control otherwise.
CEditTokenList* TokensOf(const CLanguageCall& call, CElement* element) {
  auto* edit = element && element->GetTypeCode() == kTypeEdit ? dynamic_cast<CEditControl*>(element) : nullptr;
  if (!edit || (edit->GetOptions() & kEditTokenInput) == 0) {
    call.SetError(errors::kErrTokenInputOff, element ? NameOf(element) : u"");
    return nullptr;
  }
  return &edit->Tokens();
}

// The list's own check: a value already there is refused (310238) unless the field
// takes duplicates.
bool AcceptsToken(const CLanguageCall& call, CElement* element, const CEditTokenList& tokens, const char16_t* value) {
  auto* edit = static_cast<CEditControl*>(element);
  if ((edit->GetOptions() & kEditDuplicateTokens) == 0 && tokens.HoldsText(value)) {
    call.SetError(errors::kErrTextAlreadyPresent, value);
    return false;
  }
  return true;
}

// Adds the token at the 0-based index: its 1-based position, or 0 when refused.
int32_t AddToken(const CLanguageCall& call, CElement* element, int32_t index, const char16_t* value,
                 const char16_t* label) {
  CEditTokenList* tokens = TokensOf(call, element);
  if (!tokens || !AcceptsToken(call, element, *tokens, value)) return 0;
  const int32_t at = index < 0 ? 0 : index > tokens->Count() ? tokens->Count() : index;
  CEditToken& token = tokens->InsertAt(at);
  RequireRefOk(token.oValue.SetText(value));
  token.sCaption = label ? label : u"";
  (void)MarkPropertyModified(element, -1);
  return at + 1;
}

// A position from 1 to count + 1 (-1 and 0 the front, beyond the end the end) as a
// 0-based index; below that 310015 (position, name, count + 1) and -1.
int32_t ClampTokenPosition(const CLanguageCall& call, CElement* element, const CEditTokenList& tokens,
                           int32_t position) {
  const int64_t index = int64_t{position} - 1;
  if (index < -1) {
    call.SetError(errors::kErrIndexOutOfRange, position, NameOf(element), tokens.Count() + 1);
    return -1;
  }
  if (index == -1) return 0;
  return index > tokens.Count() ? tokens.Count() : static_cast<int32_t>(index);
}

// A token the program hands over (the language's token structure), added at the 0-based
// index: its value text must pass the list's check, and a token with neither a value
// nor a caption is refused (310242); the main model makes the language's tokens, so
// without it nothing is added. Its 1-based position, or 0.
int32_t AddTokenObject(const CLanguageCall& call, CElement* element, CEditTokenList& tokens, int32_t index,
                       IHostTokenValue* object) {
  if (object == nullptr) return 0;
  const char16_t* value = object->GetValueText() ? object->GetValueText() : u"";
  const char16_t* caption = object->GetCaption() ? object->GetCaption() : u"";
  if (!AcceptsToken(call, element, tokens, value)) return 0;
  if (*value == u'\0' && *caption == u'\0') {
    call.SetError(errors::kErrOperationIgnored);
    return 0;
  }
  IHostModelService* model = GetMainModel(nullptr);
  if (model == nullptr) return 0;
  model->Release();
  const int32_t at = index < 0 ? 0 : index > tokens.Count() ? tokens.Count() : index;
  CEditToken& token = tokens.InsertAt(at);
  RequireRefOk(token.oValue.SetText(value));
  token.sCaption = caption;
  token.sHtmlCaption = object->GetHtmlCaption() ? object->GetHtmlCaption() : u"";
  token.sTooltip = object->GetTooltip() ? object->GetTooltip() : u"";
  (void)MarkPropertyModified(element, -1);
  return at + 1;
}

}  // namespace

// Function 292: a new entry of the drop-down list; its index, -1 without an edit control.
int32_t AddDropDownEntry(const CLanguageCall& call, void* const* arguments, uint32_t) {
  int32_t index = -1;
  if (CEditControl* edit = EditOfStrict(call, list_args::Element(arguments, 0))) {
    (void)MarkPropertyModified(edit, kShownTextProperty);
    if (CListControl* list = edit->GetDropDownList()) {
      index = static_cast<int32_t>(list->AppendItem(list_args::Text(arguments, 1), 0));
    }
  }
  HandBackInteger(call, index);
  return 0;
}

// Function 293: the drop-down list, when there is one, emptied.
int32_t ClearDropDownEntries(const CLanguageCall& call, void* const* arguments, uint32_t) {
  if (CEditControl* edit = EditOfStrict(call, list_args::Element(arguments, 0))) {
    (void)MarkPropertyModified(edit, kShownTextProperty);
    if (CListControl* list = edit->PeekDropDownList()) list->ClearRows();
  }
  return 0;
}

// Function 294: option 0 the filter operator (0 or 31978 to 31989), 1 and 4 a switch
// (0 or 1), 2 and 3 a count (0 or more). The filter operator and the case rule (0 and
// 4) are the strict ones.
int32_t SetEditAssistOption(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CElement* element = list_args::Element(arguments, 0);
  const int32_t option = list_args::Int(arguments, 1);
  CEditControl* edit = option == 0 || option == 4 ? EditOfStrict(call, element) : EditOf(call, element);
  if (!edit) return 0;
  CValue given(list_args::Value(arguments, 2));
  int32_t value = 0;
  if (given.GetInt(value) != 0) {
    const char16_t* text = given.GetTextPtr();
    call.SetError(errors::kErrParameterNotInteger, 3, text ? text : u"");
    return 0;
  }
  bool accepted = false;
  switch (option) {
    case 0: accepted = value == 0 || (value >= kFirstAssistFilterOperator && value <= kLastAssistFilterOperator); break;
    case 1:
    case 4: accepted = value == 0 || value == 1; break;
    case 2:
    case 3: accepted = value >= 0; break;
    default: call.SetError(errors::kErrBadParameterValue, option); return 0;
  }
  if (!accepted) {
    const char16_t* text = given.GetTextPtr();
    call.SetError(errors::kErrParameterNotInteger, 3, text ? text : u"");
    return 0;
  }
  static_assert(kOptionCount == 5);
  edit->SetAssistedInputWord(option, value);
  (void)MarkPropertyModified(edit, -1);
  return 0;
}

int32_t AppendToken2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CElement* element = list_args::Element(arguments, 0);
  CEditTokenList* tokens = TokensOf(call, element);
  HandBackInteger(call, tokens ? AddToken(call, element, tokens->Count(), list_args::Text(arguments, 1), u"") : 0);
  return 0;
}

int32_t AppendToken3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CElement* element = list_args::Element(arguments, 0);
  CEditTokenList* tokens = TokensOf(call, element);
  HandBackInteger(call, tokens ? AddToken(call, element, tokens->Count(), list_args::Text(arguments, 1),
                                          list_args::Text(arguments, 2))
                               : 0);
  return 0;
}

// Function 352 form 3: a token object at the end.
int32_t AppendTokenObject(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CElement* element = list_args::Element(arguments, 0);
  CEditTokenList* tokens = TokensOf(call, element);
  auto* object = *static_cast<IHostTokenValue* const*>(arguments[1]);
  HandBackInteger(call, tokens ? AddTokenObject(call, element, *tokens, tokens->Count(), object) : 0);
  return 0;
}

// Function 353 form 3: a token object at a position (as the value forms take it).
int32_t InsertTokenObject(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CElement* element = list_args::Element(arguments, 0);
  int32_t answer = 0;
  if (CEditTokenList* tokens = TokensOf(call, element)) {
    const int32_t index = ClampTokenPosition(call, element, *tokens, list_args::Int(arguments, 1));
    auto* object = *static_cast<IHostTokenValue* const*>(arguments[2]);
    if (index >= 0) answer = AddTokenObject(call, element, *tokens, index, object);
  }
  HandBackInteger(call, answer);
  return 0;
}

namespace {

int32_t InsertToken(const CLanguageCall& call, void* const* arguments, const char16_t* label) {
  CElement* element = list_args::Element(arguments, 0);
  int32_t answer = 0;
  if (CEditTokenList* tokens = TokensOf(call, element)) {
    const int32_t index = ClampTokenPosition(call, element, *tokens, list_args::Int(arguments, 1));
    if (index >= 0) answer = AddToken(call, element, index, list_args::Text(arguments, 2), label);
  }
  HandBackInteger(call, answer);
  return 0;
}

}  // namespace

int32_t InsertToken3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return InsertToken(call, arguments, u"");
}
int32_t InsertToken4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return InsertToken(call, arguments, list_args::Text(arguments, 3));
}

int32_t CountTokens(const CLanguageCall& call, void* const* arguments, uint32_t) {
  const CEditTokenList* tokens = TokensOf(call, list_args::Element(arguments, 0));
  HandBackInteger(call, tokens ? tokens->Count() : 0);
  return 0;
}

int32_t RemoveTokenByValue(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CElement* element = list_args::Element(arguments, 0);
  bool removed = false;
  if (CEditTokenList* tokens = TokensOf(call, element)) {
    const std::u16string value = list_args::Text(arguments, 1);
    for (int32_t i = 0; i < tokens->Count() && !removed; ++i) {
      if (CEditTokenList::TextOf(tokens->At(i)) == value) removed = tokens->Remove(i);
    }
    if (removed) {
      (void)MarkPropertyModified(element, -1);
    } else {
      call.SetError(errors::kErrTokenRefused, value.c_str(), NameOf(element));
    }
  }
  HandBackBoolean(call, removed);
  return 0;
}

int32_t RemoveTokenAt(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CElement* element = list_args::Element(arguments, 0);
  bool removed = false;
  if (CEditTokenList* tokens = TokensOf(call, element)) {
    const int32_t position = list_args::Int(arguments, 1);
    removed = position > 0 && tokens->Remove(position - 1);
    if (removed) {
      (void)MarkPropertyModified(element, -1);
    } else {
      call.SetError(errors::kErrBadTokenIndex, position);
    }
  }
  HandBackBoolean(call, removed);
  return 0;
}

int32_t RemoveAllTokens(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CElement* element = list_args::Element(arguments, 0);
  if (CEditTokenList* tokens = TokensOf(call, element)) {
    tokens->Clear();
    (void)MarkPropertyModified(element, -1);
  }
  return 0;
}

}  // namespace qz
