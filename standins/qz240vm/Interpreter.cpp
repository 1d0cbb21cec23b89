/*
 * Evaluates statements and expressions straight from their source text by recursive descent,
 * without building a tree. RunStatement and EvaluateExpression are the ways in; sums call
 * products, products call factors, and factors recurse for parentheses, indexes and call
 * arguments. All of them advance the shared cursor m_pos, return 0 or an error code, and hand the
 * value back through a reference. Elements, function answers and windows belong to the virtual
 * machine. Because evaluation happens while parsing, calls made before a syntax error is met have
 * already taken effect.
 */
#include "standins/qz240vm/Interpreter.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "standins/qz240vm/QzVmTest.h"

namespace qz::standin {
namespace {

// Bounds the recursion so that deeply nested text ends in a syntax error instead of exhausting the
// stack. The outermost expression is level 1, so 63 nested parentheses pass and a 64th fails.
constexpr int kMaxDepth = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void Interpreter::SkipSpaces() {
  while (m_pos < m_src.size() && (m_src[m_pos] == ' ' || m_src[m_pos] == '\t' || m_src[m_pos] == '\r' ||
                                  m_src[m_pos] == '\n'))
    ++m_pos;
}

bool Interpreter::AtEnd() {
  SkipSpaces();
  return m_pos >= m_src.size();
}

bool Interpreter::Accept(char c) {
  SkipSpaces();
  if (m_pos < m_src.size() && m_src[m_pos] == c) {
    ++m_pos;
    return true;
  }
  return false;
}

bool Interpreter::IsNameStart(char c) const {
  // Bytes from 0x80 up count as letters, which lets accented names through. The cast matters where
  // char is signed, as such bytes would otherwise compare as negative.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool Interpreter::IsNameChar(char c) const { return IsNameStart(c) || IsDigit(c); }

// Returns an empty string when no name starts here; callers test for that to report a syntax
// error.
std::string Interpreter::ParseName() {
  SkipSpaces();
  size_t start = m_pos;
  if (m_pos < m_src.size() && IsNameStart(m_src[m_pos])) {
    while (m_pos < m_src.size() && IsNameChar(m_src[m_pos])) ++m_pos;
  }
  return m_src.substr(start, m_pos - start);
}

// Builds the key under which the machine stores an element, with the cursor just behind the first
// name. Names are upper-cased and an index is replaced by its value, so win.edit[1+1] becomes
// WIN.EDIT[2]. A text index keeps its case.
int32_t Interpreter::ParseReference(std::string first, Reference& ref) {
  ref.key = UpperAscii(first);
  ref.simple = true;
  ref.property = false;
  for (;;) {
    // The double dot has to be tested before the single one, which would otherwise take the first
    // dot and then find no name.
    if (m_pos + 1 < m_src.size() && m_src[m_pos] == '.' && m_src[m_pos + 1] == '.') {
      m_pos += 2;
      std::string name = ParseName();
      if (name.empty()) return kQzVmSyntaxError;
      ref.key += ".." + UpperAscii(name);
      ref.simple = false;
      ref.property = true;
    } else if (m_pos < m_src.size() && m_src[m_pos] == '.') {
      ++m_pos;
      std::string name = ParseName();
      if (name.empty()) return kQzVmSyntaxError;
      ref.key += "." + UpperAscii(name);
      ref.simple = false;
      ref.property = false;
    } else if (m_pos < m_src.size() && m_src[m_pos] == '[') {
      ++m_pos;
      VmValue index;
      if (int32_t code = ParseExpression(index)) return code;
      if (!Accept(']')) return kQzVmSyntaxError;
      ref.key += "[" + index.AsText() + "]";
      ref.simple = false;
      ref.property = false;
    } else {
      return 0;
    }
  }
}

int32_t Interpreter::ReadReference(const Reference& ref, VmValue& out) {
  // Stored elements come first, so an element named VRAI or FAUX hides the constant.
  if (m_vm.LookupElement(ref.key, out)) return 0;
  if (ref.key == "VRAI") {
    out = VmValue::Integer(1);
    return 0;
  }
  if (ref.key == "FAUX") {
    out = VmValue::Integer(0);
    return 0;
  }
  return kQzVmUnknownElement;
}

int32_t Interpreter::ParseExpression(VmValue& out) {
  if (++m_depth > kMaxDepth) return kQzVmSyntaxError;
  int32_t code = ParseTerm(out);
  // Looping instead of recursing on the right side makes the operators left-associative: 10-3-2 is
  // (10-3)-2 = 5.
  while (code == 0) {
    char op;
    if (Accept('+')) {
      op = '+';
    } else if (Accept('-')) {
      op = '-';
    } else {
      break;
    }
    VmValue right;
    if ((code = ParseTerm(right)) != 0) break;
    // One text operand is enough to make + a concatenation, decided pair by pair from the left:
    // 1+2+"a" gives 3a, while "a"+1+2 gives a12. Minus has no text form and goes on to the numeric
    // branches.
    if (op == '+' && (out.kind == VmValue::Kind::Text || right.kind == VmValue::Kind::Text)) {
      out = VmValue::Text(out.AsText() + right.AsText());
    } else if (out.kind == VmValue::Kind::Double || right.kind == VmValue::Kind::Double) {
      out = VmValue::Real(op == '+' ? out.AsDouble() + right.AsDouble() : out.AsDouble() - right.AsDouble());
    } else {
      // Unsigned arithmetic wraps on overflow, where signed overflow would be undefined.
      uint64_t a = static_cast<uint64_t>(out.AsInteger()), b = static_cast<uint64_t>(right.AsInteger());
      out = VmValue::Integer(static_cast<int64_t>(op == '+' ? a + b : a - b));
    }
  }
  --m_depth;
  return code;
}

int32_t Interpreter::ParseTerm(VmValue& out) {
  int32_t code = ParseFactor(out);
  while (code == 0) {
    char op;
    if (Accept('*')) {
      op = '*';
    } else if (Accept('/')) {
      op = '/';
    } else {
      break;
    }
    VmValue right;
    if ((code = ParseFactor(right)) != 0) break;
    // Division yields a real even for two integers, and a zero divisor is refused before dividing.
    if (op == '/') {
      double divisor = right.AsDouble();
      if (divisor == 0) return kQzVmSyntaxError;
      out = VmValue::Real(out.AsDouble() / divisor);
    } else if (out.kind == VmValue::Kind::Double || right.kind == VmValue::Kind::Double) {
      out = VmValue::Real(out.AsDouble() * right.AsDouble());
    } else {
      out = VmValue::Integer(static_cast<int64_t>(static_cast<uint64_t>(out.AsInteger()) *
                                                  static_cast<uint64_t>(right.AsInteger())));
    }
  }
  return code;
}

int32_t Interpreter::ParseFactor(VmValue& out) {
  SkipSpaces();
  if (m_pos >= m_src.size()) return kQzVmSyntaxError;
  const char c = m_src[m_pos];
  if (c == '-') {
    ++m_pos;
    // ParseFactor calls itself here without passing through ParseExpression, so a long run of
    // minus signs needs its own depth count.
    if (++m_depth > kMaxDepth) return kQzVmSyntaxError;
    int32_t code = ParseFactor(out);
    --m_depth;
    if (code) return code;
    if (out.kind == VmValue::Kind::Double) {
      out = VmValue::Real(-out.d);
    } else {
      // Subtracting from an unsigned zero keeps the smallest 64-bit integer defined; its negation
      // does not fit and it comes back unchanged.
      out = VmValue::Integer(static_cast<int64_t>(0 - static_cast<uint64_t>(out.AsInteger())));
    }
    return 0;
  }
  if (c == '(') {
    ++m_pos;
    int32_t code = ParseExpression(out);
    if (code) return code;
    return Accept(')') ? 0 : kQzVmSyntaxError;
  }
  if (c == '"') {
    std::string text;
    ++m_pos;
    for (;;) {
      if (m_pos >= m_src.size()) return kQzVmSyntaxError;
      if (m_src[m_pos] == '"') {
        // A doubled quote stands for one quote inside the text: "a""b" reads as a"b.
        if (m_pos + 1 < m_src.size() && m_src[m_pos + 1] == '"') {
          text.push_back('"');
          m_pos += 2;
          continue;
        }
        ++m_pos;
        break;
      }
      text.push_back(m_src[m_pos++]);
    }
    out = VmValue::Text(std::move(text));
    return 0;
  }
  if (IsDigit(c)) {
    size_t start = m_pos;
    while (m_pos < m_src.size() && IsDigit(m_src[m_pos])) ++m_pos;
    bool real = false;
    // The dot belongs to the number only when a digit follows; otherwise it stays unread for the
    // caller.
    if (m_pos + 1 < m_src.size() && m_src[m_pos] == '.' && IsDigit(m_src[m_pos + 1])) {
      real = true;
      ++m_pos;
      while (m_pos < m_src.size() && IsDigit(m_src[m_pos])) ++m_pos;
    }
    std::string digits = m_src.substr(start, m_pos - start);
    if (real) {
      out = VmValue::Real(std::strtod(digits.c_str(), nullptr));
    } else {
      // strtoll sets errno on overflow but does not clear it, so a stale ERANGE would reject a
      // valid number.
      errno = 0;
      long long v = std::strtoll(digits.c_str(), nullptr, 10);
      if (errno == ERANGE) return kQzVmSyntaxError;
      out = VmValue::Integer(v);
    }
    return 0;
  }
  if (IsNameStart(c)) {
    size_t start = m_pos;
    std::string name = ParseName();
    SkipSpaces();
    if (m_pos < m_src.size() && m_src[m_pos] == '(') return ParseCall(name, start, out);
    Reference ref;
    if (int32_t code = ParseReference(name, ref)) return code;
    int32_t code = ReadReference(ref, out);
    // The fallback is for bare names only; a dotted or indexed reference that is unknown remains
    // an error.
    if (code == kQzVmUnknownElement && ref.simple && !m_strictElements) {
      // A control name or a constant of the language stands for itself.
      out = VmValue::Text(name);
      return 0;
    }
    return code;
  }
  return kQzVmSyntaxError;
}

int32_t Interpreter::ParseCall(const std::string& name, size_t start, VmValue& out) {
  ++m_pos;  // "("
  std::vector<VmValue> arguments;
  const bool strict = m_strictElements;
  // Arguments may be bare names standing for themselves even when the surrounding expression is
  // strict. The setting is put back after the list, so the rest of the expression is strict again.
  m_strictElements = false;
  if (!Accept(')')) {
    for (;;) {
      VmValue argument;
      if (int32_t code = ParseExpression(argument)) return code;
      arguments.push_back(std::move(argument));
      if (Accept(')')) break;
      if (!Accept(',')) return kQzVmSyntaxError;
    }
  }
  m_strictElements = strict;
  // The log gets the source text of the call, not its argument values. It is written after the
  // arguments are parsed, so inner calls come first: F(G(1)) records G(1), then F(G(1)).
  m_vm.Record("call:" + m_src.substr(start, m_pos - start));
  const std::string upper = UpperAscii(name);
  out = VmValue{};
  int32_t code = 0;
  // An answer prepared in the machine takes precedence over the built-in functions below, so a
  // test can replace ABS or OUVRE.
  if (m_vm.FunctionAnswer(upper, code, out)) return code;
  if (upper == "ABS") {
    if (arguments.size() != 1) return kQzVmSyntaxError;
    const VmValue& v = arguments[0];
    if (v.kind == VmValue::Kind::Double) {
      out = VmValue::Real(std::fabs(v.d));
    } else {
      int64_t i = v.AsInteger();
      out = VmValue::Integer(i < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(i)) : i);
    }
    return 0;
  }
  if (upper == "OUVRE" || upper == "UTILISE") {
    return m_vm.OpenWindow(arguments.empty() ? std::string() : arguments[0].AsText());
  }
  if (upper == "FERME") {
    m_vm.CloseWindow();
    return 0;
  }
  if (upper == "FINPROGRAMME") {
    m_vm.EndProgram();
    return 0;
  }
  // The hex escape ends at T, which is not a hex digit. A letter from A to F in that place would
  // be swallowed into the escape.
  if (upper == "NOMBREFEN\xEATRE") {
    out = VmValue::Integer(m_vm.WindowCount());
    return 0;
  }
  if (upper == "FENENCOURS") {
    out = VmValue::Text(m_vm.CurrentWindow());
    return 0;
  }
  // An unknown function succeeds with a default value; only its log entry shows that it was
  // called.
  return 0;
}

int32_t Interpreter::RunStatement(VmValue& value) {
  value = VmValue{};
  if (AtEnd()) return kQzVmSyntaxError;
  // Assignment: a reference followed by "=".
  size_t start = m_pos;
  if (IsNameStart(m_src[m_pos])) {
    std::string name = ParseName();
    SkipSpaces();
    // A name followed by a parenthesis is a call and cannot be assigned to, so it goes straight to
    // the expression path.
    if (m_pos >= m_src.size() || m_src[m_pos] != '(') {
      Reference ref;
      if (int32_t code = ParseReference(name, ref)) return code;
      if (Accept('=')) {
        VmValue assigned;
        if (int32_t code = ParseExpression(assigned)) return code;
        // Checked before storing, so trailing text as in A=1 2 leaves the element untouched.
        if (!AtEnd()) return kQzVmSyntaxError;
        m_vm.StoreElement(ref.key, assigned);
        return 0;
      }
      // An unknown name is an error here, since the fallback to the name itself exists only in
      // ParseFactor.
      if (AtEnd()) {
        // A reference on its own reads the element.
        return ReadReference(ref, value);
      }
    }
  }
  // Neither an assignment nor a lone reference: the text is parsed again from its beginning as an
  // expression.
  m_pos = start;
  if (int32_t code = ParseExpression(value)) return code;
  return AtEnd() ? 0 : kQzVmSyntaxError;
}

int32_t Interpreter::EvaluateExpression(VmValue& value) {
  value = VmValue{};
  // Unknown bare names must fail here instead of turning into text, except within call arguments,
  // where ParseCall lifts the rule.
  m_strictElements = true;
  if (int32_t code = ParseExpression(value)) return code;
  return AtEnd() ? 0 : kQzVmSyntaxError;
}

// Gives the key an assignment to the same text would store under. Index expressions are evaluated,
// which is why a machine is needed; on failure key is left as it was.
int32_t Interpreter::ReferenceKey(StandinVm& vm, const std::string& text, std::string& key) {
  Interpreter parser(vm, text);
  std::string name = parser.ParseName();
  if (name.empty()) return kQzVmSyntaxError;
  Reference ref;
  if (int32_t code = parser.ParseReference(name, ref)) return code;
  if (!parser.AtEnd()) return kQzVmSyntaxError;
  key = ref.key;
  return 0;
}

}  // namespace qz::standin
