#pragma once
// CHeldValue: a value most elements never set (a caption, a pending value), made at
// its first set. While none is made it costs one pointer and reads as an empty value.
#include <cstdint>
#include <memory>

#include "foundation/values/Value.h"

namespace qz {

class CSerialStream;

class CHeldValue {
 public:
  CHeldValue() = default;
  CHeldValue(const CHeldValue&) = delete;
  CHeldValue& operator=(const CHeldValue&) = delete;

  // The value, or an empty value while none is made.
  const CValue& View() const;
  operator const CValue&() const { return View(); }  // NOLINT: reads as the value
  // The value, made (empty) when none is held.
  CValue& Get() {
    if (!m_pValue) m_pValue = std::make_unique<CValue>();
    return *m_pValue;
  }
  bool IsMade() const { return m_pValue != nullptr; }

  CHeldValue& operator=(const CValue& value) {
    Get().Assign(value);
    return *this;
  }
  void Assign(const CValue& value) { Get().Assign(value); }
  bool IsEmpty() const { return !m_pValue || m_pValue->IsEmpty(); }
  bool IsNull() const { return m_pValue && m_pValue->IsNull(); }
  uint8_t GetTypeCode() const { return View().GetTypeCode(); }
  [[nodiscard]] int32_t GetSmallInt(int32_t& out) const { return View().GetSmallInt(out); }
  [[nodiscard]] int32_t GetAsString(CRefString& out, const ConversionOptions* options) const {
    return View().GetAsString(out, options);
  }
  // Empties the value (a made value is kept, so references to it stay good).
  void Clear() {
    if (m_pValue) m_pValue->Clear();
  }
  int32_t SetInt(int32_t value) { return Get().SetInt(value); }
  [[nodiscard]] int32_t SetText(const char16_t* text) { return Get().SetText(text); }
  [[nodiscard]] int32_t SetString(const CRefString& text) { return Get().SetString(text); }
  // The value's saved form (an empty value's when none is made).
  void Save(CSerialStream& stream);
  // A saved value; an empty one makes nothing.
  void Load(CSerialStream& stream);

 private:
  std::unique_ptr<CValue> m_pValue;
};

}  // namespace qz
