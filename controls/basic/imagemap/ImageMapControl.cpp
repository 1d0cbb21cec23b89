/*
 * Extends the image control with a list of zones, held as child links and saved after the image's
 * own state. Zone calls go straight to the list, while saving and loading run the image's level
 * first. Loading takes one of two paths, chosen by the legacy flag in the options: the block form
 * or the compiled form. Both read the zones into a new list and swap it in afterwards, so a read
 * that throws leaves the old zones in place.
 */
#include "controls/basic/imagemap/ImageMapControl.h"

#include <iterator>
#include <new>

#include "controls/basic/imagemap/ImageMapFacade.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"

namespace qz {

namespace {

constexpr uint16_t kNoParent = 0xFFFF;  // -1 in the second column
constexpr uint16_t kImageMapPropertyRows[][3] = {
    {12, kNoParent, 2}, {31, kNoParent, 0}, {30, kNoParent, 0},  {16, kNoParent, 3},
    {181, 16, 0},       {25, kNoParent, 1}, {33, kNoParent, 1},  {34, kNoParent, 1},
    {35, kNoParent, 1}, {36, kNoParent, 1}, {40, kNoParent, 1},  {37, kNoParent, 1},
    {39, kNoParent, 1}, {38, kNoParent, 1}, {268, kNoParent, 1}, {269, kNoParent, 1},
};

}  // namespace

CImageMapControl::CImageMapControl(CElement* owner)
    : CImageControl(owner), m_pZones(std::make_unique<CChildLinkList>(this)) {
  Action().m_nKind = kImageMapActionKind;
  Action().m_nValue = kImageMapActionFlag;
}

CImageMapControl::~CImageMapControl() = default;

uint32_t CImageMapControl::GetMemoryFootprint(int32_t unused) {
  return CImageControl::GetMemoryFootprint(unused) + m_pZones->GetFootprint();
}

const uint16_t* CImageMapControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(std::size(kImageMapPropertyRows));
  // The stride is in bytes: three 16-bit columns make 6, the step from row to row through the flat
  // pointer returned below.
  stride = static_cast<int32_t>(sizeof(kImageMapPropertyRows[0]));
  return kImageMapPropertyRows[0];
}

CElementFacade* CImageMapControl::CreateFacade() {
  auto* facade = new CImageMapFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// --- Zones ---

CElementFacade* CImageMapControl::CreateZone() {
  try {
    CChildLinkElement* zone = m_pZones->CreateLink(this);
    // The new link is the last one, so its number is its index: with two zones already there, the
    // third gets 2.
    zone->SetLinkNumber(m_pZones->Count() - 1);
    return zone->GetFacade();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CImageMapControl::RemoveZone(CElementFacade* zone) { m_pZones->RemoveLink(zone); }

CElementFacade* CImageMapControl::GetZone(int32_t index) { return m_pZones->GetLinkFacade(index); }

void CImageMapControl::RenameZones() { m_pZones->RenumberLinks(); }

CChildLinkElement* CImageMapControl::GetZoneElement(int32_t index) const {
  return index >= 0 && index < m_pZones->Count() ? (*m_pZones)[index] : nullptr;
}

void CImageMapControl::SaveAsImage(CByteBuffer& buffer) {
  SaveToBufferWithOptions(buffer, CSerialOptions{0, kTypeImage, kTypeImage});
}

void CImageMapControl::LoadAsImage(const CByteBuffer& buffer, IHostLocale* locale) {
  LoadFromBufferAs(buffer, kTypeImage, locale);
}

// --- Saved state ---

void CImageMapControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeImageMap);
  CImageControl::SaveState(stream, level);
  // A level type other than -1 ends the save here, with the image's part as the whole output.
  if (level.nLevelType != -1) return;
  CStateBlockWriter block(stream, kImageMapVersion);
  m_pZones->SaveState(stream, options);
  block.End();
}

void CImageMapControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    LoadCompiledState(stream, options);
    return;
  }
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeImageMap);
  CImageControl::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  CStateBlockReader block(stream, kImageMapOldestVersion, kImageMapNewestVersion);
  auto zones = std::make_unique<CChildLinkList>(this);
  zones->LoadState(stream, options);
  // Closed before the swap, so a failure found at the block's end also leaves the old list.
  block.End();
  m_pZones = std::move(zones);
}

void CImageMapControl::LoadCompiledState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeImageMap);
  const bool selected = level.nLevelType == -1;
  int32_t version = kImageMapHeaderlessVersion;
  if (selected) {
    const int32_t word = stream.ReadDwordValue();
    stream.Seek(-4, kSeekFromPosition);  // below 1071 there is no header: the word is the image's
    // A word of 1071 or more is read again as the version, now checked against the upper bound
    // 1199; a smaller one leaves the version at 1070 and the stream where the image begins.
    if (word >= kImageMapFirstHeaderVersion) {
      version = stream.ReadBoundedInt(kImageMapFirstHeaderVersion, kImageMapNewestVersion);
      (void)stream.ReadDwordValue();  // the header's length word
    }
  }
  LoadCompiledImage(stream, level);
  if (!selected) return;
  auto zones = std::make_unique<CChildLinkList>(this);
  // Version 1070 has no zones to read, so the empty list replaces the old one.
  if (version >= kImageMapFirstHeaderVersion) zones->LoadState(stream, options);
  m_pZones = std::move(zones);
  // Set after the image's load so that nothing read there overwrites it; from 1072 on, the loaded
  // value stays.
  if (version < kImageMapVersion) Action().m_nValue = kImageMapActionFlag;
}

}  // namespace qz
