/*
 * Matches a foreign program's text command against a table of French and English keywords and
 * carries it out on the virtual machine. DispatchCommand gets an entry and the argument text from
 * FindLegacyCommand and calls the entry's handler, which builds a statement or pushes values for a
 * call by number. Handlers leave the machine's code in m_nLastCode, from which WriteResult later
 * fills the caller's block, and use the outcome to hold back that report, keep the caller waiting
 * or give control back to the virtual machine. The work runs on the worker thread, and a statement
 * that opens a window can serve further commands from inside a callback before it returns, so
 * state and block may have changed by then.
 */
#include "extlang/CommandTable.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "extlang/VmBinding.h"

namespace qz::le {
namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Changes only the letters a to z; accented bytes pass through as they are.
char UpperAsciiChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Text after the n-th comma (n = 0: all of it); empty with fewer commas.
std::string AfterComma(std::string_view text, size_t n) {
  // For "A,B,C", n = 1 gives "B,C" and n = 2 gives "C". When the text ends in the n-th comma, pos
  // equals its length, which substr accepts and answers with an empty string.
  size_t pos = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) return {};
    pos = comma + 1;
  }
  return std::string(text.substr(pos));
}

// Answers one part more than there are separators, so the result is never empty: an empty text
// gives one empty part, and two separators in a row give an empty part between them.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// A value pushed before a call by number.
struct Pushed {
  int32_t type;  // 5 text, 2 integer, 1 the integer 1
  std::string text;
  int32_t value = 0;
};

// Pushes the values in order, then calls the function with their count. The first non-zero code
// ends the sequence and is the answer; when push and call both succeed, the answer is
// VmLastStatus, so a failure noted during the function itself still reaches the handler.
int32_t CallNumbered(int32_t number, int32_t variant, const std::vector<Pushed>& values) {
  for (const Pushed& pushed : values) {
    // The address points into the caller's vector, which stays unchanged until the call by number
    // is over. A text goes as its characters, any other type as the address of its integer.
    const void* value = pushed.type == kVmTypeText ? static_cast<const void*>(pushed.text.c_str())
                                                   : static_cast<const void*>(&pushed.value);
    if (int32_t code = VmPush(value, pushed.type)) return code;
  }
  if (int32_t code = VmCallFunction(number, variant, static_cast<int32_t>(values.size()))) return code;
  return VmLastStatus();
}

Pushed Text(std::string text) { return {kVmTypeText, std::move(text), 0}; }

// The code must land in m_nLastCode: WriteResult decides from it whether the block gets a result
// or the error key.
void Run(CommandCall& call, const std::string& statement) { call.state.m_nLastCode = VmExecute(statement.c_str()); }

// ---------------------------------------------------------------------------
// Handlers

void CallByName(CommandCall& call) {
  // Serves the rows that need no handler of their own. A row with a function number is called by
  // number with pushed values; any other becomes the statement name(inside), where the row's kind
  // decides how the argument text is written between the parentheses.
  const CommandEntry& entry = call.entry;
  const std::string& a = call.arguments;
  const std::string name = entry.m_pszLanguageName ? entry.m_pszLanguageName : "";
  // Zero is a real function number, used by "INFO,", so only a negative number means that there is
  // none.
  if (entry.m_nFunction >= 0) {
    std::vector<Pushed> values;
    size_t field = 0;
    // The pattern gives the pushes in order: A is the whole argument text, F the next field,
    // trimmed, and 1 the integer 1. With "FF1", the arguments "LST, abc" push "LST", "abc" and 1.
    // Only F moves on to the next field.
    for (const char* p = entry.m_pszPushes; p && *p; ++p) {
      if (*p == 'A') values.push_back(Text(a));
      if (*p == 'F') values.push_back(Text(TrimText(Field(a, field++))));
      if (*p == '1') values.push_back({1, {}, 1});
    }
    call.state.m_nLastCode = CallNumbered(entry.m_nFunction, entry.m_nVariant, values);
    return;
  }
  std::string inside;
  switch (entry.m_nKind) {
    // Kind 1 names an element as a text: "TAB,2" is bracketed to TAB[2] and then quoted, giving
    // "TAB[2]" as one literal.
    case 1: {
      // The caller may have quoted the text already; its own quotes are not doubled.
      std::string text = Bracket(a);
      std::string_view v = text;
      if (!v.empty() && v.front() == '"') v.remove_prefix(1);
      if (!v.empty() && v.back() == '"') v.remove_suffix(1);
      inside = QuoteLiteral(v);
      break;
    }
    // Kind 2 is a switch: a first letter N, in either case, means Faux; anything else, an empty
    // argument included, means Vrai.
    case 2:
      inside = !a.empty() && UpperAsciiChar(a[0]) == 'N' ? "Faux" : "Vrai";
      break;
    // Kind 3 writes up to two arguments: 12,a,b becomes 12,"a,b", with the rest after the first
    // comma kept together in one literal.
    case 3:
      inside = FieldAndRest(a);
      break;
    // Kind 5 leaves the first field bare, as the name of a control, and quotes the second unless
    // it is all digits: "TAB1,3" stays TAB1,3 and "TAB1,x" becomes TAB1,"x".
    case 5:
      inside = TrimText(Field(a, 0)) + "," + ArgumentField(a, 1, false, true, true);
      break;
    // Kind 6 passes the text through unchanged, so the caller must already have written it in the
    // language's own syntax.
    case 6:
      inside = a;
      break;
    // The whole argument is one literal, commas included; an empty one gives empty parentheses, as
    // in Bip(). The rows of kind 4 also have a function number and return before this switch.
    default:
      inside = a.empty() ? std::string() : QuoteLiteral(a);
      break;
  }
  Run(call, name + "(" + inside + ")");
}

