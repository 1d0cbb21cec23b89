/*
 * Builds a constant table with one row per control-type code and answers lookups, number
 * conversions and element creation from it. The catalogue list is expanded at compile time, and
 * static assertions then hold the external number table and the rows to each other. Lookups go
 * through GetControlTypeDef, which gives a default row for codes outside the table. Creation runs
 * from CreateFacadeOfType through CreateControl to CreateControlFromRow, which picks the row's
 * creator or the service for unbuilt kinds and hands the caller one reference. The creators held
 * in ControlServices are read at each call, so they can be registered after the table exists.
 */
#include "controls/framework/registry/ControlTypeRegistry.h"

#include <array>
#include <atomic>
#include <cstddef>

#include "controls/ControlServices.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/facades/ElementFacade.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/MessageTexts.h"
#include "foundation/errors/XErrorModule31.h"

namespace qz {
namespace {


// The -1 entries mean no parent kind and no reported number, so GetReportedTypeNumber answers -1
// for a code that has no row of its own.
constexpr CControlTypeDef kEmptyTypeRow{nullptr,
                                        kEmptyRowMessage,
                                        nullptr,
                                        -1,
                                        -1,
                                        -1,
                                        0,
                                        EKindValueFormat::kText,
                                        EKindImageRefresh::kNone,
                                        EKindClickEvent::kClick,
                                        0,
                                        EKindOrderGroup::kNone,
                                        0};

// A row whose kind is not built yet has no creator.
constexpr ControlCreatorFn CreatorOrNull(ControlCreatorFn creator) { return creator == &NotBuilt ? nullptr : creator; }

struct CTypeTable {
  std::array<CControlTypeDef, kControlTypeCount + 1> rows;  // the last is the default row
  // One entry shorter than the rows: the default row has no flag here, so an index must be checked
  // against kControlTypeCount before it is used.
  std::array<bool, kControlTypeCount> inUse;
};

constexpr CTypeTable MakeTypeTable() {
  CTypeTable table{};
  // This fills the extra last row as well, so a code the catalogue skips and a code outside the
  // table give the same values.
  for (auto& row : table.rows) row = kEmptyTypeRow;
  for (auto& used : table.inUse) used = false;
// The FLAGS column is stored twice: masked to the action and saved bits in m_nFlags, and whole in
// m_nFamily, which the HasKindFlag tests read. A CODE of 134 or more would index past inUse and
// stop the compile-time evaluation.
#define QZ_TYPE_ROW(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, NUMBER, NUMBER18, FLAGS, STYLE, VALUE, IMAGE, CLICK, \
                    ATTACHED, ORDER, ...)                                                                             \
  table.rows[CODE] = CControlTypeDef{CreatorOrNull(&CREATOR),                                                         \
                                     MESSAGE,                                                                         \
                                     SHORT,                                                                           \
                                     PARENT,                                                                          \
                                     NUMBER,                                                                          \
                                     NUMBER18,                                                                        \
                                     (FLAGS) & (kKindAction | kKindSaved),                                            \
                                     EKindValueFormat::k##VALUE,                                                      \
                                     EKindImageRefresh::k##IMAGE,                                                     \
                                     EKindClickEvent::k##CLICK,                                                       \
                                     ATTACHED,                                                                        \
                                     EKindOrderGroup::k##ORDER,                                                       \
                                     FLAGS};                                                                          \
  table.inUse[CODE] = true;
  QZ_CONTROL_TYPE_LIST(QZ_TYPE_ROW)
#undef QZ_TYPE_ROW
  return table;
}

constexpr CTypeTable kRowTable = MakeTypeTable();

// Type numbers of the language's type constants that differ from the internal codes.
struct CExternalType {
  int32_t nNumber;
  int32_t nCode;
};
// Pairs of external number and internal code, searched from the front. The two number ranges
// overlap: 10 stands for code 83, while code 10 is reached through 50001.
constexpr CExternalType kExternalTypes[] = {
    {10, 83},     {12, 100},    {16, 44},     {19, 25},     {24, 20},     {26, 91},     {30, 11},
    {57, 49},     {10002, 14},  {40001, 57},  {50001, 10},  {50002, 12},  {50003, 13},  {50004, 15},
    {50005, 16},  {50006, 17},  {50007, 18},  {50008, 19},  {50009, 21},  {50010, 22},  {50011, 23},
    {50012, 26},  {50013, 27},  {50014, 39},  {50015, 64},
};
constexpr int32_t kFirstEditNumber = 20001;  // 20001 to 20006: the edit kinds
constexpr int32_t kLastEditNumber = 20006;

// Every listed number is a row's number of one generation and names that row's code.
constexpr bool ExternalTypesMatchRows() {
  for (const CExternalType& entry : kExternalTypes) {
    const CControlTypeDef& row = kRowTable.rows[static_cast<size_t>(entry.nCode)];
    if (!kRowTable.inUse[static_cast<size_t>(entry.nCode)]) return false;
    // A match with either generation's number is enough, so a number used only before generation
    // 18 may be listed too.
    if (row.m_nTypeNumber != entry.nNumber && row.m_nTypeNumberV18 != entry.nNumber) return false;
  }
  return true;
}
static_assert(ExternalTypesMatchRows(), "the external type table names numbers the catalogue rows give");

// And every row whose current number is not its code is listed.
constexpr bool RowsListedInExternalTypes() {
  for (int32_t code = 0; code < kControlTypeCount; ++code) {
    const int32_t number = kRowTable.rows[static_cast<size_t>(code)].m_nTypeNumberV18;
    // Rows whose number equals their code need no entry, because ExternalTypeToCode returns an
    // unlisted number unchanged.
    if (!kRowTable.inUse[static_cast<size_t>(code)] || number == code) continue;
    bool listed = false;
    for (const CExternalType& entry : kExternalTypes)
      listed = listed || (entry.nNumber == number && entry.nCode == code);
    if (!listed) return false;
  }
  return true;
}
static_assert(RowsListedInExternalTypes(), "a catalogue row's type number is missing from the external type table");

// Restores the parent's "creating an internal part" flag on every way out.
class CCreatingPartScope {
 public:
  // A null parent, or one that is not a container, leaves m_pContainer null and both ends of the
  // scope do nothing. The pointer takes no reference, so the parent has to outlive the scope.
  CCreatingPartScope(CElement* parent, bool creatingPart)
      : m_pContainer(parent ? parent->AsContainer() : nullptr) {
    if (m_pContainer) m_bPrevious = m_pContainer->SetCreatingPart(creatingPart);
  }
  ~CCreatingPartScope() {
    if (m_pContainer) m_pContainer->SetCreatingPart(m_bPrevious);
  }
  // A copy would restore the flag a second time, possibly after someone else had changed it.
  CCreatingPartScope(const CCreatingPartScope&) = delete;
  CCreatingPartScope& operator=(const CCreatingPartScope&) = delete;

