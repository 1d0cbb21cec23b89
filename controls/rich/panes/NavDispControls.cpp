/*
 * Implements two pane lists that replace the selection rules of their shared base: one with a
 * fixed set of three items made at construction, one with a free number of panes and a group of
 * layout settings. Both save the plain control's level first and then a versioned block of their
 * own. Loading mirrors that order, collecting items and settings aside and taking them over only
 * after the block has ended. Visibility of the second kind depends on its panes, through
 * HasVisiblePane.
 */
#include "controls/rich/panes/NavDispControls.h"

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/items/Panes.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/panes/PaneFacades.h"
#include "controls/tables/cell/CellControl.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/values/Value.h"

namespace qz {

// --- CNavControl ---

CNavControl::CNavControl(CElement* owner) : CPaneListControl(owner) {
  m_tabItems.reserve(kNavItemCount);
  // A virtual call inside a constructor reaches this class's own CreateItem, so the items are
  // CNavItem even if a class is derived from this one.
  for (int32_t i = 0; i < kNavItemCount; ++i) m_tabItems.push_back(CreateItem());
}

CElementFacade* CNavControl::CreateFacade() {
  auto* facade = new CNavFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CElement* CNavControl::CreateItem() { return new CNavItem(this); }

void CNavControl::PrepareOutput(int32_t argument) {
  // Calls CControl directly, past CPaneListControl; the items are then covered by
  // PrepareItemsOutput.
  CControl::PrepareOutput(argument);
  PrepareItemsOutput(argument);
}

CElementFacade* CNavControl::GetItemByIndex(int32_t index, CXError* error) {
  // Indexes are 1-based here, so 1 reads m_tabItems[0] and 3 reads m_tabItems[2]. The last test
  // covers a list that holds fewer than three items. The caller may pass no error object and then
  // just gets null.
  if (index < 1 || index > kNavItemCount || index > GetItemCount()) {
    if (error) error->SetError(errors::kErrRowColumnMissing, index, GetName(), kNavItemCount);
    return nullptr;
  }
  return m_tabItems[static_cast<size_t>(index - 1)]->GetFacade();
}

void CNavControl::GetProperty14(CValue& result) { (void)result.SetInt(kNavItemCount); }

void CNavControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeNav)) return;
  CRichBlockWriter block(stream, kNavVersion);
  stream.WriteDword(static_cast<uint32_t>(kNavItemCount));
  const CSerialOptions itemOptions = ItemOptions(options);
  for (CElement* item : m_tabItems) item->SaveState(stream, itemOptions);
  block.End();
}

// The three items are read into new items and taken once the block has read.
void CNavControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeNav)) return;
  // The count word after the block header is read only to move past it; three items are loaded
  // whatever it says.
  CRichBlockReader block(stream, kNavVersion, kNavNewestVersion);
  (void)stream.ReadDwordValue();
  CLoadedItems loaded;
  LoadItems(stream, kNavItemCount, options, loaded);
  block.End();
  TakeItems(loaded);
}

// --- CDispControl ---

CElementFacade* CDispControl::CreateFacade() {
  auto* facade = new CDispFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CElement* CDispControl::CreateItem() { return new CDispPane(this); }

// False for an empty list, so a DISP control without panes counts as not visible in IsVisibleSelf
// and in the host query.
bool CDispControl::HasVisiblePane() {
  for (CElement* item : m_tabItems) {
    if (item->IsVisibleSelf()) return true;
  }
  return false;
}

int32_t CDispControl::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  if (query.GetKind() == kQueryAnyChildVisible) {
    (void)answer.oResult.SetBoolean(HasVisiblePane() ? 1 : 0);
    return 1;
  }
  answer.SetNoAnswer();
  return 1;
}

int32_t CDispControl::IsVisibleSelf() { return CPaneListControl::IsVisibleSelf() && HasVisiblePane() ? 1 : 0; }

CElementFacade* CDispControl::GetItemByIndex(int32_t index, CXError* error) {
  return CPaneListControl::GetItemByIndex(index, error);
}

// Stored only when it is 0 or 1.
void CDispControl::SetProperty128(const CValue& value) {
  int32_t n = 0;
  // An empty value skips the conversion and stores 0. Any other number, 5 for example, leaves the
  // old setting in place.
  if (!value.IsEmpty()) n = ValueToInteger(this, true, value);
  if (n == 0 || n == 1) m_nSelected = n;
}
void CDispControl::GetProperty128(CValue& result) { (void)result.SetInt(m_nSelected); }

void CDispControl::SetProperty129(const CValue& value) {
  const int32_t n = ValueToInteger(this, true, value);
  // Negative numbers become 0: -4 is stored as 0.
  m_nProperty129 = n < 0 ? 0 : n;
}
void CDispControl::GetProperty129(CValue& result) { (void)result.SetInt(m_nProperty129); }

void CDispControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeDisp)) return;
  CRichBlockWriter block(stream, kDispVersion);
  SaveItems(stream, options);
  // LoadState depends on this order. Option 5 and option 2 come last because older versions end
  // before them.
  stream.WriteFields(m_nSelected, m_nOption3, m_nOption1, m_nOption4, m_nProperty129);
  stream.WriteFields(m_llOption5);
  stream.WriteDword(static_cast<uint32_t>(m_nOption2));
  block.End();
}

void CDispControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeDisp)) return;
  CRichBlockReader block(stream, kDispOldestVersion, kDispNewestVersion);
  const int32_t count = block.ReadCount(kPaneItemMinimumBytes);
  CLoadedItems loaded;
  LoadItems(stream, count, options, loaded);
  int32_t setting128 = 0, option3 = 0, option1 = 0, option4 = 0, property129 = 0;
  stream.ReadFields(setting128, option3, option1, option4, property129);
  int64_t option5 = -1;
  // Versions 23002 and 23003 carry no option 5, which then becomes -1.
  if (block.Version() >= 23004) option5 = stream.ReadQwordValue();
  int32_t option2 = 0;
  if (block.Version() >= kDispVersion) {
    option2 = stream.ReadDwordValue();
  } else if (option1 == 0) {
    option1 = 3;
    option2 = 1;
  }
  block.End();
  // From here on nothing more is read, so a stream error above leaves the present panes and
  // settings of this level untouched.
  TakeItems(loaded);
  m_nSelected = setting128;
  m_nOption3 = option3;
  m_nOption1 = option1;
  m_nOption4 = option4;
  m_nProperty129 = property129;
  m_llOption5 = option5;
  m_nOption2 = option2;
}

QZ_KIND_PROPERTY_TABLE(Nav, QZ_NAV_PROPERTIES)
QZ_KIND_PROPERTY_TABLE(Disp, QZ_DISP_PROPERTIES)

}  // namespace qz
