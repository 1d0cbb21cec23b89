#pragma once
// The stand-in virtual machine: a tiny interpreter of the statements and calls that
// qz240le sends, which records everything it receives.
//
// Language accepted (enough for the command table's statements):
//   statement  := reference "=" expression | expression
//   expression := term (("+" | "-") term)*      term := factor (("*" | "/") factor)*
//   factor     := number | "text" | reference | name "(" [expression ("," expression)*] ")"
//               | "(" expression ")" | "-" factor
//   reference  := name ("." name | ".." name | "[" expression "]")*
// Texts are in double quotes, a quote inside written twice. Names are case-insensitive
// and may hold code-page 1252 letters ("NombreFenêtre"). Integers that pass 32 bits
// become 64-bit; a number with "." is a double. Vrai and Faux are 1 and 0. An unknown
// bare name inside a statement stands for itself (a control or a constant such as
// trtCLIC); evaluating an unknown element on its own, or reading an unknown property,
// fails with kQzVmUnknownElement.
//
// Built-in functions: Abs, Ouvre/Utilise (open a window and deliver the queued events
// to the callbacks, the first one an empty mode-1 event), Ferme (closes the current
// window), FinProgramme (closes every window), NombreFenêtre, FenEnCours. Any other
// function is recorded and answers what the tests configured (no value by default).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "extlang/VmInterface.h"
#include "standins/qz240vm/DatabaseContext.h"
#include "standins/qz240vm/HostObjects.h"

namespace qz::standin {

struct VmValue {
  enum class Kind { None, Int, Int64, Double, Text };
  Kind kind = Kind::None;
  int64_t i = 0;
  double d = 0;
  std::string text;

  static VmValue Integer(int64_t v);
  static VmValue Real(double v);
  static VmValue Text(std::string v);
  // As the language writes it: texts in double quotes, numbers bare.
  std::string Literal() const;
  std::string AsText() const;
  double AsDouble() const;
  int64_t AsInteger() const;
};

class StandinVm {
 public:
  static StandinVm& Instance();

  // Entry points (each answers a code, 0 = success).
  int32_t Init(qz::le::VmContextBlock* ctx, qz::le::VmInitParameters* parameters);
  int32_t Term(qz::le::VmContextBlock* ctx);
  int32_t Execute(qz::le::VmContextBlock* ctx, const char* statement);
  int32_t Evaluate(qz::le::VmContextBlock* ctx, const char* expression, bool record = true);
  int32_t Push(const void* value, int32_t type);
  int32_t CallByNumber(qz::le::VmContextBlock* ctx, int32_t number, int32_t variant, int32_t count);
  int32_t WriteElement(const char* element, int32_t index);
  int32_t PrepareText(qz::le::VmContextBlock* ctx, int32_t a, int32_t b, int32_t c);
  int32_t SetCallback(int32_t mode, qz::le::VmEventCallback callback, void* context);
  int32_t RaiseEvent(int32_t mode, const char* text);
  void* DatabaseContextObject() { return static_cast<qz::le::IWideDatabaseContext*>(&m_database); }
  StandinDatabaseContext& Database() { return m_database; }
  StandinRuntime& Runtime() { return m_runtime; }
  StandinStringService& StringService() { return m_strings; }

  // Recording and test controls.
  void Record(std::string line);
  std::string LogText();
  // Forgets the log only (elements, windows and queued events stay).
  void ClearLog();
  void Reset();
  void SetElement(const std::string& name, const std::string& expression);
  void SetFunctionResult(const std::string& function, const std::string& expression);
  void SetFunctionCode(const std::string& function, int32_t code);
  void SetCallStatus(int32_t status);
  void SetInitCode(int32_t code);
  void QueueEvent(int32_t mode, const std::string& text);
  // The most recently initialised context block that has not been terminated.
  qz::le::VmContextBlock* LastContext();

  // Used by the interpreter.
  bool LookupElement(const std::string& key, VmValue& out);
  void StoreElement(const std::string& key, const VmValue& value);
  bool FunctionAnswer(const std::string& upperName, int32_t& code, VmValue& result);
  int32_t OpenWindow(const std::string& name);
  void CloseWindow();
  void EndProgram();
  int32_t WindowCount();
  std::string CurrentWindow();

 private:
  struct Window {
    std::string name;
    bool open = true;
  };
  void StoreResult(qz::le::VmContextBlock* ctx, const VmValue& value);
  bool NextEvent(int32_t& mode, std::string& text);

  std::mutex m_lock;  // guards the fields below; never held while calling back
  std::vector<std::string> m_log;
  std::map<std::string, VmValue> m_elements;
  std::map<std::string, std::string> m_functionResults;
  std::map<std::string, int32_t> m_functionCodes;
  std::vector<std::pair<int32_t, std::string>> m_events;
  std::vector<std::shared_ptr<Window>> m_windows;
  std::vector<VmValue> m_pushed;
  int32_t m_callStatus = 0;
  int32_t m_initCode = 0;
  std::string m_preparedText;
  VmValue m_lastValue;
  std::vector<qz::le::VmContextBlock*> m_contexts;  // initialised, not yet terminated
  qz::le::VmEventCallback m_callbacks[2] = {nullptr, nullptr};
  void* m_callbackContexts[2] = {nullptr, nullptr};
  StandinRuntime m_runtime;
  StandinStringService m_strings;
  StandinDatabaseContext m_database;
};

// Upper-cases ASCII letters (element and function names are case-insensitive).
std::string UpperAscii(std::string text);

}  // namespace qz::standin