void OpenWindow(CommandCall& call) {
  // The callbacks are registered before the statement runs, because the virtual machine can report
  // events while the statement is still executing.
  CommandInterpreterState& state = call.state;
  VmSetEventCallback(&EventCallback, &state);
  VmSetCompatibleCallback(&CompatibleEventCallback, &state);
  VmSetNoParent();
  // The window name, then after a TAB further texts; a comma inside the name part and
  // a "/CR" option on its first part are recognised on the text as if it were already
  // in quotes (a closing quote follows the name when neither a TAB nor a comma does).
  const std::string& a = call.arguments;
  const size_t tab = a.find('\t');
  const std::string head = a.substr(0, tab);
  std::vector<std::string> more;
  if (tab != std::string::npos) more = Split(std::string_view(a).substr(tab + 1), '\t');
  // Only the part before the first comma is searched for the option. The rest keeps its leading
  // comma and is joined on again below, so the name "WIN,X" stays a single literal.
  const size_t comma = head.find(',');
  const std::string first = head.substr(0, comma);
  const std::string rest = comma == std::string::npos ? std::string() : head.substr(comma);
  const bool closedFirst = tab == std::string::npos && comma == std::string::npos;
  std::string quoted(1, '"');
  quoted.append(first);
  if (closedFirst) quoted.push_back('"');
  // For "WIN/CR" the quoted text is "WIN/CR" with its quotes; the option is cut out and the
  // closing quote kept, which leaves "WIN". The opening quote and then the closing one are removed
  // below, because QuoteLiteral adds its own pair.
  const bool crOption = StripCrOption(quoted);
  std::string content = quoted.substr(1);
  if (closedFirst && !content.empty() && content.back() == '"') content.pop_back();
  // The name and each text after a TAB become separate literals: WIN, a TAB and A give
  // Ouvre("WIN","A").
  std::string statement = std::string(call.entry.m_pszLanguageName) + "(" + QuoteLiteral(content + rest);
  for (const std::string& text : more) {
    statement.push_back(',');
    statement += QuoteLiteral(text);
  }
  statement += ")";

  // Set before the statement runs: ServeEvent takes the first empty event of the compatible
  // callback as the opening only while this flag is set, and otherwise counts it as skipped and
  // drops it.
  state.m_bOpenPending = 1;
  // Remembers the release count, since m_bCallerWaiting alone cannot tell: a callback may have
  // released this caller and then taken the command of the next one. Only inequality is tested, so
  // a wrap of the counter does no harm.
  const uint32_t releases = state.m_nReleases;
  Run(call, statement);
  const bool released = state.m_nReleases != releases;
  if (crOption && state.m_nLastCode != 0 && !released) SetKey(call.block, kKeyError);
  // The caller is released by the window's first event, or by a later command. Once a
  // callback has released it, the block belongs to the commands served since.
  call.outcome.m_bSignal = 0;
  // If no event released the caller, it still does not wait forever: the loop that called
  // ServeCommand, in WorkerThread or ServeEvent, releases it when this command returns 0.
  if (released) call.outcome.m_bReport = 0;
}

void OpenLibraryFile(CommandCall& call) {
  std::string a = call.arguments;
  const bool crOption = StripCrOption(a);
  int32_t code = VmOpenLibrary(a.c_str());
  if (crOption) {
    if (code != 0) SetKey(call.block, kKeyError);
    // Condenses the machine's code for the caller: 0 stays 0, 3 becomes 2, 6 becomes 3 and any
    // other code becomes 1.
    const int32_t d = code == 0 ? 0 : code == 3 ? 2 : code == 6 ? 3 : 1;
    call.block.m_nValue = d;
    // Running Abs of the number makes it the result of the last statement, which is what
    // WriteResult reads. With the option, the caller thus gets a number even when the library
    // could not be opened.
    code = VmExecute(("Abs(" + std::to_string(d) + ")").c_str());
  }
  call.state.m_nLastCode = code;
}

void InitProjectCommand(CommandCall& call) { call.state.m_nLastCode = VmInitProject(call.arguments.c_str()); }

