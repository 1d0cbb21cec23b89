/*
 * Prepares message and dialog boxes and interprets what running their pages gives back. Fixed
 * tables decide the message-box kind, the page entries to try and the kind of a dialog's input. A
 * dialog description gathers texts and buttons and shares ownership of its callback by reference
 * counting; WriteDialogJson then turns it into the members the page reads. RunBuiltInPageCall
 * first asks whether the target can be called, then runs the entries and accepts a result only if
 * every sign of success agrees.
 */
#include "foundation/errors/ErrorTable.h"
#include "engine/dialogs/DialogBoxes.h"

#include <algorithm>
#include <climits>
#include <string>

#include "foundation/errors/MessageTexts.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

// Message-box types and the kinds each keeps; other kinds become the default.
struct CMessageBoxTypeDef {
  int32_t lowestType;  // the row holds types from here up to the next row's lowest
  int32_t keptKinds[3];  // 0 ends the list
  int32_t defaultKind;
};

constexpr int32_t kLowestInt = INT32_MIN;
// Rows must stay in ascending order of lowestType, because the lookup takes the last row that the
// type reaches. The first starts at INT32_MIN so that every type finds a row.
const CMessageBoxTypeDef kMessageBoxTypes[] = {
    {kLowestInt, {0}, 1},  // 1 or below
    {2, {6, 7, 0}, 6},
    {3, {2, 6, 7}, 6},
    {4, {0}, 1},
    {5, {1, 2, 0}, 2},  // 5 or above
};

// The order matters: the unstyled case skips the first two entries by position, so a page added or
// moved here also changes what MessageBoxEntries returns.
constexpr CBuiltInPageEntry kStyledMessageBoxEntries[] = {
    {u"KelpraMessageBoxAmbiance", false, false},
    {u"KelpraMessageBoxSkin", false, false},
    {u"KelpraMessageBox", false, true},
    {u"KelpraMessageBox", true, true},
};
constexpr CBuiltInPageEntry kDialogBoxEntries[] = {
    {u"KELPRADialogBox", false, true},
    {u"KELPRADialogBox", true, true},
};

// Input kinds by the low 8 bits of the type code: single codes first, then ranges.
struct CDialogInputKindDef {
  uint32_t firstCode;
  uint32_t lastCode;
  int32_t kind;
};
// The first match wins, so the single code 10 must stand before the range 2 to 15 that contains
// it; otherwise it would give 1 instead of 4.
constexpr CDialogInputKindDef kDialogInputKinds[] = {
    {1, 1, 5},     {10, 10, 4},   {24, 24, 2},   {26, 26, 2},  {128, 128, 2},
    {25, 25, 3},   {129, 129, 3}, {2, 15, 1},
};

std::u16string WithoutAmpersands(const char16_t* text) {
  std::u16string out(text);
  out.erase(std::remove(out.begin(), out.end(), u'&'), out.end());
  return out;
}

}  // namespace

CDialogBoxDescription::CDialogBoxDescription(const CDialogBoxDescription& other)
    : title(other.title),
      message(other.message),
      image(other.image),
      type(other.type),
      defaultButton(other.defaultButton),
      cancelButton(other.cancelButton),
      buttons(other.buttons),
      inputKind(other.inputKind),
      input(other.input) {
  // The callback is left out of the initialiser list and so starts as null; SetCallback then takes
  // this copy's own reference. Copying the pointer directly would make two descriptions release
  // one reference.
  SetCallback(other.callback);
}

CDialogBoxDescription& CDialogBoxDescription::operator=(const CDialogBoxDescription& other) {
  if (this == &other) return *this;
  title = other.title;
  message = other.message;
  image = other.image;
  type = other.type;
  defaultButton = other.defaultButton;
  cancelButton = other.cancelButton;
  buttons = other.buttons;
  inputKind = other.inputKind;
  input = other.input;
  SetCallback(other.callback);
  return *this;
}

CDialogBoxDescription::~CDialogBoxDescription() { SetCallback(nullptr); }

CDialogBoxDescription CDialogBoxDescription::CopyWithoutCallback() const {
  CDialogBoxDescription copy(*this);
  copy.SetCallback(nullptr);
  return copy;
}

// The new procedure is referenced and stored before the old one is released, so the member never
// points to a released object, even if that release leads back here. Setting the same procedure
// again changes no count, and null just drops the reference.
void CDialogBoxDescription::SetCallback(IDialogCallback* procedure) {
  if (procedure == callback) return;
  if (procedure) procedure->AddRef();
  IDialogCallback* previous = callback;
  callback = procedure;
  if (previous) previous->Release();
}

void CDialogBoxDescription::AddButton(const CRefString& label) {
  CDialogButton button;
  button.text = label;
  // Taken before the button is appended, so the first one gets 0 + 1 = 1.
  button.number = static_cast<int32_t>(buttons.size()) + 1;
  buttons.push_back(std::move(button));
}

void CDialogBoxDescription::AddButtonFromMessage(int32_t messageNumber) {
  CRefString label;
  (void)GetMessageText(gModuleErrorSource, messageNumber, label);
  AddButton(label);
}

