#pragma once
// What the kinds' tests share: a control made through its catalogue row, and a page
// saved as its designer saves it, then loaded back into a new page.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/testing/AllocationSweep.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/page/Page.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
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

// A value as UTF-8 text; "<none>" when it has no text form.
inline std::string TextOf(const CValue& value) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return "<none>";
  return platform::Utf16ToUtf8(text.GetText());
}

// A property of the element as UTF-8 text.
inline std::string ValueText(CElement* element, int32_t property) {
  CValue value;
  element->GetPropertyByNumber(property, value);
  return TextOf(value);
}

// The same, with an empty value shown as "<empty>".
inline std::string ValueTextOrEmpty(CElement* element, int32_t property) {
  CValue value;
  element->GetPropertyByNumber(property, value);
  return value.IsEmpty() ? "<empty>" : TextOf(value);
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

// A page that `fill` fills, in its stable saved form: saved as designed, loaded and
// saved again (a new list's style rows without a background load as white rows), and
// loaded from that second form, which must save back byte for byte. One reference for
// the caller.
template <class Fill>
CPage* StableLoadedPage(const char16_t* name, Fill fill) {
  auto* designed = new CPage(nullptr, 0);
  designed->AfterCreate();
  designed->SetName(name);
  fill(designed);
  const std::vector<uint8_t> first = SavedPage(*designed);
  designed->Release();
  auto* once = new CPage(nullptr, 0);
  once->AfterCreate();
  once->LoadFromBuffer(first.data(), first.size(), false, nullptr);
  const std::vector<uint8_t> stable = SavedPage(*once);
  once->Release();
  auto* loaded = new CPage(nullptr, 0);
  loaded->AfterCreate();
  loaded->LoadFromBuffer(stable.data(), stable.size(), false, nullptr);
  EXPECT_EQ(SavedPage(*loaded), stable);
  EXPECT_EQ(stable.size(), first.size());
  return loaded;
}

// A value query of one kind, without an argument.
class CKindQuery final : public IValueQuery {
 public:
  explicit CKindQuery(int32_t kind) : m_kind(kind) {}
  int32_t GetKind() override { return m_kind; }
  const char16_t* GetArgument() override { return nullptr; }

 private:
  int32_t m_kind;
};

// A control's saved bytes, its type code first, as the child list writes them.
inline std::vector<uint8_t> SavedControl(CControl& control) {
  CSerialStream stream;
  control.SaveState(stream, {});
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

// Loads a control's bytes as the child list does (the type code first); answers the
// error raised, 0 when none.
inline int32_t LoadControl(CControl& control, const std::vector<uint8_t>& bytes) {
  CSerialStream stream;
  stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream.Seek(0, kSeekFromStart);
  try {
    (void)stream.ReadDwordValue();
    control.LoadState(stream, {});
  } catch (const CXError& error) {
    return error.GetId();
  }
  return 0;
}

// The offset of the last occurrence of a 32-bit word in the bytes.
inline size_t LastWord(const std::vector<uint8_t>& bytes, int32_t word) {
  for (size_t at = bytes.size() - 4; at > 0; --at) {
    int32_t found = 0;
    std::memcpy(&found, bytes.data() + at, 4);
    if (found == word) return at;
  }
  return 0;
}

}  // namespace qz::test
