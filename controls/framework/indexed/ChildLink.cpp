// The links of HTML statics and image maps, and the facade through which the host
// reaches their link records.
#include <string>

#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/element/TreeGeneration.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "controls/framework/items/ItemCreators.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/text/TextConversion.h"

namespace qz {

namespace {

// For this kind QueryLinkKind answers 1 and hands out the record's value.
constexpr int32_t kLinkKindFlagged = 2;
// For this kind QueryLinkKind hands out the record's text but still answers 0.
constexpr int32_t kLinkKindText = 3;

}  // namespace

CElementFacade* CChildLinkElement::CreateFacade() {
  auto* facade = new CChildLinkFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

uint32_t CChildLinkElement::GetMemoryFootprint(int32_t unused) {
  return CElement::GetMemoryFootprint(unused) + static_cast<uint32_t>(sizeof(CImageRecord));
}

// Names the link after its owner's alias, the letter L and the number: alias "M5" and number 3
// give "M5L3". Without an owner or an alias the name is just "L3".
void CChildLinkElement::SetLinkNumber(int32_t number) {
  const char* ownerAlias = m_pOwner ? m_pOwner->GetAlias() : "";
  std::string bytes = std::string(ownerAlias ? ownerAlias : "") + "L" + std::to_string(number);
  std::u16string name(bytes.size(), u'\0');
  // Converts into a buffer with one wide character per byte, then cuts the name to the length the
  // conversion reports.
  name.resize(WideFromCp1252(bytes.data(), bytes.size(), name.data(), name.size()));
  SetName(name.c_str());
}

// Writes the element's part first and then the link record in a versioned block; LoadState must
// read in the same order.
void CChildLinkElement::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CElement::SaveState(stream, options);
  // A level type other than -1 ends the link's data after the element's part. LoadState makes the
  // same test, and the two must agree or the reader would look for a block that was not written.
  if (CSerialOptions::CopyForLevel(options, kTypeChildLink).nLevelType != -1) return;
  CStateBlockWriter block(stream, kVersion);
  m_oLink.SaveState(stream);
  block.End();
}

void CChildLinkElement::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  // The legacy form has no block and no full element part: name and identifier, then the record,
  // then the alias as narrow text.
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    LoadNameAndIdentifier(stream);
    m_oLink.LoadState(stream, options);
    NoteElementTreeChange();  // the link bears an alias of its own
    // An alias that cannot be read is raised as a stream overrun with the position and the bytes
    // left, so loading does not go on with a partial link.
    if (!stream.ReadNarrowText(m_sAlias)) {
      ThrowModuleError(errors::kErrStreamOverrun, int64_t(stream.GetPosition()), int64_t(stream.Remaining()));
    }
    return;
  }
  CElement::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeChildLink).nLevelType != -1) return;
  // Accepts versions from kVersion up to kNewestVersion, while SaveState writes kVersion.
  CStateBlockReader block(stream, kVersion, kNewestVersion);
  m_oLink.LoadState(stream, options);
  block.End();
}

int32_t CreateChildLinkElement(CElement** out, CElement* parent) {
  *out = new CChildLinkElement(parent);
  return 1;
}

// --- The link record's interface ---

void CChildLinkRecordAccess::SetWords(int32_t kind, int32_t value) noexcept {
  // Plain integer stores cannot throw, so this needs no guard to keep its noexcept promise.
  m_record.m_nKind = kind;
  m_record.m_nValue = value;
}

void CChildLinkRecordAccess::GetWords(int32_t& kind, int32_t& value) noexcept {
  kind = m_record.m_nKind;
  value = m_record.m_nValue;
}

void CChildLinkRecordAccess::SetText(const char16_t* text) noexcept {
  // RequireRefOk turns a failed SetText into an exception, so it has to run inside the guard;
  // leaving a noexcept function that way would end the process.
  GuardedEntry([&] { RequireRefOk(m_record.m_sImageName.SetText(text)); });
}
void CChildLinkRecordAccess::SetOwnedText(const char16_t* text) noexcept {
  GuardedEntry([&] { m_record.m_sSecondText.Set(text); });
}
const char16_t* CChildLinkRecordAccess::GetOwnedText() noexcept {
  return GuardedEntry([&] { return m_record.m_sSecondText.GetText(); });
}
void CChildLinkRecordAccess::SetNumber(int32_t number) noexcept { m_record.m_nNumber = number; }
void CChildLinkRecordAccess::SetCount(int32_t count) noexcept { m_record.m_nCount = count; }

bool CChildLinkRecordAccess::AssignFromBlock(const void* bytes, uint32_t length) noexcept {
  // A block that does not read raises inside the guard: false, the record as it was.
  return GuardedEntry(false, [&] {
    // Null is accepted only together with length 0, which then loads from an empty stream.
    if (!bytes && length > 0) return false;
    CSerialStream stream(0, length);
    if (length > 0) stream.Write(bytes, length);
    // Writing leaves the position at the end of the bytes, so loading needs the stream set back to
    // its start.
    stream.Rewind();
    m_record.LoadState(stream, CSerialOptions{});
    return true;
  });
}

// Only the flagged kind sets value; otherwise the caller's variable is left as it was. Kind 2 with
// value 7 gives 1, 7 and a null text; kind 3 gives 0 and the text; other kinds give 0 and null.
int32_t CChildLinkRecordAccess::QueryLinkKind(int32_t& value, const char16_t*& text) noexcept {
  return GuardedEntry([&] {
    text = nullptr;
    if (m_record.m_nKind == kLinkKindFlagged) {
      value = m_record.m_nValue;
      return 1;
    }
    if (m_record.m_nKind == kLinkKindText) text = m_record.m_sImageName.GetText();
    return 0;
  });
}

}  // namespace qz
