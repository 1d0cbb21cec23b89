/*
 * Receives the calls made to the virtual machine, logs them and answers from state that tests
 * configure. Statement and expression text goes to an Interpreter built for that call, which comes
 * back here for elements, function answers and windows. A successful result passes through
 * StoreResult into the caller's context block, and PrepareText can then turn it into text. Values
 * are pushed first, then consumed by CallByNumber or WriteElement. The mutex is not recursive, so
 * it must be released before running the interpreter or a callback, since both can lock again.
 */
#include "standins/qz240vm/StandinVm.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>

#include "standins/qz240vm/Interpreter.h"
#include "standins/qz240vm/QzVmTest.h"

namespace qz::standin {

using qz::le::VmContextBlock;
using qz::le::VmResultArea;

// Bytes outside a-z pass unchanged, accented letters included: "NombreFenêtre" becomes
// "NOMBREFENêTRE". Names that differ in the case of an accented letter are therefore different
// keys.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The kind follows the range: 2147483647 is Int, 2147483648 is Int64. The full value is in `i`
// either way.
VmValue VmValue::Integer(int64_t v) {
  VmValue value;
  value.kind = v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max() ? Kind::Int
                                                                                                     : Kind::Int64;
  value.i = v;
  return value;
}

VmValue VmValue::Real(double v) {
  VmValue value;
  value.kind = Kind::Double;
  value.d = v;
  return value;
}

VmValue VmValue::Text(std::string v) {
  VmValue value;
  value.kind = Kind::Text;
  value.text = std::move(v);
  return value;
}

// A double keeps six significant digits through %g, so 1234567.0 gives "1.23457e+06". None gives
// an empty text.
std::string VmValue::AsText() const {
  char buffer[64];
  switch (kind) {
    case Kind::Int:
    case Kind::Int64:
      std::snprintf(buffer, sizeof buffer, "%" PRId64, i);
      return buffer;
    case Kind::Double:
      std::snprintf(buffer, sizeof buffer, "%g", d);
      return buffer;
    case Kind::Text:
      return text;
    default:
      return {};
  }
}

// Doubles inner quotes so that the language can read the text back: a"b becomes "a""b".
std::string VmValue::Literal() const {
  if (kind != Kind::Text) return AsText();
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out + "\"";
}

// A text counts for its leading number: "12abc" gives 12 and "abc" gives 0.
double VmValue::AsDouble() const {
  switch (kind) {
    case Kind::Int:
    case Kind::Int64: return static_cast<double>(i);
    case Kind::Double: return d;
    case Kind::Text: return std::strtod(text.c_str(), nullptr);
    default: return 0;
  }
}

int64_t VmValue::AsInteger() const {
  switch (kind) {
    case Kind::Int:
    case Kind::Int64: return i;
    case Kind::Double:
      // Converting a double outside the int64_t range is undefined, so such values give 0. The
      // negated test also catches NaN, which fails both comparisons. Within range the fraction is
      // dropped: -2.7 gives -2.
      if (!(d > -9.2e18 && d < 9.2e18)) return 0;
      return static_cast<int64_t>(d);
    case Kind::Text: return std::strtoll(text.c_str(), nullptr, 10);
    default: return 0;
  }
}

StandinVm& StandinVm::Instance() {
  static StandinVm vm;
  return vm;
}

// Takes the lock itself, so methods that already hold it append to m_log directly.
void StandinVm::Record(std::string line) {
  std::lock_guard guard(m_lock);
  m_log.push_back(std::move(line));
}

std::string StandinVm::LogText() {
  std::lock_guard guard(m_lock);
  std::string text;
  for (const std::string& line : m_log) {
    if (!text.empty()) text.push_back('\n');
    text += line;
  }
  return text;
}

void StandinVm::ClearLog() {
  std::lock_guard guard(m_lock);
  m_log.clear();
}

// Callbacks and initialised contexts stay registered. Window objects are dropped without clearing
// their open flag; an OpenWindow loop still running ends because the event queue is now empty.
void StandinVm::Reset() {
  std::lock_guard guard(m_lock);
  m_log.clear();
  m_elements.clear();
  m_functionResults.clear();
  m_functionCodes.clear();
  m_events.clear();
  m_windows.clear();
  m_pushed.clear();
  m_callStatus = 0;
  m_initCode = 0;
  m_runtime.SetLevel(1);
}

// The name is normalised to the key the interpreter looks up, and the expression is evaluated now,
// so "A+1" stores a number rather than a formula. If either step fails, the element keeps its
// former value.
void StandinVm::SetElement(const std::string& name, const std::string& expression) {
  std::string key;
  if (Interpreter::ReferenceKey(*this, name, key) != 0) return;
  VmValue value;
  Interpreter parser(*this, expression);
  if (parser.EvaluateExpression(value) != 0) return;
  StoreElement(key, value);
}

// Keeps the expression as text; FunctionAnswer evaluates it afresh at each call, so a malformed
// one shows up there as a code.
void StandinVm::SetFunctionResult(const std::string& function, const std::string& expression) {
  std::lock_guard guard(m_lock);
  m_functionResults[UpperAscii(function)] = expression;
}

void StandinVm::SetFunctionCode(const std::string& function, int32_t code) {
  std::lock_guard guard(m_lock);
  m_functionCodes[UpperAscii(function)] = code;
}

void StandinVm::SetCallStatus(int32_t status) {
  std::lock_guard guard(m_lock);
  m_callStatus = status;
}

void StandinVm::SetInitCode(int32_t code) {
  std::lock_guard guard(m_lock);
  m_initCode = code;
}

void StandinVm::QueueEvent(int32_t mode, const std::string& text) {
  std::lock_guard guard(m_lock);
  m_events.emplace_back(mode, text);
}

bool StandinVm::LookupElement(const std::string& key, VmValue& out) {
  std::lock_guard guard(m_lock);
  auto it = m_elements.find(key);
  if (it == m_elements.end()) return false;
  out = it->second;
  return true;
}

void StandinVm::StoreElement(const std::string& key, const VmValue& value) {
  std::lock_guard guard(m_lock);
  m_elements[key] = value;
}

// Returns true when the function has a configured answer, with `code` telling whether it
// succeeded. A non-zero configured code wins over a configured result; a code of 0 falls through
// to the result. The expression is copied out so that the lock is free while it is evaluated.
bool StandinVm::FunctionAnswer(const std::string& upperName, int32_t& code, VmValue& result) {
  std::string expression;
  {
    std::lock_guard guard(m_lock);
    auto failing = m_functionCodes.find(upperName);
    if (failing != m_functionCodes.end() && failing->second != 0) {
      code = failing->second;
      return true;
    }
    auto it = m_functionResults.find(upperName);
    if (it == m_functionResults.end()) return false;
    expression = it->second;
  }
  Interpreter parser(*this, expression);
  code = parser.EvaluateExpression(result);
  return true;
}

// Removes the oldest event before it is delivered, so a callback may queue more or open a window
// that drains the same queue.
bool StandinVm::NextEvent(int32_t& mode, std::string& text) {
  std::lock_guard guard(m_lock);
  if (m_events.empty()) return false;
  mode = m_events.front().first;
  text = m_events.front().second;
  m_events.erase(m_events.begin());
  return true;
}

int32_t StandinVm::OpenWindow(const std::string& name) {
  // Shared ownership keeps the object readable by the loop below after CloseWindow has taken it
  // off the list.
  auto window = std::make_shared<Window>();
  window->name = name;
  {
    std::lock_guard guard(m_lock);
    m_windows.push_back(window);
    m_log.push_back("window:open:" + name);
  }
  // The window runs: its first event is an empty mode-1 event, then the queued user
  // events, each handed to the callback of its mode, until the window is closed or no
  // event is left (the window then stays open and the call returns).
  if (m_callbacks[1]) RaiseEvent(1, "");
  int32_t mode = 0;
  std::string text;
  while (window->open && NextEvent(mode, text)) RaiseEvent(mode, text.c_str());
  return 0;
}

// Closes the window opened last. Clearing the flag stops the OpenWindow loop that is delivering
// its events.
void StandinVm::CloseWindow() {
  std::lock_guard guard(m_lock);
  if (m_windows.empty()) return;
  m_windows.back()->open = false;
  m_log.push_back("window:close:" + m_windows.back()->name);
  m_windows.pop_back();
}

// Closes from the last opened to the first: after A then B, the log shows B closing before A.
void StandinVm::EndProgram() {
  std::lock_guard guard(m_lock);
  while (!m_windows.empty()) {
    m_windows.back()->open = false;
    m_log.push_back("window:close:" + m_windows.back()->name);
    m_windows.pop_back();
  }
}

int32_t StandinVm::WindowCount() {
  std::lock_guard guard(m_lock);
  return static_cast<int32_t>(m_windows.size());
}

std::string StandinVm::CurrentWindow() {
  std::lock_guard guard(m_lock);
  return m_windows.empty() ? std::string() : m_windows.back()->name;
}

// Which number fields are filled depends on the kind: Int sets all three, Int64 leaves m_nValue
// alone, Double sets m_dValue only. Readers must check m_wType first. For a text only the type is
// set; the characters come from PrepareText.
void StandinVm::StoreResult(VmContextBlock* ctx, const VmValue& value) {
  if (!ctx || !ctx->m_pResult) return;
  VmResultArea* area = ctx->m_pResult;
  area->m_pszText = nullptr;
  switch (value.kind) {
    case VmValue::Kind::None:
      area->m_wType = 0;
      break;
    case VmValue::Kind::Int:
      area->m_wType = qz::le::kVmTypeInt32;
      area->m_nValue = static_cast<int32_t>(value.i);
      area->m_i64Value = value.i;
      area->m_dValue = static_cast<double>(value.i);
      break;
    case VmValue::Kind::Int64:
      area->m_wType = qz::le::kVmTypeInt64;
      area->m_i64Value = value.i;
      area->m_dValue = static_cast<double>(value.i);
      break;
    case VmValue::Kind::Double:
      area->m_wType = qz::le::kVmTypeDouble;
      area->m_dValue = value.d;
      break;
    case VmValue::Kind::Text:
      area->m_wType = qz::le::kVmTypeText;
      break;
  }
  std::lock_guard guard(m_lock);
  // Kept because PrepareText converts this value, not the area's fields.
  m_lastValue = value;
}

// The log line comes before the checks, so rejected calls are visible too. The block is kept by
// pointer and must outlive its registration, which Term ends.
int32_t StandinVm::Init(VmContextBlock* ctx, qz::le::VmInitParameters* parameters) {
  std::lock_guard guard(m_lock);
  char line[64];
  std::snprintf(line, sizeof line, "init:%u,%u", parameters ? parameters->m_dwWords[0] : 0u,
                parameters ? parameters->m_dwWords[1] : 0u);
  m_log.push_back(line);
  if (!ctx || ctx->m_wFormat != qz::le::kVmBlockFormat || ctx->m_dwFormat2 != qz::le::kVmBlockFormat2 ||
      !ctx->m_pResult || !ctx->m_pStatus)
    return kQzVmSyntaxError;
  // A block initialised twice is listed once and moves to the end, where LastContext finds it.
  std::erase(m_contexts, ctx);
  m_contexts.push_back(ctx);
  return m_initCode;
}

// After A then B are initialised, terminating B makes A the last context again.
int32_t StandinVm::Term(VmContextBlock* ctx) {
  std::lock_guard guard(m_lock);
  m_log.push_back("term");
  std::erase(m_contexts, ctx);
  return 0;
}

VmContextBlock* StandinVm::LastContext() {
  std::lock_guard guard(m_lock);
  return m_contexts.empty() ? nullptr : m_contexts.back();
}

// Recorded before it runs, so failing statements are logged as well. A failure leaves the previous
// result in place.
int32_t StandinVm::Execute(VmContextBlock* ctx, const char* statement) {
  if (!statement) return kQzVmSyntaxError;
  Record(std::string("execute:") + statement);
  Interpreter interpreter(*this, statement);
  VmValue value;
  int32_t code = interpreter.RunStatement(value);
  if (code == 0) StoreResult(ctx, value);
  return code;
}

int32_t StandinVm::Evaluate(VmContextBlock* ctx, const char* expression, bool record) {
  if (!expression) return kQzVmSyntaxError;
  if (record) Record(std::string("evaluate:") + expression);
  Interpreter interpreter(*this, expression);
  VmValue value;
  int32_t code = interpreter.EvaluateExpression(value);
  if (code == 0) StoreResult(ctx, value);
  return code;
}

// Type 1 pushes the integer 1 whatever `value` is, type 2 reads an int32_t through the pointer,
// and type 5 copies a NUL-terminated text, null counting as empty. A rejected call pushes nothing.
int32_t StandinVm::Push(const void* value, int32_t type) {
  VmValue pushed;
  switch (type) {
    case 1:
      pushed = VmValue::Integer(1);
      break;
    case 2:
      if (!value) return kQzVmSyntaxError;
      pushed = VmValue::Integer(*static_cast<const int32_t*>(value));
      break;
    case 5:
      pushed = VmValue::Text(value ? static_cast<const char*>(value) : "");
      break;
    default:
      return kQzVmSyntaxError;
  }
  std::lock_guard guard(m_lock);
  m_pushed.push_back(std::move(pushed));
  return 0;
}

// Always returns 0; the outcome goes to the context's status area. With two values pushed, a count
// of 2 leaves the configured status and a count of 3 leaves kQzVmSyntaxError.
int32_t StandinVm::CallByNumber(VmContextBlock* ctx, int32_t number, int32_t variant, int32_t count) {
  std::lock_guard guard(m_lock);
  char head[64];
  std::snprintf(head, sizeof head, "appelle:%d,%d,%d(", number, variant, count);
  std::string line = head;
  for (size_t i = 0; i < m_pushed.size(); ++i) {
    if (i) line.push_back(',');
    line += m_pushed[i].Literal();
  }
  m_log.push_back(line + ")");
  // Compared before the list is emptied. The sign test comes first because a negative count would
  // turn into a huge size_t.
  const bool counted = count >= 0 && static_cast<size_t>(count) == m_pushed.size();
  m_pushed.clear();
  if (ctx && ctx->m_pStatus) ctx->m_pStatus->m_nStatus = counted ? m_callStatus : kQzVmSyntaxError;
  return 0;
}

// Writes the last pushed value and discards the others. `index` appears only in the log line, as
// "@2" for 2, and -1 omits it.
int32_t StandinVm::WriteElement(const char* element, int32_t index) {
  VmValue value;
  {
    std::lock_guard guard(m_lock);
    if (m_pushed.empty() || !element) return kQzVmNoValue;
    value = m_pushed.back();
    m_pushed.clear();
    std::string line = std::string("ecrit:") + element + "=" + value.Literal();
    if (index != -1) line += "@" + std::to_string(index);
    m_log.push_back(line);
  }
  // The lock is released by now, since ReferenceKey works through this object and StoreElement
  // locks.
  std::string key;
  if (int32_t code = Interpreter::ReferenceKey(*this, element, key)) return code;
  StoreElement(key, value);
  return 0;
}

int32_t StandinVm::PrepareText(VmContextBlock* ctx, int32_t a, int32_t b, int32_t c) {
  std::lock_guard guard(m_lock);
  char line[64];
  std::snprintf(line, sizeof line, "operation:%d,%d,%d", a, b, c);
  m_log.push_back(line);
  if (!ctx || !ctx->m_pResult) return kQzVmSyntaxError;
  if (a != 5 || b != 5) return kQzVmSyntaxError;
  if (ctx->m_pResult->m_wType == 0) return kQzVmNoValue;
  // The area points into m_preparedText, so the pointer holds only until the next successful
  // PrepareText replaces that string.
  m_preparedText = m_lastValue.AsText();
  ctx->m_pResult->m_pszText = m_preparedText.c_str();
  return 0;
}

// Replaces the mode's earlier registration; a null callback removes it.
int32_t StandinVm::SetCallback(int32_t mode, qz::le::VmEventCallback callback, void* context) {
  if (mode < 0 || mode > 1) return kQzVmSyntaxError;
  Record(mode == 0 ? "setcallback" : "setcompatible");
  std::lock_guard guard(m_lock);
  m_callbacks[mode] = callback;
  m_callbackContexts[mode] = context;
  return 0;
}

// The event is logged even when no callback is registered, which answers 1. Callback and context
// are copied as a pair under the lock and called after its release, so the callback can run
// statements or close windows here.
int32_t StandinVm::RaiseEvent(int32_t mode, const char* text) {
  if (mode < 0 || mode > 1) return 1;
  qz::le::VmEventCallback callback;
  void* context;
  {
    std::lock_guard guard(m_lock);
    callback = m_callbacks[mode];
    context = m_callbackContexts[mode];
    m_log.push_back("event:" + std::to_string(mode) + ":" + (text ? text : ""));
  }
  if (!callback) return 1;
  callback(context, text ? text : "");
  return 0;
}

}  // namespace qz::standin