// While m_bClosing is set, ServeEvent neither releases the caller nor waits for further commands,
// so events raised by the closing itself return straight to the virtual machine. The flag must
// therefore cover the whole statement and be cleared right after it.
void CloseWindow(CommandCall& call) {
  call.state.m_bClosing = 1;
  Run(call, "Ferme()");
  call.state.m_bClosing = 0;
  // A non-zero result ends the command loop in ServeEvent, so that the callback returns and the
  // virtual machine can finish closing the window.
  call.outcome.m_nResult = 1;
}

void ScreenInput(CommandCall& call) {
  CommandInterpreterState& state = call.state;
  // Clears the key of an earlier event, so that the caller cannot take it for the answer to this
  // input.
  SetKey(call.block, "");
  std::string upper(call.command);
  UpperCaseAnsi(upper);
  // The blocking form: result 1 leaves the command loop of the callback and lets the virtual
  // machine run the window, while the withheld signal keeps the caller waiting until the next
  // event releases it. The option is looked for in the upper-cased copy, so "/non" counts too.
  if (upper.find("/NON") == std::string::npos) {
    state.m_sLastEvent.Clear();
    call.outcome.m_nResult = 1;
    call.outcome.m_bSignal = 0;
    return;
  }
  // Non-blocking: events that arrive while the thread's messages are served are
  // collected without waiting. This platform has no message queue on the worker, so
  // nothing is pending and the key stays "*N*" unless a callback reported an event.
  state.m_sLastEvent = kKeyNoEvent;
  state.m_bPolling = 1;
  state.m_bPolling = 0;
  SetKey(call.block, state.m_sLastEvent.Text());
}

// A plain name is trimmed and evaluated; a text with a comma names an indexed element and runs as
// a statement, so "TAB,3" reads TAB[3].
void GetValue(CommandCall& call) {
  const std::string& a = call.arguments;
  if (a.find(',') == std::string::npos) {
    call.state.m_nLastCode = VmEvaluate(TrimText(a).c_str());
  } else {
    Run(call, Bracket(a));
  }
}

// The row still has to exist: without a match, DispatchCommand would hand the text to the virtual
// machine as a statement. The default outcome releases the caller as usual.
void IgnoreCommand(CommandCall&) {}

void ScreenCoordinates(CommandCall& call) {
  const std::string x = Bracket(call.arguments);
  const char* properties[] = {"..Y", "..X", "..Hauteur", "..Largeur"};
  int32_t values[4] = {};
  for (int i = 0; i < 4; ++i) {
    // Each RunAndRead overwrites the value and text of the block, so the four numbers are
    // collected here first. A failure returns with m_bReport still set, and the dispatcher reports
    // it.
    values[i] = RunAndRead(call.block, (x + properties[i]).c_str());
    if (call.state.m_nLastCode != 0) return;
  }
  // Y 10, X 20, height 30 and width 40 give "10,20:30,40". Four numbers of at most 11 characters,
  // three separators and the NUL take 48 bytes.
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d:%d,%d", values[0], values[1], values[2], values[3]);
  SetText(call.block, text);
  // The four results are written already; writing the last one again would replace
  // the coordinates text with the width.
  call.outcome.m_bReport = 0;
}

void DisplayValue(CommandCall& call) {
  const std::string& a = call.arguments;
  // The first "=" parts target and value, so the value may hold commas: "TAB,2=a,b" writes "a,b"
  // to TAB[2]. Without one the last comma parts them, and "TAB,2,abc" writes "abc" to TAB[2]. With
  // neither, the whole text is the target and the value is empty.
  size_t at = a.find('=');
  if (at == std::string::npos) at = a.rfind(',');
  const std::string target = Bracket(at == std::string::npos ? a : a.substr(0, at));
  const std::string value = at == std::string::npos ? std::string() : a.substr(at + 1);
  if (call.entry.m_nFunction >= 0) {
    call.state.m_nLastCode = CallNumbered(call.entry.m_nFunction, call.entry.m_nVariant, {Text(target), Text(value)});
    return;
  }
  // The value has to be pushed before the write that uses it; if the push fails, nothing is
  // written and its code is kept.
  int32_t code = VmPush(value.c_str(), kVmTypeText);
  if (code == 0) code = VmWriteElement(target.c_str());
  call.state.m_nLastCode = code;
}

// The value comes from the block's long-text pointer, not from the command, so its length is not
// bound by the block's text field; null counts as an empty text. The argument only names the
// target.
void AssignLongText(CommandCall& call) {
  const std::string& a = call.arguments;
  const char* longText = call.block.m_pszLongText ? call.block.m_pszLongText : "";
  std::string prefix = TrimText(Field(a, 0));
  std::string target;
  const size_t colon = prefix.find(':');
  if (colon != std::string::npos) {
    // Takes the text between the colon and the next point as the prefix: "A:WIN.X,EDT1" gives
    // "WIN." and the statement assigns to WIN.EDT1. Without a point, everything after the colon is
    // used.
    prefix = prefix.substr(colon + 1);
    prefix = prefix.substr(0, prefix.find('.')) + ".";
    const size_t comma = a.find(',');
    target = comma == std::string::npos ? a : a.substr(comma + 1);
  } else {
    prefix.clear();
    target = a;
  }
  Run(call, prefix + Bracket(target) + "=" + QuoteLiteral(longText));
}