 private:
  CContainerElement* m_pContainer;
  bool m_bPrevious = false;
};

}  // namespace

const CControlTypeDef& GetControlTypeDef(int32_t typeCode) {
  // The unsigned cast folds two range checks into one: -1 becomes 4294967295, fails the comparison
  // and gets the default row.
  const auto index = static_cast<uint32_t>(typeCode);
  return index < static_cast<uint32_t>(kControlTypeCount) ? kRowTable.rows[index] : kRowTable.rows.back();
}

bool IsControlTypeInUse(int32_t typeCode) {
  const auto index = static_cast<uint32_t>(typeCode);
  return index < static_cast<uint32_t>(kControlTypeCount) && kRowTable.inUse[index];
}

// Its address also serves as a marker: CreatorOrNull turns it into a null creator, so table rows
// never lead here.
int32_t NotBuilt(CElement** out, CElement* /*parent*/) {
  if (out) *out = nullptr;
  return 0;
}

int32_t CreatePageKind(CElement** out, CElement* parent) {
  // Loaded once into a local, so the pointer tested is the pointer called even if the service is
  // changed meanwhile.
  const ControlCreatorFn creator = ControlServices().framework.pageKindCreator.load();
  return creator ? creator(out, parent) : 0;
}

int32_t GetReportedTypeNumber(int32_t typeCode, int32_t pageGeneration) {
  const CControlTypeDef& row = GetControlTypeDef(typeCode);
  // Generation 17 gets the first number, 18 the second.
  return pageGeneration < kTypeNumberV18Generation ? row.m_nTypeNumber : row.m_nTypeNumberV18;
}

