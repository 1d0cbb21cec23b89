/*
 * Keeps, answers and saves the captions of the static text kinds, which also serve as their
 * values. The caption setters record in m_bCaptionIsNull whether the value carried the null flag,
 * and the getters look at that first, answering a null caption or the shared value instead of the
 * stored text. PrepareOutput then copies the caption to the pending value. Saving and loading run
 * down the class chain, each class passing on options copied for its own type code; the HTML
 * static adds a block with its items after the static level. It also puts the page address in
 * place of the markers when its HTML caption is read.
 */
#include "controls/basic/static/StaticControl.h"

#include <cstring>

#include "controls/basic/static/StaticFacades.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/registry/PropertyList.h"
#include "drawing/styles/StyleRecord.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefString.h"

namespace qz {

namespace {

// Tested as a mask, so the other bits of the type word do not matter.
constexpr uint16_t kNullFlag = 0x400;
// The caption layout mode of the family's style record.
constexpr int32_t kStaticCaptionLayout = 3;

bool IsNullFlagged(const CValue& value) { return (value.GetTypeWord() & kNullFlag) != 0; }

// The HTML form of one character of an address.
void AppendHtmlChar(char16_t c, std::u16string& out) {
  // Each character is looked at once, so the ampersand of an entity is not escaped again: a&b
  // becomes a&amp;b.
  switch (c) {
    case u'&': out += u"&amp;"; break;
    case u'<': out += u"&lt;"; break;
    case u'>': out += u"&gt;"; break;
    case u'"': out += u"&quot;"; break;
    case u'\'': out += u"&#39;"; break;
    default: out += c; break;
  }
}

}  // namespace

// --- CStaticControl ---

CStaticControl::CStaticControl(CElement* owner, int32_t captionState) : CControl(owner, captionState) {
  // Only the lowest bit is cleared. LoadState clears it again after the control level has been
  // read.
  m_nBindingFlags &= ~1u;
}

int32_t CStaticControl::AfterCreate() {
  const int32_t made = CControl::AfterCreate();
  // The cast gives null for a missing record or one of another class; the layout mode is then left
  // alone and the base's result is still answered.
  if (auto* record = dynamic_cast<CStyleRecord*>(GetStyleRecord())) record->Frame().SetLayoutMode(kStaticCaptionLayout);
  return made;
}

void CStaticControl::PrepareOutput(int32_t argument) {
  CControl::PrepareOutput(argument);
  CValue caption;
  GetProperty3(caption);
  m_oPendingValue.Assign(caption);
}

void CStaticControl::GetNullCaption(CValue& result) {
  // The flag goes on after the reset, on the empty text it leaves.
  result.ResetToText(IsUnicodeElement() ? 1 : 0);
  (void)result.SetFlag400(1);
}

void CStaticControl::GetSharedOrNull(CValue& result) {
  if (const CValue* shared = GetSharedValue()) {
    result.Assign(*shared);
  } else {
    GetNullCaption(result);
  }
}

void CStaticControl::SetProperty3(const CValue& value) {
  CControl::SetCaption(value);
  // Set before the notification, so that whoever reads the caption in answer to it already gets
  // the new state. A later value without the flag makes the caption non-null again.
  m_bCaptionIsNull = IsNullFlagged(value) ? 1 : 0;
  NotifyPropertyChange(kPropCaption);
}

void CStaticControl::GetProperty3(CValue& result) {
  if (m_bCaptionIsNull) {
    GetNullCaption(result);
    return;
  }
  GetCaptionValue(result);
}

// Differs from property 3 only for a null caption: here the shared value stands in for it when
// there is one.
void CStaticControl::GetProperty21(CValue& result) {
  if (m_bCaptionIsNull) {
    GetSharedOrNull(result);
    return;
  }
  GetCaptionValue(result);
}

// Keeps the null state in step as SetProperty3 does, but sends no notification of its own.
void CStaticControl::SetProperty96(const CValue& value) {
  CControl::SetProperty96(value);
  m_bCaptionIsNull = IsNullFlagged(value) ? 1 : 0;
}

void CStaticControl::GetProperty96(CValue& result) {
  if (m_bCaptionIsNull) {
    // Named with its class on purpose: CHtmlControl::GetProperty3 calls GetProperty96, so a
    // virtual call would come back here without end.
    CStaticControl::GetProperty3(result);
    return;
  }
  GetCaption(result, true);
}

void CStaticControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, CSerialOptions::CopyForLevel(options, kTypeStatic));
}

void CStaticControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeStatic);
  CControl::LoadState(stream, level);
  // Done after the base has loaded, so the bit ends up clear whatever that load left in it.
  if (level.nLevelType == -1) m_nBindingFlags &= ~1u;
}

// --- CHtmlControl ---

void CHtmlControl::SetProperty16(const CValue& value) {
  CControl::SetProperty16(value);
  // Makes a pending value set from outside the caption as well. PrepareOutput assigns
  // m_oPendingValue directly and so does not pass through here.
  SetProperty96(value);
}

void CHtmlControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CStaticControl::SaveState(stream, CSerialOptions::CopyForLevel(options, kTypeHtmlText));
}

void CHtmlControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeHtmlText);
  CStaticControl::LoadState(stream, level);
  // Comes after the load, so it replaces any caption state set by it.
  if (level.nLevelType == -1) SetCaptionState(kCaptionPlainChecked);
}

// --- CHorizontalRuleControl ---

void CHorizontalRuleControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CStaticControl::SaveState(stream, CSerialOptions::CopyForLevel(options, kTypeHorizontalRule));
}

void CHorizontalRuleControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CStaticControl::LoadState(stream, CSerialOptions::CopyForLevel(options, kTypeHorizontalRule));
}

CElementFacade* CStaticControl::CreateFacade() {
  auto* facade = new CStaticFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// --- CHtmlStaticControl ---

CElementFacade* CHtmlStaticControl::CreateFacade() {
  auto* facade = new CHtmlStaticFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// The item list is made with the control and not replaced later, so the other methods use m_pItems
// without a null check.
CHtmlStaticControl::CHtmlStaticControl(CElement* owner)
    : CStaticControl(owner, kCaptionPlainChecked), m_pItems(MakeStaticItemList(this)) {}

CHtmlStaticControl::~CHtmlStaticControl() = default;

uint32_t CHtmlStaticControl::GetMemoryFootprint(int32_t unused) {
  return CStaticControl::GetMemoryFootprint(unused) + m_pItems->GetFootprint();
}

CElement* CHtmlStaticControl::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  // The upward bit is taken out first, so that an item of this control is found before an element
  // of the same name further up. Items match by name only: with a null or empty name they are
  // skipped, whatever the alias. The last search uses flags 15, not the caller's.
  if (CElement* found = CStaticControl::FindElement(name, alias, flags & ~kFindUpward)) return found;
  if (name != nullptr && *name != 0) {
    if (CElement* item = m_pItems->FindByName(name)) return item;
  }
  if (flags & kFindUpward) return CStaticControl::FindElement(name, alias, 15);
  return nullptr;
}

// The search runs over the caption only, so a marker inside the inserted address is not replaced.
// With the caption x[%URL()%]y the marker is found at 1, from moves on to 10, and the tail y is
// appended after the loop.
bool CHtmlStaticControl::ReplacePageUrlMarkers(std::u16string_view caption, std::u16string_view address,
                                               std::u16string& out) {
  size_t at = caption.find(kPageUrlMarker);
  if (at == std::u16string_view::npos) return false;
  std::u16string escaped;
  escaped.reserve(address.size());
  for (char16_t c : address) AppendHtmlChar(c, escaped);
  std::u16string text;
  text.reserve(caption.size() + escaped.size());
  size_t from = 0;
  while (at != std::u16string_view::npos) {
    text.append(caption.substr(from, at - from));
    text += escaped;
    from = at + kPageUrlMarker.size();
    at = caption.find(kPageUrlMarker, from);
  }
  text.append(caption.substr(from));
  out = std::move(text);
  return true;
}

void CHtmlStaticControl::GetProperty96(CValue& result) {
  if (m_bCaptionIsNull) {
    // The shared value is answered without a search for markers.
    GetSharedOrNull(result);
    ConvertTextValueToAnsi(*this, result);
    return;
  }
  CStaticControl::GetProperty96(result);
  if (HasHostFlag4()) return;
  CRefString text;
  if (CValue::CopyAsString(result, 0, nullptr, text) != kValueDone || text.GetText() == nullptr) return;
  // A view into the buffer of text, which therefore has to stay alive and unchanged until the
  // replacement is done.
  const std::u16string_view caption(text.GetText(), static_cast<size_t>(text.GetLength()));
  // Without a marker the result stays as it is and no address is built. It also means that the
  // replacement below cannot answer false.
  if (caption.find(kPageUrlMarker) == std::u16string_view::npos) return;
  std::u16string address;
  // Without an address each marker is replaced by nothing; clearing drops whatever a failed call
  // may have left in the string.
  if (!GetPageAddress(address)) address.clear();
  std::u16string replaced;
  ReplacePageUrlMarkers(caption, address, replaced);
  (void)result.SetText(replaced.c_str());
  ConvertTextValueToAnsi(*this, result);
}

void CHtmlStaticControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CStaticControl::SaveState(stream, CSerialOptions::CopyForLevel(options, kTypeHtmlStatic));
  // The static level is written in either case; the item block follows only for a level type of
  // -1. LoadState makes the same test, and the two must agree or the reader loses its place.
  if (CSerialOptions::CopyForLevel(options, kTypeHtmlStatic).nLevelType != -1) return;
  CStateBlockWriter block(stream, kHtmlStaticVersion);
  m_pItems->Save(stream, options);
  block.End();
}

void CHtmlStaticControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeHtmlStatic);
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    // Older page data: a version word (and one more word above 1070) before the
    // static level, then the item list above 1070.
    const uint32_t start = stream.GetPosition();
    // A first word of 1072 has its second word passed over, the items read and the caption state
    // kept. With 1071 the items are read too, but the caption state is then set. With 1070 or less
    // the word is put back, no items are read and the caption state is set.
    int32_t version = stream.ReadDwordValue();
    if (version > 1070) {
      (void)stream.ReadDwordValue();
    } else {
      stream.Seek(start, kSeekFromStart);  // the word belongs to the static level
      version = 1070;
    }
    CStaticControl::LoadState(stream, level);
    if (version > 1070) m_pItems->Load(stream, options);
    if (version < kHtmlStaticVersion) SetCaptionState(kCaptionPlainChecked);
    return;
  }
  CStaticControl::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  // Made only after the static level has been read, since the block follows it in the stream.
  // Versions from 1072 to 1099 are accepted.
  CStateBlockReader block(stream, kHtmlStaticOldestVersion, kHtmlStaticNewestVersion);
  // When this raises an error the items stay as they were, but the static level has already been
  // loaded.
  m_pItems->Load(stream, options);
  block.End();
}

QZ_KIND_PROPERTY_TABLE(Static, QZ_STATIC_PROPERTIES)

void CHtmlControl::SetProperty1(const CValue& value) { SetProperty96(value); }
void CHtmlControl::GetProperty1(CValue& result) { GetProperty96(result); }
// Goes to property 96 and so bypasses CStaticControl::SetProperty3 and its notification.
void CHtmlControl::SetProperty3(const CValue& value) { SetProperty96(value); }
void CHtmlControl::GetProperty3(CValue& result) { GetProperty96(result); }

QZ_KIND_PROPERTY_TABLE(HtmlText, QZ_HTML_TEXT_PROPERTIES)

QZ_KIND_PROPERTY_TABLE(HorizontalRule, QZ_HORIZONTAL_RULE_PROPERTIES)

QZ_KIND_PROPERTY_TABLE(HtmlStatic, QZ_HTML_STATIC_PROPERTIES)

}  // namespace qz
