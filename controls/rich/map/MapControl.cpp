/*
 * Keeps the map's display settings and passes position, marker and route operations to the map
 * model. GetMapModel is asked again on each call, so an operation works from the moment a derived
 * class supplies a model and otherwise answers its failure value. The image, mode and three
 * settings live in the control and travel through SaveState and LoadState, while the zoom, markers
 * and routes exist only in the model.
 */
#include "controls/rich/map/MapControl.h"

#include <iterator>

#include "controls/framework/control/ElementText.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/map/MapFacade.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/OwnedString.h"

namespace qz {

namespace {

constexpr uint16_t kNone = 0xFFFF;  // -1 in the second column
constexpr uint16_t kMapEventRows[][3] = {{12, kNone, 2},  {207, kNone, 0}, {162, kNone, 5}, {208, kNone, 0},
                                         {30, kNone, 0},  {25, kNone, 1},  {36, kNone, 1},  {40, kNone, 1},
                                         {37, kNone, 1},  {39, kNone, 1},  {38, kNone, 1},  {268, kNone, 1},
                                         {269, kNone, 1}};
constexpr uint32_t kMapTextCodePage = 1252;

}  // namespace

CMapControl::CMapControl(CElement* owner) : CControl(owner, 0) {}

CElementFacade* CMapControl::CreateFacade() {
  auto* facade = new CMapFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// The table is handed out as a flat run of 16-bit cells: 13 rows, with a stride of 6 bytes (three
// cells of two bytes), so a row added above is counted by itself.
const uint16_t* CMapControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(std::size(kMapEventRows));
  stride = static_cast<int32_t>(sizeof(kMapEventRows[0]));
  return kMapEventRows[0];
}

// A position of the host's runtime is not a value this module reads: every value is
// passed over.
void CMapControl::SetProperty1(const CValue& /*value*/) {}

void CMapControl::SetProperty34(const CValue& value) {
  COwnedString text;
  GetValueText(*this, value, text);
  m_sImage = text.GetText();
}

void CMapControl::GetProperty34(CValue& result) {
  RequireRefOk(result.SetText(m_sImage.c_str()));
  ConvertTextValueToAnsiCP(*this, result);
}

// The mode is stored first, so it is kept and saved even when there is no model to tell.
void CMapControl::SetProperty106(const CValue& value) {
  m_nMapMode = ValueToInteger(this, false, value);
  if (IMapModel* model = GetMapModel()) model->SetMapMode(m_nMapMode);
}

void CMapControl::GetProperty106(CValue& result) { result.SetInt(m_nMapMode); }

// Unlike the map mode, the zoom has no copy here: without a model the value is dropped. The
// model's answer is ignored too, so read the property back to learn which zoom it holds.
void CMapControl::SetProperty107(const CValue& value) {
  const int32_t zoom = ValueToInteger(this, false, value);
  if (IMapModel* model = GetMapModel()) (void)model->SetZoom(zoom);
}

void CMapControl::GetProperty107(CValue& result) {
  // Without a model the result is left as the caller passed it.
  if (IMapModel* model = GetMapModel()) result.SetInt(model->GetZoom());
}

int32_t CMapControl::CenterOnCoordinates(double latitude, double longitude, bool animate, bool runChangeCode) {
  IMapModel* model = GetMapModel();
  if (!model) return 0;
  model->CenterOnCoordinates(latitude, longitude, animate, runChangeCode);
  return 1;
}

// 1 means that the model was asked, not that the address was found, since the model's operation
// returns nothing.
int32_t CMapControl::CenterOnAddress(const std::u16string& address, bool animate, bool runChangeCode) {
  IMapModel* model = GetMapModel();
  if (!model) return 0;
  model->CenterOnAddress(address, animate, runChangeCode);
  return 1;
}

int32_t CMapControl::AddMarker(CMapItemObject& marker, bool changed) {
  IMapModel* model = GetMapModel();
  return model ? model->AddMarker(marker, changed) : 0;
}

int32_t CMapControl::RemoveMarker(const std::u16string& name) {
  IMapModel* model = GetMapModel();
  return model ? model->RemoveMarker(name) : 0;
}

int32_t CMapControl::UpdateMarker(CMapItemObject& marker) {
  IMapModel* model = GetMapModel();
  return model ? model->UpdateMarker(marker) : 0;
}

// Answers 1 even when the map had no markers; 0 means only that there is no model.
int32_t CMapControl::RemoveAllMarkers() {
  IMapModel* model = GetMapModel();
  if (!model) return 0;
  model->RemoveAllMarkers();
  return 1;
}

int32_t CMapControl::RemoveAllRoutes() {
  IMapModel* model = GetMapModel();
  if (!model) return 0;
  model->RemoveAllRoutes();
  return 1;
}

// -1 stands both for a missing model and for a route the model refuses, so a caller cannot tell
// the two apart by the result.
int32_t CMapControl::AddRoute(std::vector<CGeoPosition>& positions, const CMapRouteStyle& style, int32_t id) {
  IMapModel* model = GetMapModel();
  return model ? model->AddRoute(positions, style, id) : -1;
}

int32_t CMapControl::RemoveRoute(const std::u16string& id) {
  IMapModel* model = GetMapModel();
  return model ? model->RemoveRoute(id) : 0;
}

// With 9999 markers this is false, with 10000 true. False does not promise that AddMarker
// succeeds, as it is also the answer without a model.
bool CMapControl::MarkersFull() {
  IMapModel* model = GetMapModel();
  return model && model->MarkerCount() >= kMapMostMarkers;
}

bool CMapControl::RoutesFull() {
  IMapModel* model = GetMapModel();
  return model && model->RouteCount() >= kMapMostRoutes;
}

void CMapControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeMap)) return;
  CRichBlockWriter block(stream, kMapVersion);
  stream.WriteTaggedUtf8(m_sImage.c_str(), true);
  // LoadState reads these four integers back in this order, after the image, so both methods must
  // change together.
  stream.WriteFields(m_nMapMode, m_nFacadeSetting, m_bZoomControl, m_bDoubleTapZoom);
  block.End();
}

void CMapControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeMap)) return;
  CRichBlockReader block(stream, kMapOldestVersion, kMapNewestVersion);
  // Everything is read into locals and the block ended before a member changes, so an error in
  // this block leaves the map's own settings as they were. The base class's state has been loaded
  // by then.
  std::u16string image;
  if (!stream.ReadText(image, kTextModeTaggedOrZero, kMapTextCodePage)) ThrowModuleError(errors::kErrStreamOverrun);
  const int32_t mode = stream.ReadDwordValue();
  const int32_t setting = stream.ReadDwordValue();
  const int32_t zoomControl = stream.ReadDwordValue();
  const int32_t doubleTap = stream.ReadDwordValue();
  block.End();
  m_sImage = std::move(image);
  m_nMapMode = mode;
  m_nFacadeSetting = setting;
  m_bZoomControl = zoomControl;
  m_bDoubleTapZoom = doubleTap;
}

// The same property list declares the accessors in the class, so an entry added to it needs its
// accessor defined in this file.
QZ_KIND_PROPERTY_TABLE(Map, QZ_MAP_PROPERTIES)

}  // namespace qz