void SelectInList(CommandCall& call) {
  const std::string& a = call.arguments;
  const std::string op = TrimText(Field(a, 0));
  const std::string control = TrimText(Field(a, 1));
  const std::string value = TrimText(Field(a, 2));
  const std::string name = call.entry.m_pszLanguageName;
  // "+,LST,3" runs ListeSelectPlus(LST,3), and "-" uses SelectMoins instead. The value "*" is left
  // out, so the function gets the control alone.
  if (op == "+" || op == "-") {
    const std::string function = name + (op == "+" ? "SelectPlus(" : "SelectMoins(");
    Run(call, function + control + (TextEquals(value, "*") ? "" : "," + value) + ")");
  } else if (op == "?") {
    RunAndRead(call.block, (name + "Select(" + control + (value.empty() ? "" : "," + value) + ")").c_str());
    // For a list, the row number found is used to read the row itself: answer 3 runs LST[3], whose
    // content becomes the reported result. A table keeps the number, as does an answer of zero or
    // less.
    if (call.state.m_nLastCode == 0 && call.block.m_nValue > 0 && LooseEquals(name.c_str(), "Liste")) {
      Run(call, control + "[" + std::to_string(call.block.m_nValue) + "]");
    }
  }
}

void InsertOrModify(CommandCall& call) {
  const std::string& a = call.arguments;
  const std::string control = TrimText(Field(a, 0));
  const std::string f1 = Field(a, 1);
  const size_t equals = f1.find('=');
  // "LST,3=abc" gives the control LST, index 3 and value "abc". Without "=", substr takes the
  // whole field as the index and the value stays empty.
  const int32_t index = ToInteger(std::string_view(f1).substr(0, equals));
  const std::string value = equals == std::string::npos ? std::string() : TrimText(f1.substr(equals + 1));
  // The push order is control, value, index, although the command names the index before the
  // value.
  call.state.m_nLastCode = CallNumbered(call.entry.m_nFunction, call.entry.m_nVariant,
                                        {Text(control), Text(value), {kVmTypeInt32, {}, index}});
}

void DeleteFromList(CommandCall& call) {
  const std::string& a = call.arguments;
  const std::string control = Field(a, 0);
  const std::string index = TrimText(Field(a, 1));
  const std::string name = call.entry.m_pszLanguageName;
  // "LST,*" runs ListeSupprimeTout(LST), while "LST,3" runs ListeSupprime(LST,3). Only the first
  // character of the index is tested.
  if (!index.empty() && index[0] == '*') {
    Run(call, name + "Tout(" + control + ")");
  } else {
    Run(call, name + "(" + control + "," + index + ")");
  }
}

void SetScreenState(CommandCall& call) {
  std::string op = Field(call.arguments, 0);
  UpperCaseAnsi(op);
  const std::string control = Field(call.arguments, 1);
  const char first = op.empty() ? '\0' : op[0];
  // "+", "-" and "G" set the state and then make the control visible; "I" changes no state and
  // only hides it. Any other operation returns before a statement runs. If setting the state
  // fails, the visibility is left alone and that code is kept.
  int32_t code = 0;
  switch (first) {
    case '+': code = VmExecute((control + "..Etat=Actif").c_str()); break;
    case '-': code = VmExecute((control + "..Etat=Inactif").c_str()); break;
    // The accented letter is written as one byte, whatever the encoding of the source. A hex
    // escape takes in all hex digits that follow it, so the next character in such a string must
    // not be one.
    case 'G': code = VmExecute((control + "..Etat=Gris\xE9").c_str()); break;
    case 'I': break;
    default: return;
  }
  if (code == 0) code = VmExecute((control + "..visible=" + (first == 'I' ? "Faux" : "Vrai")).c_str());
  call.state.m_nLastCode = code;
}

// Also reached by the stop command of TermModule, which waits for the worker to end. Result 1
// makes a command loop inside a callback return to the virtual machine, so that the program can
// unwind.
void EndProgram(CommandCall& call) {
  Run(call, "FinProgramme()");
  call.outcome.m_bReport = 0;
  call.outcome.m_nResult = 1;
}

void SetTrace(CommandCall& call) {
  const std::string& a = call.arguments;
  // Only a first letter N, in either case, turns the trace off; an empty argument turns it on.
  call.state.m_bTrace = !a.empty() && UpperAsciiChar(a[0]) == 'N' ? 0 : 1;
}