void CDialogBoxDescription::AddDefaultButtons() {
  AddButtonFromMessage(kMsgDialogFirstButton);
  AddButtonFromMessage(kMsgDialogSecondButton);
  // Replaces the number just given by position, so the second button answers 0. The first answers
  // 1 only if the description had no buttons before.
  buttons.back().number = 0;
}

int32_t NormaliseMessageBoxKind(int32_t type, int32_t kind) {
  const CMessageBoxTypeDef* row = &kMessageBoxTypes[0];
  for (const CMessageBoxTypeDef& def : kMessageBoxTypes) {
    if (type >= def.lowestType) row = &def;
  }
  for (const int32_t kept : row->keptKinds) {
    // The zero test keeps a kind of 0 from matching the end marker. For type 3, kind 7 is kept,
    // while kind 1 isn't listed and becomes 6.
    if (kept != 0 && kept == kind) return kind;
  }
  return row->defaultKind;
}

int32_t MessageBoxButton(int64_t answer) { return answer >= 1 && answer <= 7 ? int32_t(answer) : 0; }

std::span<const CBuiltInPageEntry> MessageBoxEntries(bool projectStyled) {
  const std::span<const CBuiltInPageEntry> all(kStyledMessageBoxEntries);
  return projectStyled ? all : all.subspan(2);
}

std::span<const CBuiltInPageEntry> DialogBoxEntries() { return kDialogBoxEntries; }

int32_t DialogInputKind(uint32_t typeCode) {
  // Higher bits are ignored: 0x10A is reduced to 10 and gives kind 4.
  const uint32_t code = typeCode & 0xFF;
  for (const CDialogInputKindDef& def : kDialogInputKinds) {
    if (code >= def.firstCode && code <= def.lastCode) return def.kind;
  }
  return 0;
}

bool WriteDialogJson(const CDialogBoxDescription& description, const char16_t* optionalLabel, IHostJsonBuilder& json,
                     IHostJsonBuilder** valeur) {
  // Cleared first, so the caller finds null when there is no input or its value can't be read.
  if (valeur != nullptr) *valeur = nullptr;
  json.SetText(u"titre", description.title.GetText());
  json.SetText(u"message", description.message.GetText());
  // Widened before adding 1, so the largest 32-bit index can't overflow.
  json.SetInteger(u"boutonParDefaut", int64_t(description.defaultButton) + 1);
  json.SetInteger(u"boutonAnnulation", int64_t(description.cancelButton) + 1);
  json.SetInteger(u"type", description.type);
  json.SetText(u"image", description.image.GetText());
  IHostJsonBuilder* buttons = json.AddArray(u"tabBouton");
  for (const CDialogButton& button : description.buttons) {
    IHostJsonBuilder* entry = buttons->AddObject(nullptr);
    entry->SetText(u"lib", WithoutAmpersands(button.text.GetText()).c_str());
    entry->SetInteger(u"val", button.number);
  }
  if (description.input == nullptr) return true;
  IHostJsonBuilder* input = json.AddObject(u"saisie");
  const int32_t kind = DialogInputKind(description.input->GetTypeCode());
  input->SetInteger(u"type", kind);
  if (kind == kDialogInputWithOptionalLabel) input->SetText(u"libelleOptionnel", optionalLabel ? optionalLabel : u"");
  if (valeur != nullptr) {
    CValue value;
    // On this failure the members written so far stay in the JSON, so the caller should not use
    // it.
    if (!description.input->ReadValue(value)) return false;
    *valeur = input->SetValue(u"valeur", value);
  }
  return true;
}

int64_t RunBuiltInPageCall(IPageCallRunner& runner, std::span<const CBuiltInPageEntry> entries,
                           const char16_t* target, const char16_t* callName, bool& answered) {
  answered = false;
  switch (runner.CanCall(target)) {
    case IPageCallRunner::Callable::kYes:
      break;
    case IPageCallRunner::Callable::kExistsNotCallable:
      runner.Error().SetError(errors::kErrPageNotCallable, runner.FunctionName(), callName);
      return 0;
    case IPageCallRunner::Callable::kNotFound:
      runner.Error().SetError(errors::kErrFunctionNotFound, runner.FunctionName());
      return 0;
  }
  // Starts at a value other than 0, so a run that never sets the status is not taken for a
  // success.
  int32_t status = 7;
  int64_t result = 0;
  bool hasResult = false;
  const bool ran = runner.RunEntries(entries, status, result, hasResult);
  // Only changes how the error is reported: the status is still 2 or 4, so the test below fails
  // and the answer is 0.
  if ((status == 2 || status == 4) && runner.ReportsAsWarning()) runner.TurnErrorIntoWarning();
  if (ran && status == 0 && runner.Error().IsCleared() && hasResult) {
    // Set only here, which lets the caller tell a page that answered 0 from a call that gave no
    // answer.
    answered = true;
    return result;
  }
  return 0;
}

}  // namespace qz
