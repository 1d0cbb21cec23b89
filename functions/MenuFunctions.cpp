/*
 * Adds options, separators and link options to menus while the page runs, deletes added ones and
 * ties popups to options. Every addition goes through InsertMenuOption, which asks GetMenuTarget
 * for the menu option that receives it; an ordinary option may be replaced by a menu option on the
 * way. The stubs at the end unpack the arguments, choose the option type and finish the new option
 * with a procedure, a link or the separator bit. Positions handed back count from 1, and -1 means
 * that nothing was added. Elements are borrowed from the tree except where a reference is taken
 * explicitly.
 */
#include "functions/MenuFunctions.h"

#include "controls/framework/control/PageEngineLink.h"
#include "controls/framework/items/OptionElement.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/menu/MenuControl.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "functions/ListCallSupport.h"

namespace qz {

namespace menu_functions_detail {

// Link kind of an option that leads to an address.
constexpr int32_t kLinkOptionKind = 5;

// The name comes from the type's registry entry, so the error names the kind of element that was
// expected, not the one received.
int32_t NameMessageOf(int32_t type) { return GetControlTypeDef(type).m_nNameMessage; }

// The manager of the page the option is on is told (the option is still in the tree).
void TellTreeChanged(CElement* element, CElement* parent) {
  if (IPageEngineLink* link = PageEngineLinkOf(*element)) (void)link->ElementTreeChanged(element, parent);
}

// The current function's name and the option's, the inserts of 310140, 310141, 310181
// and 310183.
void SetOptionError(const CLanguageCall& call, int32_t id, CElement* option) {
  // The function's name may be null, and an empty text then takes its place as the first insert.
  CRefString function;
  call.GetCurrentFunctionName(function);
  call.SetError(id, function.GetText() ? function.GetText() : u"", option->GetName());
}

// The menu option that receives the new options; null after the error.
CMenuOption* GetMenuTarget(const CLanguageCall& call, CElement* designation) {
  // A null designation and an element that is not an option end in the same error. An option that
  // already is a menu option is returned as it is, with no change to the tree.
  auto* option = designation ? dynamic_cast<COptionElement*>(designation) : nullptr;
  if (!option) {
    call.RaiseElementError(designation, NameMessageOf(kTypeMenuOption));
    return nullptr;
  }
  if (CMenuOption* menuOption = option->AsMenuOption()) return menuOption;
  if (option->GetTypeCode() != kTypeOption) {
    SetOptionError(call, errors::kErrCannotAddBelowOption, option);
    return nullptr;
  }
  CMenuOption* owner = option->GetOwner() ? option->GetOwner()->AsMenuOption() : nullptr;
  // Only an option that carries kBitPre707 and sits directly in a menu option can be turned into a
  // menu option. Otherwise the clone state picks the error, so that an option of state 1 gets its
  // own message.
  if (!(option->GetOptionBits() & COptionElement::kBitPre707) || !owner) {
    SetOptionError(call,
                   option->GetCloneState() == 1 ? errors::kErrCannotAddBelowAddedOption
                                                : errors::kErrOptionWithoutSubMenu,
                   option);
    return nullptr;
  }
  // The option becomes a menu option that keeps its state.
  TellTreeChanged(option, owner);
  auto* target = new CMenuOption(owner, 1);
  try {
    owner->ReplaceSubOption(option, target);
  } catch (...) {
    target->Release();
    throw;
  }
  // The creating reference is given up, so target is valid only if the owner kept it. The lookup
  // settles that: it merely compares the pointer, and null goes back when the owner does not list
  // it.
  target->Release();
  return owner->IndexOfSubOption(target) >= 0 ? target : nullptr;
}

}  // namespace menu_functions_detail

using namespace menu_functions_detail;

// Creates the option at the end of the target's options and returns its position. made is null on
// every failure and otherwise a borrowed pointer, so a caller can finish the option without
// searching for it.
int32_t InsertMenuOption(const CLanguageCall& call, CElement* designation, const char16_t* name,
                         const char16_t* caption, int32_t type, bool withoutName, COptionElement*& made) {
  made = nullptr;
  CMenuOption* target = GetMenuTarget(call, designation);
  if (!target) return -1;
  // Names must be unique within the target, and a null name counts as empty text. By now
  // GetMenuTarget may have turned an ordinary option into a menu option, and refusing the name
  // does not undo that. Options without a name skip the test, so one menu can hold several
  // separators.
  if (!withoutName && target->FindElement(name ? name : u"", nullptr, 14)) {
    call.SetError(errors::kErrOptionNameTaken, name ? name : u"", target->GetName());
    return -1;
  }
  COptionElement* option = target->CreateSubOption(withoutName ? nullptr : (name ? name : u""), kMenuOptionAppend, type);
  // No error is set for a failed creation; the caller sees only -1.
  if (!option) return -1;
  option->SetCaptionText(caption ? caption : u"");
  option->ResetLinkedObject();
  option->SetOptionBit(COptionElement::kBitAddedByCode, true);
  option->SetVisible(true, true);
  // Only a named option is registered with the page, since one without a name could not be found
  // by it.
  if (!withoutName) option->RegisterSubElement(2, target->GetPage());
  made = option;
  // The index counts from 0 and the position from 1, so the first option gives 1 and the third
  // gives 3.
  return target->IndexOfSubOption(option) + 1;
}

// Inserts a named option and attaches the procedure, if there is one. A null parameter means the
// procedure is attached without one; the position is the same either way.
int32_t AddMenuOption(const CLanguageCall& call, CElement* designation, const char16_t* name,
                      const char16_t* caption, int32_t type, IHostProcedure* procedure, const CValue* parameter) {
  COptionElement* made = nullptr;
  const int32_t position = InsertMenuOption(call, designation, name, caption, type, false, made);
  if (made && procedure) made->AttachProcedure(procedure, parameter);
  return position;
}

void DeleteMenuOption(const CLanguageCall& call, CElement* element) {
  auto* option = element ? dynamic_cast<COptionElement*>(element) : nullptr;
  if (!option) {
    call.RaiseElementError(element, NameMessageOf(kTypeOption));
    return;
  }
  // Only an option with clone state 1 can be deleted here; any other is left untouched after the
  // error.
  if (option->GetCloneState() != 1) {
    call.SetError(errors::kErrOptionNotAdded);
    return;
  }
  // The option must stay alive through Detach, because its owner and its index are still read
  // afterwards. The index is looked up only at the removal, so that it reflects the owner's list
  // at that moment.
  CElementRef held(option);
  option->AddRef();
  option->Detach(option->GetHostObject());
  if (CMenuOption* owner = option->GetOwner() ? option->GetOwner()->AsMenuOption() : nullptr) {
    owner->RemoveSubOption(option, owner->IndexOfSubOption(option));
  }
}

void AttachPopupToOption(const CLanguageCall& call, CElement* element, CElement* popup, int32_t flag) {
  // The type code must be exactly that of an ordinary option, so a menu option is refused here
  // although it is also a COptionElement.
  auto* option = element && element->GetTypeCode() == kTypeOption ? dynamic_cast<COptionElement*>(element) : nullptr;
  if (!option) {
    call.RaiseElementError(element, NameMessageOf(kTypeOption));
    return;
  }
  // The popup is checked after the option, so when both are wrong the error is about the option.
  if (!popup || popup->GetTypeCode() != kTypePopup) {
    call.RaiseElementError(popup, NameMessageOf(kTypePopup));
    return;
  }
  CMenuOption* owner = option->GetOwner() ? option->GetOwner()->AsMenuOption() : nullptr;
  // An option that does not sit in a menu option is left alone without an error.
  if (!owner) return;
  if (owner->GetOwner() && owner->GetOwner()->AsMenuOption()) {
    SetOptionError(call, errors::kErrOptionTooDeepForPopup, option);
  }
  // As with the replacement in GetMenuTarget, the page is told first, while the option is still in
  // its place. The conversion then works from the popup's name, not from the popup element.
  TellTreeChanged(option, owner);
  (void)owner->ConvertToPopupOption(option, popup->GetName(), flag);
}

// --- Stubs ---

namespace {

using list_args::FacadeElement;
using list_args::Text;

IHostProcedure* MenuProcedureArgument(void* const* arguments, int index) {
  return *static_cast<IHostProcedure* const*>(arguments[index]);
}

// The position travels through the call's result, and the 0 returned is the stub's own return
// value. A failed insertion is handed back as -1 in the same way.
int32_t HandBackMenuPosition(const CLanguageCall& call, int32_t position) {
  HandBackInteger(call, position);
  return 0;
}

}  // namespace

// The three stubs from here make a menu option, which can receive options itself; the two
// AddProcedureOption stubs make an ordinary one. Null stands for a missing procedure or parameter.
int32_t AddMenuOptionPlain(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return HandBackMenuPosition(call, AddMenuOption(call, FacadeElement(arguments, 0), Text(arguments, 1), Text(arguments, 2),
                                   kTypeMenuOption, nullptr, nullptr));
}
int32_t AddMenuOptionWithProcedure(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return HandBackMenuPosition(call, AddMenuOption(call, FacadeElement(arguments, 0), Text(arguments, 1), Text(arguments, 2),
                                   kTypeMenuOption, MenuProcedureArgument(arguments, 3), nullptr));
}
int32_t AddMenuOptionWithParameter(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // The parameter is passed as the address of the call's own argument, so it is only borrowed for
  // the duration of this call.
  return HandBackMenuPosition(call, AddMenuOption(call, FacadeElement(arguments, 0), Text(arguments, 1), Text(arguments, 2),
                                   kTypeMenuOption, MenuProcedureArgument(arguments, 3), &list_args::Value(arguments, 4)));
}
int32_t AddProcedureOption(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return HandBackMenuPosition(call, AddMenuOption(call, FacadeElement(arguments, 0), Text(arguments, 1), Text(arguments, 2),
                                   kTypeOption, MenuProcedureArgument(arguments, 3), nullptr));
}
int32_t AddProcedureOptionWithParameter(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return HandBackMenuPosition(call, AddMenuOption(call, FacadeElement(arguments, 0), Text(arguments, 1), Text(arguments, 2),
                                   kTypeOption, MenuProcedureArgument(arguments, 3), &list_args::Value(arguments, 4)));
}
// A separator is an ordinary option with no name and an empty caption, told apart by kBitOlder.
// The bit can be set only after the insertion, once the option exists.
int32_t AddMenuSeparator(const CLanguageCall& call, void* const* arguments, uint32_t) {
  COptionElement* made = nullptr;
  const int32_t position = InsertMenuOption(call, FacadeElement(arguments, 0), nullptr, nullptr, kTypeOption, true, made);
  if (position != -1 && made) made->SetOptionBit(COptionElement::kBitOlder, true);
  return HandBackMenuPosition(call, position);
}
int32_t DeleteMenuOptionStub(const CLanguageCall& call, void* const* arguments, uint32_t) {
  DeleteMenuOption(call, FacadeElement(arguments, 0));
  return 0;
}
int32_t AddLinkOption(const CLanguageCall& call, void* const* arguments, uint32_t) {
  COptionElement* made = nullptr;
  const int32_t position =
      InsertMenuOption(call, FacadeElement(arguments, 0), Text(arguments, 1), Text(arguments, 2), kTypeOption, false, made);
  if (position != -1 && made) {
    // The option is already in the menu when its link is filled in. The fourth argument, the
    // address, is kept in m_sImageName, and the kind tells how that text is to be read.
    made->Link().m_nKind = kLinkOptionKind;
    RequireRefOk(made->Link().m_sImageName.SetText(Text(arguments, 3)));
  }
  return HandBackMenuPosition(call, position);
}
int32_t AttachPopupWithFlag(const CLanguageCall& call, void* const* arguments, uint32_t) {
  AttachPopupToOption(call, FacadeElement(arguments, 0), list_args::Element(arguments, 1), list_args::Int(arguments, 2));
  return 0;
}
// Same as the form with a flag, with 0 passed in its place.
int32_t AttachPopup(const CLanguageCall& call, void* const* arguments, uint32_t) {
  AttachPopupToOption(call, FacadeElement(arguments, 0), list_args::Element(arguments, 1), 0);
  return 0;
}

}  // namespace qz