int32_t CreateControlFromRow(int32_t typeCode, const CControlTypeDef& row, CElement* parent, bool creatingPart,
                             CElement*& out) {
  out = nullptr;
  const ControlCreatorFn create = row.m_pfnCreate;
  // A kind that is not built is made by the unbuilt kinds' creator, when there is one.
  const KindCreatorFn createUnbuilt = create || !IsControlTypeInUse(typeCode)
                                          ? nullptr
                                          : ControlServices().framework.unbuiltKindCreator.load();
  if (!create && !createUnbuilt) {
    // A kind that is not built cannot be created; a row that names no kind answers 0.
    if (IsControlTypeInUse(typeCode)) ThrowModuleError(errors::kErrUnknownControlType, typeCode);
    return 0;
  }
  // Set only after the checks above, so a refused code never touches the parent's flag.
  CCreatingPartScope scope(parent, creatingPart);
  CElement* created = nullptr;
  const int32_t ok = create ? create(&created, parent) : createUnbuilt(typeCode, &created, parent);
  // Success needs both a non-zero answer and an element. An element left behind by a failed
  // creator is released here, and out stays null.
  if (!ok || !created) {
    if (created) created->Release();
    return 0;
  }
  // The creator's reference passes to the caller; no further one is added.
  out = created;
  return 1;
}

int32_t CreateControl(int32_t typeCode, CElement* parent, bool creatingPart, CElement*& out) {
  out = nullptr;
  // Codes outside the table raise the error here, whereas an empty row inside it makes
  // CreateControlFromRow answer 0.
  if (static_cast<uint32_t>(typeCode) >= static_cast<uint32_t>(kControlTypeCount)) {
    ThrowModuleError(errors::kErrUnknownControlType, typeCode);
  }
  return CreateControlFromRow(typeCode, GetControlTypeDef(typeCode), parent, creatingPart, out);
}

int32_t CreateFacadeOfType(CElement* element, int32_t typeCode, CElementFacade*& out) {
  if (out) return 0;
  // Both branches leave this function holding exactly one reference, which the Release below gives
  // back. A given element is used as it is and typeCode is ignored.
  if (element) {
    element->AddRef();
  } else if (!CreateControl(typeCode, nullptr, false, element) || !element) {
    return 0;
  }
  // The facade has to be taken before the Release, since a newly created element may have no other
  // reference.
  out = element->GetFacade();
  element->Release();
  return 1;
}

int32_t ExternalTypeToCode(int32_t typeNumber) {
  // The six edit numbers share one code, so 20003 gives kTypeEdit and the way back to the exact
  // number is lost.
  if (typeNumber >= kFirstEditNumber && typeNumber <= kLastEditNumber) return kTypeEdit;
  for (const CExternalType& entry : kExternalTypes) {
    if (entry.nNumber == typeNumber) return entry.nCode;
  }
  return typeNumber;
}

uint32_t IsTypeInMask(int32_t property, uint32_t mask) {
  uint32_t propertyClass = 0;
  switch (property) {
    case kPropHeight:
    case kPropWidth: propertyClass = kPropClassSize; break;
    case kPropPositionX:
    case kPropPositionY: propertyClass = kPropClassPosition; break;
    case kPropVisible: propertyClass = kPropClassVisibility; break;
    case kPropMouseCursor:
    case kPropOpacity:
    case kPropHtmlClass: propertyClass = kPropClassLook; break;
    case kPropBackColour:
    case kPropGaugeColour: propertyClass = kPropClassColours; break;
    case kPropColour:
    case kPropFont:
    case kPropFontBold:
    case kPropFontItalic:
    case kPropFontName:
    case kPropFontUnderlined:
    case kPropFontSize:
    case kPropHorizontalAlignment:
    case kPropVerticalAlignment: propertyClass = kPropClassFont; break;
    case kPropBackImage: propertyClass = kPropClassBackImage; break;
    case kPropPlane: propertyClass = kPropClassPlane; break;
    default: return 0;
  }
  // The answer is the class bit itself, not 1: kPropHeight with kPropClassesFrame (0x0F) gives
  // 0x1, and kPropPlane with kPropClassesButPlane (0x7F) gives 0.
  return mask & propertyClass;
}

void GetControlTypeDisplayName(int32_t typeCode, COwnedString& out) {
  out.Set(nullptr);
  GetMessageTextOwned(gModuleErrorSource, GetControlTypeDef(typeCode).m_nNameMessage, out);
}

}  // namespace qz
