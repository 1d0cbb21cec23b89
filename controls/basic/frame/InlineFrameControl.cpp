/*
 * Keeps an inline frame's source text and works out the address to give for it. Property 38 stores
 * the source and property 1 goes through it; when the source names a local page that is loaded,
 * property 21 answers a refresh address for that page, else the source itself. The flag
 * m_bHasSource is separate: it tells whether the value of property 16 is saved as text. A change
 * of that property clears the flag, so code that sets both must set the flag last.
 */
#include "controls/basic/frame/InlineFrameControl.h"

#include "controls/basic/frame/InlineFrameFacade.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/HtmlText.h"
#include "foundation/strings/RefString.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// Page flag: the page runs a request.
constexpr uint32_t kPageRunsRequest = 0x4;

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Works on UTF-8 bytes, not UTF-16 units: é becomes %C3%A9 and a space %20. The unsigned cast
// matters for bytes from 0x80 up, which as negative chars would index outside kHex.
void AppendPercentEncoded(std::u16string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char byte : platform::Utf16ToUtf8(text)) {
    const auto c = static_cast<unsigned char>(byte);
    if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
}

std::u16string TextOf(const CValue& value) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || text.GetText() == nullptr) return {};
  return std::u16string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

}  // namespace

uint32_t CInlineFrameControl::GetMemoryFootprint(int32_t unused) {
  return CControl::GetMemoryFootprint(unused) + static_cast<uint32_t>(2 * m_source.size());
}

CElementFacade* CInlineFrameControl::CreateFacade() {
  auto* facade = new CInlineFrameFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

void CInlineFrameControl::SetSourceText(std::u16string_view text) {
  // A view need not end in a zero, which c_str() guarantees for the copy.
  const std::u16string copy(text);
  CValue value;
  (void)value.SetText(copy.c_str());
  SetProperty16(value);
  m_bHasSource = copy.empty() ? 0 : 1;
}

// An empty result means that the source cannot be treated as a local page. The test for an empty
// source must stay ahead of front(), which needs a character.
std::u16string CInlineFrameControl::GetLocalPageName() {
  if (HasHostFlag4() || m_source.empty()) return {};
  if (GetHostContext() == nullptr) return {};
  if (IsHttpUrl(m_source.c_str()) || m_source.front() == u'/') return {};
  if (!IsSitePageName(m_source)) return {};
  return m_source;
}

// With a plain ampersand, page P1 and parameter "a b" append ?QZ_ACTION_=REFRESH&P1=a%20b to the
// page address, which is itself copied unencoded.
std::string CInlineFrameControl::ComposeRefreshAddress(std::string_view pageAddress, bool plainAmpersand,
                                                       std::u16string_view pageName, std::u16string_view parameter) {
  std::string address(pageAddress);
  address += "?QZ_ACTION_=REFRESH";
  address += plainAmpersand ? "&" : "&amp;";
  AppendPercentEncoded(pageName, address);
  address += '=';
  AppendPercentEncoded(parameter, address);
  return address;
}

void CInlineFrameControl::SetProperty16(const CValue& value) {
  CValue current;
  // Reads through the base class, because this class's own getter replaces an empty result and
  // would spoil the comparison.
  CControl::GetProperty16(current);
  if (!CValue::IsEqualNullSafe(current, value, nullptr)) m_bHasSource = 0;
  CControl::SetProperty16(value);
}

void CInlineFrameControl::GetProperty16(CValue& result) {
  CControl::GetProperty16(result);
  if (result.IsEmpty()) ResetTextValue(*this, result);
}

void CInlineFrameControl::GetProperty21(CValue& result) {
  const std::u16string name = GetLocalPageName();
  std::u16string pageName;
  std::u16string parameter;
  std::string pageAddress;
  // The tests run left to right and stop at the first failure, so the page address is asked for
  // only once the page is found.
  if (name.empty() || !FindLoadedPage(name, pageName, parameter) || !GetPageAddress(pageAddress)) {
    GetProperty38(result);
    return;
  }
  const std::string address = ComposeRefreshAddress(pageAddress, m_bPlainAmpersand != 0, pageName, parameter);
  (void)result.SetBufferFromText(address.c_str());
}

void CInlineFrameControl::SetProperty38(const CValue& value) {
  m_source = TextOf(value);
  NotifyPropertyChange(38);
  // The source is stored in either case; a nested page is opened only while the page runs a
  // request.
  if (HasHostFlag4() || m_pPage == nullptr || !(m_pPage->GetFlagsWord() & kPageRunsRequest)) return;
  const std::u16string name = GetLocalPageName();
  if (!name.empty()) OpenNestedPage(name);
}

void CInlineFrameControl::GetProperty38(CValue& result) { (void)result.SetText(m_source.c_str()); }

void CInlineFrameControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeInlineFrame).nLevelType != -1) return;
  CStateBlockWriter block(stream, kInlineFrameVersion);
  std::u16string text;
  // Without the flag an empty text is written, so the block keeps its shape and loading it does
  // not set the flag.
  if (m_bHasSource) {
    CValue pending;
    GetProperty16(pending);
    text = TextOf(pending);
  }
  stream.WriteTaggedUtf8(text.c_str(), true);
  block.End();
}

void CInlineFrameControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeInlineFrame).nLevelType != -1) return;
  CStateBlockReader block(stream, kInlineFrameOldestVersion, kInlineFrameNewestVersion);
  std::u16string text;
  if (!stream.ReadText(text, kTextModeTaggedOrZero, 1252)) ThrowModuleError(errors::kErrStreamOverrun);
  block.End();
  // The oldest version's text goes back into property 16; in later ones it only decides the flag
  // here.
  if (block.Version() == kInlineFrameOldestVersion) {
    CValue value;
    (void)value.SetText(text.c_str());
    try {
      SetProperty16(value);
    } catch (const CXPropNomImplemente&) {
      // Nothing to restore through.
    }
  }
  // Comes after SetProperty16, which clears the flag when the text differs.
  if (!text.empty()) m_bHasSource = 1;
}

// Shares the setter of property 38, so it too can open a nested page.
void CInlineFrameControl::SetProperty1(const CValue& value) { SetProperty38(value); }
void CInlineFrameControl::GetProperty1(CValue& result) { GetProperty38(result); }

QZ_KIND_PROPERTY_TABLE(InlineFrame, QZ_INLINE_FRAME_PROPERTIES)

}  // namespace qz
