#pragma once
// Boxes of page code with buttons of its own (DialogBoxFunctions.cpp): functions 345
// (a box answering the value of the button pressed) and 346 (the same, with a procedure
// called back with the answer). A description is completed (buttons, default and
// cancel button, type or image), its texts are formatted with the call's further
// arguments by the runtime's own function 81, and the box runs as the built-in dialog
// page through the host's dialog service. The message boxes of functions 183 to 185
// and 358 run through the same service (MessageBoxPage.cpp).
#include <cstdint>

#include "engine/dialogs/DialogBoxes.h"
#include "functions/BuiltStub.h"

namespace qz {

class CRefString;

// The marker of a box whose type is not given: 3 for function 345, 1 for 346.
inline constexpr const char16_t* kDialogMarkerQuestion = u"@1";
inline constexpr const char16_t* kDialogMarkerDefault = u"@3";

// Completes a description: the message; two buttons (messages 4543 and 4544, answering
// 1 and 2; default 1, cancel -1) when it has none; the default button max(default, 1)
// and at most the count; the cancel button the count when negative, then within 1 and
// the count (both kept 0-based); the type of the marker ("@1" to "@3") or 0 with the
// marker as the image; the callback.
void CompleteDialogBox(CDialogBoxDescription& description, const CRefString& message, int32_t defaultButton,
                       int32_t cancelButton, const char16_t* marker, IDialogCallback* callback);

// Formats the message and each button label with the call's arguments from
// `firstParameter` on (until one is missing): the runtime's function 81 on the text
// followed by the parameters. A label's CR LF become single spaces. A text the runtime
// cannot format is kept as it is (its error in the component's error object).
void FormatDialogBox(const CLanguageCall& call, CDialogBoxDescription& description, int32_t firstParameter);

// Shows the description through the host's dialog service: the page's answer (0 when
// the box could not be shown; then 310188 or 310118 names the function). The callback,
// when set, is called with the answer once the dialog has answered.
int64_t RunDialogBox(const CLanguageCall& call, CDialogBoxDescription& description);

// A message box of a type (2 yes/no, 3 yes/no/cancel, 4 information, 5 OK/cancel) with
// its default button: the button pressed (1 to 7), 0 when it could not be shown.
int32_t RunMessageBox(const CLanguageCall& call, const CRefString& text, int32_t type, int32_t defaultButton);

QZ_STUB_WORK(ShowDescribedBox)
QZ_STUB_WORK(ShowListBox2)
QZ_STUB_WORK(ShowListBox3)
QZ_STUB_WORK(ShowListBox4)
QZ_STUB_WORK(ShowListBox5)
QZ_STUB_WORK(ShowDescribedBoxWithProcedure)
QZ_STUB_WORK(ShowQuestionBox)

inline constexpr CBuiltStub kDialogBoxStubs[] = {
    {345, 1, &ShowDescribedBox}, {345, 2, &ShowListBox2}, {345, 3, &ShowListBox3},
    {345, 4, &ShowListBox4},     {345, 5, &ShowListBox5}, {346, 1, &ShowDescribedBoxWithProcedure},
    {346, 2, &ShowQuestionBox},
};

}  // namespace qz