void RunEventCode(CommandCall& call) {
  const std::string& a = call.arguments;
  const std::string element = a.substr(0, a.find('.'));
  // The double point is looked for first: taking the first of two points as the separator would
  // make the code of "BTN..CLI" start with a point.
  const std::string separator = a.find("..") != std::string::npos ? ".." : ".";
  const size_t at = a.find(separator);
  // At most three characters are taken, so "BTN..CLI" and "BTN.CLICK" both give "CLI" and run
  // ExecuteTraitement("BTN",trtCLIC).
  const std::string code = at == std::string::npos ? std::string() : a.substr(at + separator.size(), 3);
  static constexpr struct {
    const char* abbreviation;
    const char* constant;
  } kEvents[] = {
      {"INI", "trtINIT"},          {"ENT", "trtENTREE"},         {"SOR", "trtSORTIE"},
      {"CLI", "trtCLIC"},          {"MOD", "trtMODIFICATION"},   {"LEN", "trtENTREELIGNE"},
      {"LSO", "trtSORTIELIGNE"},   {"SUI", "trtLECTURESUIVANT"}, {"PRE", "trtLECTUREPRECEDENT"},
      {"AFF", "trtAFFICHAGELIGNE"}, {"PRO", "trtPROCEDURE"},
  };
  std::string constant;
  for (const auto& event : kEvents) {
    if (TextEquals(code, event.abbreviation)) {
      constant = event.constant;
      break;
    }
  }
  Run(call, "ExecuteTraitement(" + QuoteLiteral(element) + "," + constant + ")");
}

void WindowCount(CommandCall& call) {
  // The count is saved before the second statement. DispatchCommand then writes the result of that
  // statement into the block; a text result fills the text fields and leaves m_nValue alone, so
  // the caller gets both the count and the text.
  const int32_t n = RunAndRead(call.block, "NombreFen\xEAtre()");
  if (call.state.m_nLastCode != 0) return;
  Run(call, "FenEnCours()");
  call.block.m_nValue = n;
}

void MenuSelect(CommandCall& call) {
  const std::string op = TrimText(Field(call.arguments, 0));
  // The option is quoted unless it is all digits: "+,OPT" runs MenuSelectPlus("OPT") and "+,12"
  // runs MenuSelectPlus(12). The operation letters are matched in upper case only, and an unknown
  // one runs nothing.
  const std::string option = FieldAndRest(TrimText(Field(call.arguments, 1)));
  const char* function = nullptr;
  switch (op.empty() ? '\0' : op[0]) {
    case '+': function = "MenuSelectPlus"; break;
    case '-': function = "MenuSelectMoins"; break;
    case 'D': function = "MenuD\xE9marque"; break;
    case 'I': function = "MenuInvisible"; break;
    case 'M': function = "MenuMarque"; break;
    default: return;
  }
  Run(call, std::string(function) + "(" + option + ")");
}

void PrintReport(CommandCall& call) {
  const std::string& a = call.arguments;
  std::string f[7];
  for (size_t i = 0; i < 7; ++i) f[i] = Field(a, i);
  const std::vector<std::string> tabs = Split(f[1], '\t');
  const std::string t1 = tabs.size() > 1 ? tabs[1] : std::string();
  const std::string t2 = tabs.size() > 2 ? tabs[2] : std::string();
  // TABs inside the second field carry two extra texts. They then become the first two values and
  // the third field follows; otherwise those two stay empty and the values start with the second
  // field itself.
  const bool named = !f[1].empty() && !t1.empty();
  const std::string values[7] = {named ? t1 : "", named ? t2 : "", named ? f[2] : f[1], named ? f[3] : f[2],
                                 named ? f[4] : f[3], named ? f[5] : f[4], named ? f[6] : f[5]};
  std::string statement = "iImprimeEtat55(" + QuoteLiteral(f[0]);
  // An empty value adds nothing, not even its comma, so later values move up: "ETAT,5,abc" runs
  // iImprimeEtat55("ETAT",5,"abc").
  for (const std::string& value : values) statement += FormatArgument(value, true, true, true);
  Run(call, statement + ")");
}

void DatabaseContextCommand(CommandCall& call) {
  void* context = nullptr;
  int32_t code = VmGetDatabaseContext(&context);
  // The pointer travels as a decimal number through Abs, which makes it the result of the last
  // statement, where WriteResult finds it.
  if (code == 0) code = VmExecute(("Abs(" + std::to_string(reinterpret_cast<intptr_t>(context)) + ")").c_str());
  call.state.m_nLastCode = code;
}

// ---------------------------------------------------------------------------
// The table, searched in this order. The English keywords "LIST,SELECT,", "LIST,GET,",
// "TABLE,GET,", "TABLE,SELECT," and "IPRINTREPORT," end with a comma like their French
// twins, so that they take the same arguments.

constexpr int32_t kNone = -1;

