#pragma once
// The question and information message boxes (MessageBoxFunctions.cpp): functions 183
// (yes or no), 184 (OK or cancel), 185 (yes, no or cancel) and 358 (information). The
// text is followed by the call's further arguments, one per line; the box is shown
// through the page engine's message-box dialog (ShowMessageBoxPage) and its answer is
// read by the function's rule.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

class CRefString;

// Message-box kinds and answers.
inline constexpr int32_t kBoxYesNo = 2;
inline constexpr int32_t kBoxYesNoCancel = 3;
inline constexpr int32_t kBoxInformation = 4;
inline constexpr int32_t kBoxOkCancel = 5;
inline constexpr int32_t kBoxAnswerOk = 1;
inline constexpr int32_t kBoxAnswerCancel = 2;
inline constexpr int32_t kBoxAnswerYes = 6;
inline constexpr int32_t kBoxAnswerNo = 7;

// The page engine's message-box dialog, run as a nested page for the call: the text, the
// kind and the default button; answers the button chosen (1 to 7), 0 when the box could
// not be shown (MessageBoxPage.cpp).
int32_t ShowMessageBoxPage(const CLanguageCall& call, const CRefString& text, int32_t kind, int32_t defaultButton);

// The text with the call's arguments from position `firstExtra` on (one per line), shown
// in a box of that kind; an argument that cannot be read as text records 310009 and the
// box is not shown: `fallback` is the answer. Any answer outside 1 to 7 counts as 0.
int32_t ShowTextMessageBox(const CLanguageCall& call, const char16_t* text, int32_t firstExtra, int32_t kind,
                           int32_t defaultButton, int32_t fallback);

QZ_STUB_WORK(AskYesNoWithDefault)
QZ_STUB_WORK(AskYesNo)
QZ_STUB_WORK(AskOkCancelWithDefault)
QZ_STUB_WORK(AskOkCancel)
QZ_STUB_WORK(AskYesNoCancel)
QZ_STUB_WORK(AskYesNoCancelWithDefault)
QZ_STUB_WORK(ShowInformation)

inline constexpr CBuiltStub kMessageBoxStubs[] = {
    {183, 1, &AskYesNoWithDefault},     //
    {183, 2, &AskYesNo},                //
    {183, 3, &AskYesNo},                //
    {184, 1, &AskOkCancelWithDefault},  //
    {184, 2, &AskOkCancel},             //
    {184, 3, &AskOkCancel},             //
    {185, 1, &AskYesNoCancel},          //
    {185, 2, &AskYesNoCancelWithDefault},
    {185, 3, &AskYesNoCancel},  //
    {358, 1, &ShowInformation},
};

}  // namespace qz
