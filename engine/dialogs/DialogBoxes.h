#pragma once
// Message and dialog boxes in the browser. The language functions show them by
// running a built-in page ("KelpraMessageBox", "KELPRADialogBox") with a procedure:
// this file holds what decides such a call without running it: the message-box
// kinds, the page-call entries tried in order, the JSON description of a dialog box,
// the kinds of a dialog's input, the reading of the call's outcome and the errors
// of a page that cannot be called.
//
// The language context, the component's page-call operation and the host's JSON
// object belong to the host and to the language functions: the least interfaces
// they must offer are declared here (IHostJsonBuilder, IDialogInput, IPageCallRunner)
// and are implemented where those are built.
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/strings/RefString.h"

namespace qz {

class CValue;
class CXError;

// Errors of a built-in page call.

// The built-in pages: a resource of the module, handed to the host's loaders.
inline constexpr const char* kBuiltInPagesResourceType = "BIN";
inline constexpr int32_t kBuiltInPagesResourceId = 6949;
inline constexpr const char16_t* kMessageBoxCallName = u"KelpraMessageBox";
inline constexpr const char16_t* kDialogBoxCallName = u"KELPRADialogBox";

// The kind of a message box of a type: each type keeps only some kinds and
// replaces any other by its default (the type itself is kept as given).
int32_t NormaliseMessageBoxKind(int32_t type, int32_t kind);

// The button a message box answers: 1 to 7, anything else 0.
int32_t MessageBoxButton(int64_t answer);

// One entry of a built-in page call: the page target and whether its first and its
// second page source are the module's built-in resource (else none).
struct CBuiltInPageEntry {
  const char16_t* target;
  bool firstFromResource;
  bool secondFromResource;
};
// The entries of a message box, in the order they are tried: with the project's
// style setting on, the ambiance and skin pages come first (4 entries), else 2.
std::span<const CBuiltInPageEntry> MessageBoxEntries(bool projectStyled);
std::span<const CBuiltInPageEntry> DialogBoxEntries();

// The parameters a message box pushes into the called page: title and message as
// texts (context position 243), type and kind as integers (position 150).
inline constexpr int32_t kMessageBoxParameterCount = 4;

// ---- Dialog boxes ----

// The input of a dialog box (least interface; the language functions implement it).
class IDialogInput {
 public:
  // The type code of the input value (its low 8 bits give the input kind).
  virtual uint32_t GetTypeCode() = 0;
  [[nodiscard]] virtual bool ReadValue(CValue& out) = 0;
  [[nodiscard]] virtual bool WriteValue(const CValue& value) = 0;

 protected:
  ~IDialogInput() = default;
};

// The input kind that the dialog page shows for a type code: 1 gives 5; 10 gives 4;
// 2 to 15 (other than 10) give 1; 24, 26 and 128 give 2; 25 and 129 give 3; any
// other gives 0.
int32_t DialogInputKind(uint32_t typeCode);
inline constexpr int32_t kDialogInputWithOptionalLabel = 5;

struct CDialogButton {
  CRefString text;  // may hold "&" marks of keyboard shortcuts
  int32_t number = 0;
  CRefString second;  // a second text (empty for the buttons the functions add)
};

// The procedure a dialog box calls back with its answer: a host object with a
// validity test of its own.
class IDialogCallback {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  // Its own validity test: non-zero when the procedure can be called.
  virtual int32_t IsValid() = 0;
  // Calls the procedure with the dialog's answer; failures go to `error`.
  virtual void Call(int64_t answer, CXError* error) = 0;

 protected:
  ~IDialogCallback() = default;
};

// The type of a dialog box from its marker: "@1", "@2", "@3" give 1 to 3; any other
// text gives 0 and is the image.
inline constexpr int32_t kDialogTypeImage = 0;
inline constexpr int32_t kDialogTypeDefault = 3;

// The description of a dialog box: what the dialog JSON is made of, and the
// procedure called back with the answer. Copying shares the texts, duplicates the
// buttons and takes a reference on the callback (CopyWithoutCallback leaves it out).
struct CDialogBoxDescription {
  CDialogBoxDescription() = default;
  CDialogBoxDescription(const CDialogBoxDescription& other);
  CDialogBoxDescription& operator=(const CDialogBoxDescription& other);
  ~CDialogBoxDescription();