// A row holds the French and English keyword, handler, language name, argument kind, function
// number, variant and push pattern. A keyword without a trailing comma matches only a text with no
// further comma, which is why HANDLE has two rows. Order matters for abbreviated commands, where
// the first matching row wins.
constexpr CommandEntry kCommands[] = {
    {"OUVRE,", "OPEN,", OpenWindow, "Ouvre", 0, kNone, 0, nullptr},
    {"UTILISE,", "USE,", OpenWindow, "Utilise", 0, kNone, 0, nullptr},
    {"BIBLI,DISQUE,", "LIBRARY,DISK,", OpenLibraryFile, nullptr, 0, kNone, 0, nullptr},
    {"BIBLI,ERREUR,", "LIBRARY,ERROR,", CallByName, "ChargeErreur", 0, kNone, 0, nullptr},
    {"PROJET,", "PROJECT,", InitProjectCommand, nullptr, 0, kNone, 0, nullptr},
    {"FERME", "CLOSE", CloseWindow, nullptr, 0, kNone, 0, nullptr},
    {"ECRAN,SAISIE,", "SCREEN,INPUT,", ScreenInput, nullptr, 0, kNone, 0, nullptr},
    {"ECRAN,RECUP,", "SCREEN,GET,", GetValue, nullptr, 0, kNone, 0, nullptr},
    {"RECUP,", "GET,", GetValue, nullptr, 0, kNone, 0, nullptr},
    {"ECRAN,COLONNE", "SCREEN,COLUMN", IgnoreCommand, "ColonneEnCours", 0, kNone, 0, nullptr},
    {"ECRAN,COORDONNEE,", "SCREEN,COORDINATE,", ScreenCoordinates, nullptr, 0, kNone, 0, nullptr},
    {"ECRAN,COURANT", "SCREEN,CURRENT", CallByName, "ChampEnCours", 0, kNone, 0, nullptr},
    {"ECRAN,SUIVANT", "SCREEN,NEXT", CallByName, "ChampSuivant", 0, kNone, 0, nullptr},
    {"ECRAN,PREMIER,", "SCREEN,FIRST,", CallByName, "EcranPremier", 1, kNone, 0, nullptr},
    {"ECRAN,XVAR,", "SCREEN,XVAR,", CallByName, "ChampExiste", 1, kNone, 0, nullptr},
    {"ECRAN,RAZ", "SCREEN,RAZ", CallByName, "Raz", 0, kNone, 0, nullptr},
    {"ECRAN,ECRANVERSFICHIER", "SCREEN,SCREENTOFILE", CallByName, "EcranVersFichier", 0, kNone, 0, nullptr},
    {"ECRAN,FICHIERVERSECRAN", "SCREEN,FILETOSCREEN", CallByName, "FichierVersEcran", 0, kNone, 0, nullptr},
    {"AFFICHE,", "DISPLAY,", DisplayValue, nullptr, 0, kNone, 0, nullptr},
    {"_ATL,", "_ATL,", AssignLongText, nullptr, 0, kNone, 0, nullptr},
    {"LISTE,SELECT,", "LIST,SELECT,", SelectInList, "Liste", 0, kNone, 0, nullptr},
    {"LISTE,AJOUTE,", "LIST,ADD,", DisplayValue, "ListeAjoute", 0, 8, 1, nullptr},
    {"LISTE,CHERCHE,", "LIST,SEARCH,", CallByName, "ListeCherche", 4, 93, 1, "FF1"},
    {"LISTE,INSERE,", "LIST,INSERT,", InsertOrModify, "ListeIns\xE8re", 0, 132, 1, nullptr},
    {"LISTE,MODIFIE,", "LIST,MODIFY,", InsertOrModify, "ListeModifie", 0, 14, 1, nullptr},
    {"LISTE,OCCURRENCE,", "LIST,COUNT,", CallByName, "ListeOccurrence", 6, kNone, 0, nullptr},
    {"LISTE,POSITION,", "LIST,POSITION,", CallByName, "ListePosition", 6, kNone, 0, nullptr},
    {"LISTE,RECUP,", "LIST,GET,", GetValue, nullptr, 0, kNone, 0, nullptr},
    {"LISTE,SUPPRIME,", "LIST,DELETE,", DeleteFromList, "ListeSupprime", 0, kNone, 0, nullptr},
    {"TABLE,AFFICHE,", "TABLE,DISPLAY,", CallByName, "TableAffiche", 5, kNone, 0, nullptr},
    {"TABLE,AJOUTE,", "TABLE,ADD,", DisplayValue, "TableAjoute", 0, 20, 1, nullptr},
    {"TABLE,CHERCHE,", "TABLE,SEARCH,", CallByName, "TableCherche", 4, 72, 0, "FF"},
    {"TABLE,COLONNE,", "TABLE,COL,", GetValue, nullptr, 0, kNone, 0, nullptr},
    {"TABLE,ENREGISTRE,", "TABLE,SAVE,", CallByName, "TableEnregistre", 6, kNone, 0, nullptr},
    {"TABLE,INSERE,", "TABLE,INSERT,", InsertOrModify, "TableIns\xE8re", 0, 144, 2, nullptr},
    {"TABLE,MODIFIE,", "TABLE,MODIFY,", InsertOrModify, "TableModifie", 0, 145, 1, nullptr},
    {"TABLE,OCCURRENCE,", "TABLE,COUNT,", CallByName, "TableOccurrence", 6, kNone, 0, nullptr},
    {"TABLE,POSITION,", "TABLE,POSITION,", CallByName, "TablePosition", 6, kNone, 0, nullptr},
    {"TABLE,RECUP,", "TABLE,GET,", GetValue, nullptr, 0, kNone, 0, nullptr},
    {"TABLE,SELECT,", "TABLE,SELECT,", SelectInList, "Table", 0, kNone, 0, nullptr},
    {"TABLE,SUPPRIME,", "TABLE,DELETE,", DeleteFromList, "TableSupprime", 0, kNone, 0, nullptr},
    {"ECRAN,SELECT,", "SCREEN,SELECT,", SetScreenState, nullptr, 0, kNone, 0, nullptr},
    {"FinProgramme", "FinProgramme", EndProgram, nullptr, 0, kNone, 0, nullptr},
    {"BEEP", "BEEP", CallByName, "Bip", 0, kNone, 0, nullptr},
    {"CONFIRMER,", "YNC,", CallByName, "Confirmer", 0, kNone, 0, nullptr},
    {"ERREUR,", "ERROR,", CallByName, "Erreur", 0, kNone, 0, nullptr},
    {"INFO,", "INFO,", CallByName, "Info", 0, 0, 0, "A"},
    {"MESSAGE,", "MESSAGE,", CallByName, "Message", 0, kNone, 0, nullptr},
    {"OUINON,", "YESNO,", CallByName, "OuiNon", 0, kNone, 0, nullptr},
    {"WINDOWS,TCOURANT,", "WINDOWS,TCURRENT,", CallByName, "TitreEnCours", 0, kNone, 0, nullptr},
    {"WINDOWS,TITRE,", "WINDOWS,TITTLE,", CallByName, "TitreSuivant", 0, kNone, 0, nullptr},
    {"WINDOWS,TSUIVANT,", "WINDOWS,TNEXT,", CallByName, "TitreSuivant", 0, kNone, 0, nullptr},
    {"ESPACE,", "SPACE,", CallByName, "ChampSansEspace", 2, kNone, 0, nullptr},
    {"OPTION,ESPACE,", "OPTION,SPACE,", CallByName, "ChampSansEspace", 2, kNone, 0, nullptr},
    {"OPTION,TEST,", "OPTION,TEST,", SetTrace, nullptr, 2, kNone, 0, nullptr},
    {"TEST,", "TEST,", SetTrace, nullptr, 2, kNone, 0, nullptr},
    {"OPTION,VERSION", "OPTION,VERSION", CallByName, "VersionOrvane", 0, kNone, 0, nullptr},
    {"SABLIER,", "HOUR,", CallByName, "Sablier", 2, kNone, 0, nullptr},
    {"EXECUTE,", "EXECUTE,", RunEventCode, nullptr, 0, kNone, 0, nullptr},
    {"FENETRE", "NBRW", WindowCount, nullptr, 0, kNone, 0, nullptr},
    {"HANDLE", "HANDLE", CallByName, "Handle", 0, kNone, 0, nullptr},
    {"HANDLE,", "HANDLE,", CallByName, "Handle", 1, kNone, 0, nullptr},
    {"HSMENU,ETAT,", "HSMENU,STATUS,", CallByName, "MenuEtat", 3, kNone, 0, nullptr},
    {"HSMENU,LIBELLE,", "HSMENU,LABEL,", CallByName, "MenuLibell\xE9", 3, kNone, 0, nullptr},
    {"HSMENU,MARQUAGE,", "HSMENU,MARK,", CallByName, "MenuMarquage", 3, kNone, 0, nullptr},
    {"HSMENU,SELECT,", "HSMENU,SELECT,", MenuSelect, "MenuSelectPlus", 3, kNone, 0, nullptr},
    {"HSMENU,NOM,", "HSMENU,NAME,", IgnoreCommand, nullptr, 0, kNone, 0, nullptr},
    {"IIMPRIMEETAT,", "IPRINTREPORT,", PrintReport, nullptr, 0, kNone, 0, nullptr},
    {"LCOMMANDE", "COMMAND", CallByName, "LigneCommande", 0, kNone, 0, nullptr},
    {"MULTITACHE,", "YIELD,", CallByName, "Multitache", 6, kNone, 0, nullptr},
    {"NATION,", "NATION,", CallByName, "nation", 6, kNone, 0, nullptr},
    {"SONINIT,", "WAVINIT,", IgnoreCommand, nullptr, 6, kNone, 0, nullptr},
    {"SONJOUE,", "WAVPLAY,", CallByName, "Son", 0, kNone, 0, nullptr},
    {"STYLE,", "STYLE,", IgnoreCommand, nullptr, 6, kNone, 0, nullptr},
    {"JTCTX", "JTCTX", DatabaseContextCommand, nullptr, 6, kNone, 0, nullptr},
};
// Adding or removing a row means changing kCommandCount as well, or the build stops here.
static_assert(sizeof(kCommands) / sizeof(kCommands[0]) == kCommandCount);

}  // namespace

