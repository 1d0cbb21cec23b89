/*
 * Each stub unpacks its raw argument array, picks the box kind and buttons, and passes them to one
 * of two helpers that turn the chosen button into the function's result. Both helpers go through
 * ShowTextMessageBox, which builds the text, shows the box and normalises the answer. The result
 * reaches the caller through the hand-back call, while the stubs' own return value stays 0.
 */
#include "functions/MessageBoxFunctions.h"

#include "foundation/strings/RefString.h"
#include "functions/ListCallSupport.h"

namespace qz {

namespace {

// Functions 183 and 184: a box of two buttons answering true for `yes`.
int32_t AskTwoWays(const CLanguageCall& call, const char16_t* text, int32_t firstExtra, bool defaultYes, int32_t kind,
                   int32_t yes, int32_t no) {
  // `no` is also the fallback, so a box refused for an unreadable argument gives false, as does an
  // answer of 0.
  const int32_t answer = ShowTextMessageBox(call, text, firstExtra, kind, defaultYes ? yes : no, no);
  HandBackBoolean(call, answer == yes);
  return 0;
}

// Function 185: 2 when cancelled (or not shown), 0 for No, 1 otherwise.
int32_t AskThreeWays(const CLanguageCall& call, const char16_t* text, int32_t firstExtra, int32_t defaultAnswer) {
  // The default uses the same codes as the result: 0 is No, 2 is Cancel, and any other number
  // selects Yes.
  const int32_t button = defaultAnswer == 0 ? kBoxAnswerNo : defaultAnswer == 2 ? kBoxAnswerCancel : kBoxAnswerYes;
  const int32_t answer = ShowTextMessageBox(call, text, firstExtra, kBoxYesNoCancel, button, kBoxAnswerCancel);
  // Answer 7 (No) becomes 0 and 6 (Yes) becomes 1; 0 must be tested with Cancel, or a box that was
  // not shown would count as Yes.
  HandBackInteger(call, answer == 0 || answer == kBoxAnswerCancel ? 2 : answer == kBoxAnswerNo ? 0 : 1);
  return 0;
}

}  // namespace

int32_t ShowTextMessageBox(const CLanguageCall& call, const char16_t* text, int32_t firstExtra, int32_t kind,
                           int32_t defaultButton, int32_t fallback) {
  CRefString shown;
  shown.AssignText(text ? text : u"");
  if (!call.ReadArgumentLines(firstExtra, shown)) return fallback;
  const int32_t answer = ShowMessageBoxPage(call, shown, kind, defaultButton);
  return answer >= 1 && answer <= 7 ? answer : 0;
}

int32_t AskYesNoWithDefault(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // The default comes first and the text second, so the extra lines start at call position 3,
  // counted from 1, although the array counts from 0.
  return AskTwoWays(call, list_args::Text(arguments, 1), 3, list_args::Int(arguments, 0) != 0, kBoxYesNo, kBoxAnswerYes,
                    kBoxAnswerNo);
}
int32_t AskYesNo(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return AskTwoWays(call, list_args::Text(arguments, 0), 2, true, kBoxYesNo, kBoxAnswerYes, kBoxAnswerNo);
}
int32_t AskOkCancelWithDefault(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return AskTwoWays(call, list_args::Text(arguments, 1), 3, list_args::Int(arguments, 0) != 0, kBoxOkCancel,
                    kBoxAnswerOk, kBoxAnswerCancel);
}
int32_t AskOkCancel(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return AskTwoWays(call, list_args::Text(arguments, 0), 2, true, kBoxOkCancel, kBoxAnswerOk, kBoxAnswerCancel);
}
int32_t AskYesNoCancel(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // Default 1 preselects Yes.
  return AskThreeWays(call, list_args::Text(arguments, 0), 2, 1);
}
int32_t AskYesNoCancelWithDefault(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return AskThreeWays(call, list_args::Text(arguments, 1), 3, list_args::Int(arguments, 0));
}
int32_t ShowInformation(const CLanguageCall& call, void* const* arguments, uint32_t) {
  (void)ShowTextMessageBox(call, list_args::Text(arguments, 0), 2, kBoxInformation, kBoxAnswerOk, kBoxAnswerOk);
  return 0;
}

}  // namespace qz
