/*
 * Holds and saves the content value of the FLASH family and gives the applet and FSTC controls
 * their own property tables and saved levels on top of the edit control. A content value is copied
 * in on set, converted on read and reduced to a resource path once a pending value was applied.
 * Saving and loading run from the base level outward, and each level derives its options with
 * CopyForLevel before calling the level below. The FLASH, FLEX and SL levels add a block of their
 * own only when the derived level type is -1, and loading makes the same test, so both directions
 * must use matching options.
 */
#include "controls/basic/plugin/PluginControls.h"

#include "controls/framework/control/ElementText.h"
#include "controls/framework/control/ResourcePaths.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/serial/StateBlock.h"

namespace qz {

CElementFacade* CFlashControl::CreateFacade() {
  auto* facade = new CFlashFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

namespace {

// Rows {identifier, -1, flag} of the property-information query.
constexpr uint16_t kNone = 0xFFFF;
constexpr uint16_t kFlashRows[][3] = {{12, kNone, 2}, {30, kNone, 1}, {25, kNone, 1}, {31, kNone, 1}};
constexpr uint16_t kAppletRows[][3] = {{12, kNone, 2}, {30, kNone, 0},  {25, kNone, 1},  {33, kNone, 1}, {34, kNone, 1},
                                       {35, kNone, 1}, {36, kNone, 1},  {40, kNone, 1},  {37, kNone, 1}, {39, kNone, 1},
                                       {38, kNone, 1}, {268, kNone, 1}, {269, kNone, 1}, {41, kNone, 1}, {42, kNone, 1},
                                       {44, kNone, 1}, {31, kNone, 1}};
constexpr uint16_t kFstcRows[][3] = {{12, kNone, 2}};

// The row count comes from the array type, so adding a row to a table needs no other change. The
// stride is in bytes: kFlashRows gives a count of 4 and a stride of 6. The tables are static, so
// the returned pointer stays valid.
template <size_t N>
const uint16_t* Rows(const uint16_t (&rows)[N][3], int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(N);
  stride = 3 * sizeof(uint16_t);
  return rows[0];
}

// An empty block of the plug-in levels.
void SaveEmptyBlock(CSerialStream& stream) {
  // The block carries no fields, but it must be written all the same, because the loader expects
  // one at this place.
  CStateBlockWriter block(stream, kPluginVersion);
  block.End();
}
void LoadEmptyBlock(CSerialStream& stream) {
  CStateBlockReader block(stream, kPluginVersion, kPluginNewestVersion);
  block.End();
}

}  // namespace

// --- CFlashControl ---

uint32_t CFlashControl::GetMemoryFootprint(int32_t unused) {
  uint32_t size = 0;
  // A content whose size can't be found counts as 0, and the total is then the static control's
  // share alone.
  if (m_oContent.Data().GetDataSize(&size) >= kValueFirstError) size = 0;
  return CStaticControl::GetMemoryFootprint(unused) + size;
}

const uint16_t* CFlashControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  return Rows(kFlashRows, count, stride);
}

void CFlashControl::SetProperty1(const CValue& value) {
  uint32_t codePage = 1252;
  // Set again on failure, since the query gets the variable by reference and may have changed it.
  if (!QueryCodePage(codePage)) codePage = 1252;
  CValue copy;
  (void)CopyValueCheckText(value, codePage, copy);
  m_oContent.Assign(copy);
}

void CFlashControl::GetProperty1(CValue& result) {
  result.Assign(m_oContent);
  // Converts the caller's copy; the stored content keeps its form.
  ConvertTextValueToAnsiCP(*this, result);
}

int32_t CFlashControl::ApplyPendingValue(int32_t flags) {
  // Without an applied value the content is left as it is, so a path isn't reduced again on calls
  // that change nothing.
  if (!CStaticControl::ApplyPendingValue(flags)) return 0;
  (void)ReduceResourcePathValue(*this, m_oContent, false);
  return 1;
}

void CFlashControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeFlash);
  CStaticControl::SaveState(stream, level);
  if (level.nLevelType == -1) SaveEmptyBlock(stream);
}

void CFlashControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeFlash);
  CStaticControl::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    // Older page data: a FLASH block is there only behind its tag. A word that is not
    // the tag belongs to what follows and stays unread.
    const uint32_t at = stream.GetPosition();
    if (static_cast<uint32_t>(stream.ReadDwordValue()) != kPluginLegacyTag) {
      stream.Seek(at, kSeekFromStart);
      return;
    }
  }
  LoadEmptyBlock(stream);
}

template <int32_t TypeCode>
void CFlashVariant<TypeCode>::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, TypeCode);
  // The FLASH level comes first and the variant's block after it; loading has to keep this order.
  CFlashControl::SaveState(stream, level);
  if (level.nLevelType == -1) SaveEmptyBlock(stream);
}

template <int32_t TypeCode>
void CFlashVariant<TypeCode>::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, TypeCode);
  CFlashControl::LoadState(stream, level);
  // The tag test covers the FLASH block alone. In older data without the tag, this read starts at
  // the word that was put back.
  if (level.nLevelType == -1) LoadEmptyBlock(stream);
}

// The member bodies are in this source file, so both variants have to be instantiated here for
// other files to link. A further type code needs its own line.
template class CFlashVariant<kTypeFlex>;
template class CFlashVariant<kTypeSl>;

// --- CJavaAppletControl, CFstcControl ---

const uint16_t* CJavaAppletControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  return Rows(kAppletRows, count, stride);
}
void CJavaAppletControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  // The applet adds no block: it only passes the edit control options derived for its own type
  // code, as CFstcControl does below.
  CEditControl::SaveState(stream, CSerialOptions::CopyForLevel(options, kTypeApplet));
}
void CJavaAppletControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CEditControl::LoadState(stream, CSerialOptions::CopyForLevel(options, kTypeApplet));
}

const uint16_t* CFstcControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  return Rows(kFstcRows, count, stride);
}
void CFstcControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CEditControl::SaveState(stream, CSerialOptions::CopyForLevel(options, kTypeFormattedStatic));
}
void CFstcControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CEditControl::LoadState(stream, CSerialOptions::CopyForLevel(options, kTypeFormattedStatic));
}

QZ_KIND_PROPERTY_TABLE(Plugin, QZ_PLUGIN_PROPERTIES)

QZ_KIND_PROPERTY_TABLE(Applet, QZ_APPLET_PROPERTIES)

QZ_KIND_PROPERTY_TABLE(FormattedStatic, QZ_FORMATTED_STATIC_PROPERTIES)

}  // namespace qz
