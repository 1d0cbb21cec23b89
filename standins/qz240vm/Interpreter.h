#pragma once
// Parser and evaluator of the stand-in virtual machine's tiny language (see
// StandinVm.h for the grammar).
#include <cstdint>
#include <string>

#include "standins/qz240vm/StandinVm.h"

namespace qz::standin {

class Interpreter {
 public:
  Interpreter(StandinVm& vm, std::string source) : m_vm(vm), m_src(std::move(source)) {}

  // Runs a statement; `value` is its value (None for an assignment or a call that
  // answers nothing). Answers a code.
  int32_t RunStatement(VmValue& value);
  // Evaluates an expression on its own (an unknown element fails).
  int32_t EvaluateExpression(VmValue& value);
  // The element key of a reference written as text ("WIN.EDT1", "LIST[3]").
  static int32_t ReferenceKey(StandinVm& vm, const std::string& text, std::string& key);

 private:
  struct Reference {
    std::string key;        // normalised: upper-case names, "[n]" indices
    bool simple = true;     // a single name without "." ".." "[...]"
    bool property = false;  // ends in "..name"
  };
  void SkipSpaces();
  bool AtEnd();
  bool Accept(char c);
  bool IsNameStart(char c) const;
  bool IsNameChar(char c) const;
  std::string ParseName();
  int32_t ParseReference(std::string first, Reference& ref);
  int32_t ParseExpression(VmValue& out);
  int32_t ParseTerm(VmValue& out);
  int32_t ParseFactor(VmValue& out);
  int32_t ParseCall(const std::string& name, size_t start, VmValue& out);
  int32_t ReadReference(const Reference& ref, VmValue& out);

  StandinVm& m_vm;
  std::string m_src;
  size_t m_pos = 0;
  bool m_strictElements = false;  // evaluating an expression on its own
  int m_depth = 0;
};

}  // namespace qz::standin
