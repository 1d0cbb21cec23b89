// Stand-in of the runtime's operator hooks, bound by the module through
// bInitVKCalcFromVM. Every hook records its call (name, the two type words, the
// context); the comparisons answer for numbers and texts:
//   nEgaliteEx 1 equal / 0 not, nSuperieurEx 1 when a > b, nInferieurEx 1 when a < b,
//   nComparaisonEx -1, 0 or 1, bCanCompareEx 1 when both operands are comparable;
// 1001 when an operand is neither a number nor a text. The other hooks answer 0.
//
// Built twice: into libqzhostrt.so, and without nModuloEx (QZ_STANDIN_WITHOUT_MODULO)
// into libqzhostops_nomod.so, a runtime that lacks the last hook.
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/values/ValueData.h"
#include "platform/Export.h"
#ifndef QZ_STANDIN_WITHOUT_MODULO
#include "standins/host/HostRecord.h"
#endif

namespace qz::standin {
namespace {

constexpr int32_t kNotComparable = 1001;

void RecordOperator(const char* name, int32_t typeA, int32_t typeB, void* context) {
#ifndef QZ_STANDIN_WITHOUT_MODULO
  RecordHostCall(name, {typeA, typeB, reinterpret_cast<intptr_t>(context)});
#else
  (void)name, (void)typeA, (void)typeB, (void)context;
#endif
}

template <typename T>
T LoadOperand(const void* payload) {
  T value;
  std::memcpy(&value, payload, sizeof value);
  return value;
}

// An operand read as a number or a text.
struct Operand {
  bool isNumber = false;
  bool isText = false;
  double number = 0;
  std::u16string text;
};

Operand Read(const void* payload, int32_t type) {
  Operand o;
  if (payload == nullptr) return o;
  switch (type & 0xFF) {
    case kTypeBoolean: case kTypeInt32: o.number = LoadOperand<int32_t>(payload); o.isNumber = true; break;
    case kTypeUInt32: o.number = LoadOperand<uint32_t>(payload); o.isNumber = true; break;
    case kTypeUInt8: o.number = LoadOperand<uint8_t>(payload); o.isNumber = true; break;
    case kTypeInt8: o.number = LoadOperand<int8_t>(payload); o.isNumber = true; break;
    case kTypeUInt16: o.number = LoadOperand<uint16_t>(payload); o.isNumber = true; break;
    case kTypeInt16: o.number = LoadOperand<int16_t>(payload); o.isNumber = true; break;
    case kTypeInt64: o.number = double(LoadOperand<int64_t>(payload)); o.isNumber = true; break;
    case kTypeUInt64: o.number = double(LoadOperand<uint64_t>(payload)); o.isNumber = true; break;
    case kTypeFloat: o.number = LoadOperand<float>(payload); o.isNumber = true; break;
    case kTypeDouble: o.number = LoadOperand<double>(payload); o.isNumber = true; break;
    case kTypeWideText:
    case kTypeWideOwned: {
      const auto* text = LoadOperand<const char16_t*>(payload);
      o.text = text != nullptr ? text : u"";
      o.isText = true;
      break;
    }
    default:
      break;
  }
  return o;
}

// -1, 0, 1, or kNotComparable.
int32_t Order(const void* a, int32_t typeA, const void* b, int32_t typeB) {
  const Operand x = Read(a, typeA);
  const Operand y = Read(b, typeB);
  if (x.isNumber && y.isNumber) return x.number < y.number ? -1 : x.number > y.number ? 1 : 0;
  if (x.isText && y.isText) return x.text < y.text ? -1 : x.text > y.text ? 1 : 0;
  return kNotComparable;
}

}  // namespace
}  // namespace qz::standin

#define QZ_OPERATOR_HOOK(NAME, BODY)                                                                    \
  QZ_EXPORT int32_t NAME(const void* a, int32_t typeA, const void* b, int32_t typeB, void* context, int32_t, \
                         int32_t) {                                                                     \
    qz::standin::RecordOperator(#NAME, typeA, typeB, context);                                         \
    const int32_t order = qz::standin::Order(a, typeA, b, typeB);                                      \
    (void)order;                                                                                       \
    BODY                                                                                               \
  }

#define QZ_COMPARISON(NAME, TEST) \
  QZ_OPERATOR_HOOK(NAME, if (order == qz::standin::kNotComparable) return order; return (TEST) ? 1 : 0;)
#define QZ_PLAIN(NAME) QZ_OPERATOR_HOOK(NAME, return 0;)

QZ_OPERATOR_HOOK(bCanCompareEx, return order == qz::standin::kNotComparable ? 0 : 1;)
QZ_PLAIN(wAjouteEx)
QZ_PLAIN(wSoustraitEx)
QZ_PLAIN(wMultiplieEx)
QZ_PLAIN(wDiviseEx)
QZ_PLAIN(wModuloEx)
QZ_OPERATOR_HOOK(nComparaisonEx, return order;)
QZ_COMPARISON(nEgaliteEx, order == 0)
QZ_COMPARISON(nSuperieurEx, order > 0)
QZ_COMPARISON(nInferieurEx, order < 0)
QZ_PLAIN(nPresqueEgalEx)
QZ_PLAIN(nSoupleEgalEx)
QZ_PLAIN(nCommenceParEx)
QZ_PLAIN(nCommenceParSoupleEx)
QZ_PLAIN(nCommenceParTresSoupleEx)
QZ_PLAIN(nContientEx)
QZ_PLAIN(nContientSoupleEx)
QZ_PLAIN(nContientTresSoupleEx)
QZ_PLAIN(nTermineParEx)
QZ_PLAIN(nTermineParSoupleEx)
QZ_PLAIN(nTermineParTresSoupleEx)
QZ_PLAIN(nETLogiqueEx)
QZ_PLAIN(nOULogiqueEx)
QZ_PLAIN(nNONLogiqueEx)
QZ_PLAIN(nNegationEx)
QZ_PLAIN(nAdditionEx)
QZ_PLAIN(nSoustractionEx)
QZ_PLAIN(nMultiplicationEx)
QZ_PLAIN(nDivisionEx)
#ifndef QZ_STANDIN_WITHOUT_MODULO
QZ_PLAIN(nModuloEx)
#endif
