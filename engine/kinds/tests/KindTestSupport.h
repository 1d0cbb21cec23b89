#pragma once
// What the kinds' tests share: a control made through its catalogue row, and a page
// saved as its designer saves it, then loaded back into a new page.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/page/Page.h"
#include "foundation/serial/SerialStream.h"
#include "platform/TextCodec.h"

namespace qz::test {

// A control made by the registry's row of `type`, named `alias` and added to the parent
// (which keeps the only reference); null, with a failed expectation, when the row makes
// no `Kind`.
template <class Kind>
Kind* AddKind(CContainerElement* parent, int32_t type, const char* alias) {
  CElement* made = nullptr;
  EXPECT_EQ(CreateControl(type, parent, false, made), 1);
  auto* kind = dynamic_cast<Kind*>(made);
  EXPECT_NE(kind, nullptr);
  if (!kind) return nullptr;
  kind->SetName(platform::Utf8ToUtf16(alias).c_str());
  kind->SetAlias(alias);
  parent->AddChild(kind, true);
  kind->Release();
  return kind;
}

// The page's saved bytes.
inline std::vector<uint8_t> SavedPage(CPage& page) {
  CSerialStream stream(0, 65536);
  page.WriteHeader(stream, CSerialOptions{});
  stream.EncodeAndRewind();
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

// A page named `name` that `fill` fills, saved (not opened for a request) and loaded
// back into a new page, which must save the same bytes. One reference for the caller.
template <class Fill>
CPage* LoadedBackPage(const char16_t* name, Fill fill) {
  auto* designed = new CPage(nullptr, 0);
  designed->AfterCreate();
  designed->SetName(name);
  fill(designed);
  const std::vector<uint8_t> saved = SavedPage(*designed);
  designed->Release();
  auto* loaded = new CPage(nullptr, 0);
  loaded->AfterCreate();
  loaded->LoadFromBuffer(saved.data(), saved.size(), false, nullptr);
  EXPECT_EQ(SavedPage(*loaded), saved);
  return loaded;
}

}  // namespace qz::test