std::span<const CommandEntry> CommandTable() { return kCommands; }

// Answers null when no row matches, with the argument left untouched; DispatchCommand then runs
// the text as a statement. The entry lies in the static table, so the pointer stays valid.
const CommandEntry* FindLegacyCommand(std::string_view text, std::string& argument) {
  // A command that spells a keyword in full gets that keyword's entry: matching by the
  // first letters alone would give "TABLE,COUNT," to the earlier "TABLE,COL," ("CO").
  for (const CommandEntry& entry : kCommands) {
    if (MatchKeywordExactly(text, entry.m_pszFrench, argument) ||
        MatchKeywordExactly(text, entry.m_pszEnglish, argument)) {
      return &entry;
    }
  }
  // Abbreviations get their turn only after the whole table has been tried in full spelling.
  // "ECRA,REC,EDT1" then finds "ECRAN,RECUP," by four and three letters, with the argument "EDT1".
  for (const CommandEntry& entry : kCommands) {
    if (MatchKeyword(text, entry.m_pszFrench, argument) || MatchKeyword(text, entry.m_pszEnglish, argument)) {
      return &entry;
    }
  }
  return nullptr;
}

std::string TrimText(std::string_view text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A sign, a point or a space makes the answer false, so -5 and 1.5 are quoted as texts by
// FormatArgument. An empty text answers true.
bool IsAllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Doubles each quote inside the text, so that it cannot end the literal early: a"b becomes "a""b".
std::string QuoteLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string FormatArgument(std::string_view text, bool commaPrefix, bool quote, bool unlessNumeric) {
  std::string t = TrimText(text);
  // An empty argument gives nothing at all, not even the comma, so callers can join optional
  // arguments without checking them.
  if (t.empty()) return t;
  if (quote && !(unlessNumeric && IsAllDigits(t))) t = QuoteLiteral(t);
  // The comma is added after quoting and so stands outside the literal: abc becomes ,"abc" and 12
  // may become ,12.
  if (commaPrefix) t.insert(t.begin(), ',');
  return t;
}

std::string ArgumentField(std::string_view arguments, size_t n, bool commaPrefix, bool quote, bool unlessNumeric) {
  // An argument that is always quoted takes everything after the n-th comma, so its own commas
  // stay inside the literal; the other forms stop at the next comma.
  const std::string field = quote && !unlessNumeric ? AfterComma(arguments, n) : Field(arguments, n);
  return FormatArgument(field, commaPrefix, quote, unlessNumeric);
}

std::string FieldAndRest(std::string_view arguments) {
  return ArgumentField(arguments, 0, false, true, true) + ArgumentField(arguments, 1, true, true, false);
}

// For "A,B,C", n = 1 gives "B". A missing field and an empty one both give an empty text, and
// spaces are kept, so callers trim where it matters.
std::string Field(std::string_view arguments, size_t n) {
  std::string rest = AfterComma(arguments, n);
  if (n > 0 && rest.empty()) return rest;
  return rest.substr(0, rest.find(','));
}

// Turns the command's comma notation into an index: "TAB,2" becomes TAB[2]. A text without a comma
// comes back unchanged, with no bracket added.
std::string Bracket(std::string_view text) {
  if (text.find(',') == std::string_view::npos) return std::string(text);
  std::string out(text);
  for (char& c : out) {
    if (c == ',') c = '[';
  }
  return out + "]";
}

bool StripCrOption(std::string& text) {
  const size_t slash = text.rfind('/');
  if (slash == std::string::npos) return false;
  const std::string tail = TrimText(std::string_view(text).substr(slash));
  const bool crOption = LooseEquals(tail.c_str(), "/CR");
  // Joins what stood before the slash with what follows the three characters of the option, which
  // keeps the closing quote that OpenWindow adds: "LIB /CR" becomes "LIB".
  text = TrimText(text.substr(0, slash) + (tail.size() > 3 ? tail.substr(3) : std::string()));
  return crOption;
}

// Reads leading digits only: "12a" gives 12, while an empty text, a sign or a leading space gives
// 0.
int32_t ToInteger(std::string_view text) {
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is; too
    // large a number gives 2147483647.
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

bool TextEquals(std::string_view a, std::string_view b) {
  // An empty text equals only another empty one, decided here without LooseEquals. The copies
  // below supply the closing NUL, which a string_view does not guarantee.
  if (a.empty()) return b.empty();
  return LooseEquals(std::string(a).c_str(), std::string(b).c_str());
}

}  // namespace qz::le