  CRefString title;
  CRefString message;
  CRefString image;
  int32_t type = kDialogTypeDefault;
  int32_t defaultButton = 0;  // index into buttons
  int32_t cancelButton = 0;   // index into buttons
  std::vector<CDialogButton> buttons;
  int32_t inputKind = 0;
  IDialogInput* input = nullptr;  // borrowed; null without an input
  IDialogCallback* callback = nullptr;  // one reference held; null without one

  // A copy of every field but the callback.
  CDialogBoxDescription CopyWithoutCallback() const;
  // Holds the procedure (one reference), dropping the one held before.
  void SetCallback(IDialogCallback* procedure);
  // Appends a button whose value is the new button count (1 for the first).
  void AddButton(const CRefString& label);
  // A button labelled with the text of a message of the module's table (or the host's
  // message callback).
  void AddButtonFromMessage(int32_t messageNumber);
  // The two buttons of a question: message 4543 answering 1, message 4544 answering 0.
  void AddDefaultButtons();
};
inline constexpr int32_t kMsgDialogFirstButton = 4543;
inline constexpr int32_t kMsgDialogSecondButton = 4544;

// The host's JSON object as the dialog boxes build it (least interface of the object
// made through IHostRuntime; the element queries read variables' JSON objects through
// IHostJsonValue).
// Members are kept in the order they are set; the values the Add operations answer
// belong to this value.
class IHostJsonBuilder {
 public:
  virtual void SetText(const char16_t* member, const char16_t* text) = 0;
  virtual void SetInteger(const char16_t* member, int64_t value) = 0;
  // A new object or array member; with a null member name, a new element of this
  // array.
  virtual IHostJsonBuilder* AddObject(const char16_t* member) = 0;
  virtual IHostJsonBuilder* AddArray(const char16_t* member) = 0;
  // A member holding a language value; answers the member, which stays valid while
  // this value lives.
  virtual IHostJsonBuilder* SetValue(const char16_t* member, const CValue& value) = 0;
  // The language value a member made by SetValue holds now (the called page may have
  // changed it); false when it cannot be read.
  [[nodiscard]] virtual bool ReadValue(CValue& /*out*/) { return false; }

 protected:
  ~IHostJsonBuilder() = default;
};

// Writes the dialog JSON into `json`, members in this order: "titre", "message",
// "boutonParDefaut" and "boutonAnnulation" (indexes + 1), "type", "image",
// "tabBouton" (per button {"lib": its text without "&", "val": its number}), and,
// with an input, "saisie" {"type": input kind, "libelleOptionnel" (input kind 5
// only), "valeur": the input's value (only when `valeur` is given, which then
// receives that member)}. False when the input's value cannot be read.
[[nodiscard]] bool WriteDialogJson(const CDialogBoxDescription& description, const char16_t* optionalLabel,
                                   IHostJsonBuilder& json, IHostJsonBuilder** valeur);

// ---- Running a built-in page call ----

// What the component offers for a built-in page call (least interface; the
// language functions implement it).
class IPageCallRunner {
 public:
  enum class Callable { kYes, kExistsNotCallable, kNotFound };
  virtual Callable CanCall(const char16_t* target) = 0;
  // Runs the entries in order; `status` starts at 7. Answers whether the run
  // succeeded; `result` and `hasResult` give the value the page answered.
  virtual bool RunEntries(std::span<const CBuiltInPageEntry> entries, int32_t& status, int64_t& result,
                          bool& hasResult) = 0;
  // Whether the execution object reports errors of status 2 and 4 as warnings
  // (its position 96 with 1).
  virtual bool ReportsAsWarning() = 0;
  virtual void TurnErrorIntoWarning() = 0;
  virtual CXError& Error() = 0;
  // The name of the language function being executed.
  virtual const char16_t* FunctionName() = 0;

 protected:
  ~IPageCallRunner() = default;
};

// Runs a built-in page call: the answer is the page's integer result when the run
// succeeded with status 0, a clear error and a result (then `answered` is true);
// otherwise 0. A target that cannot be called records 310118 (function name, call
// name) when it exists, else 310188 (function name).
int64_t RunBuiltInPageCall(IPageCallRunner& runner, std::span<const CBuiltInPageEntry> entries,
                           const char16_t* target, const char16_t* callName, bool& answered);

}  // namespace qz
