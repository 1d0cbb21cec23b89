#pragma once
// A control in the page description's form, for the tests of the kinds that read it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>

#include "controls/framework/control/VisualElement.h"
#include "controls/framework/control/tests/LegacyControlBlock.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/SavedBytes.h"

namespace qz::test {

// A control of the description form: its type code, the older control level (holding
// first the style record that a control of the kind saves), then what its own levels
// read.
inline Bytes Described(int32_t type, const Bytes& rest) {
  CElement* made = nullptr;
  EXPECT_EQ(CreateControl(type, nullptr, false, made), 1);
  CElementRef control(made);
  CSerialStream style(0, 0);
  if (made) {
    if (IElementStyleRecord* record = dynamic_cast<CVisualElement&>(*made).GetStyleRecord()) record->SaveState(style);
  }
  const Bytes level(std::begin(kLegacyControl606), std::end(kLegacyControl606));
  uint32_t length = 0;
  std::memcpy(&length, level.data() + 4, 4);
  return Le32(uint32_t(type)) << Bytes(level.begin(), level.begin() + 4) << Le32(length + style.GetLength())
                              << Data(style) << Bytes(level.begin() + 8, level.end()) << rest;
}

}  // namespace qz::test
