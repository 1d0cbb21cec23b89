#pragma once
// The control-type registry: one row per internal control-type code (0 to 133), giving
// the creator that builds an element of that kind, the message number of its display
// name, its short code (used in aliases and in the host's descriptions), the kind it
// belongs to, the type numbers the host sees and two flags. Codes above 133 (compared
// unsigned, so negative codes too) answer the default row.
//
// The rows come from the kind catalogue (ControlTypeList.h). A row points at its kind's
// creator or at nothing: until a kind is built, creating it raises 310012; rows that
// name no kind at all answer 0.
#include <cstdint>

#include "controls/framework/registry/ControlTypeList.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz {

class CElement;
class CElementFacade;
class COwnedString;

// A row's creator (ControlCreatorFn, controls/ControlServices.h) builds an
// element of the row's kind with `parent` as owner.

// The page kind is built above the control layer: row 1 calls its creator, the module
// services' pageKindCreator, through CreatePageKind (0 while there is none).
int32_t CreatePageKind(CElement** out, CElement* parent);

// A kind whose row names no creator yet is made by the module services'
// unbuiltKindCreator when there is one (a kind built in another module, a test's
// stand-in kind): CreateControl then calls it with the kind's code.

struct CControlTypeDef {
  ControlCreatorFn m_pfnCreate;  // null for an empty row or a kind not built yet
  int32_t m_nNameMessage;        // display name (message table)
  const char* m_pszCode;         // "EDT", "PAGE"...; null for kinds without a code
  int32_t m_nParentType;         // the kind an item belongs to, or -1
  int32_t m_nTypeNumber;         // reported for pages of generation below 18
  int32_t m_nTypeNumberV18;      // reported from generation 18 on
  uint32_t m_nFlags;             // kTypeFlagAction, kTypeFlagSavedChild
  EKindValueFormat m_eValueFormat;
  EKindImageRefresh m_eImageRefresh;
  EKindClickEvent m_eClickEvent;
  int32_t m_nAttachedNumber;  // offered to an attached host object, 0 none
  EKindOrderGroup m_eOrderGroup;
  uint32_t m_nFamily;  // every kKind... flag of the row
};

inline constexpr int32_t kControlTypeCount = 134;
static_assert(kKindCodeEnd == kControlTypeCount, "the catalogue's last row is code 133");
inline constexpr int32_t kEmptyRowMessage = 2724;
// The facade reports the kind as an action element.
inline constexpr uint32_t kTypeFlagAction = kKindAction;
// The kind may appear in a saved child list.
inline constexpr uint32_t kTypeFlagSavedChild = kKindSaved;
// Pages of this generation and later see the second type number.
inline constexpr int32_t kTypeNumberV18Generation = 18;


// The row of a type code; the default row for codes above 133 and negative codes.
const CControlTypeDef& GetControlTypeDef(int32_t typeCode);
// Whether the code's row describes a kind (false for empty rows and the default row).
bool IsControlTypeInUse(int32_t typeCode);
// The type number the host sees for an element of that kind on a page of that generation.
int32_t GetReportedTypeNumber(int32_t typeCode, int32_t pageGeneration);

// Creates an element of the kind: 1 with the element (one reference, not yet a child
// of the parent) in `out`, 0 when the row names no kind or its creator fails. A code
// above the table, or a kind whose creator is not built, throws module error 310012
// naming the code. With a parent, the parent's "creating an internal part" flag is the
// creation flag during the call and is restored afterwards, also when an exception
// passes.
[[nodiscard]] int32_t CreateControl(int32_t typeCode, CElement* parent, bool creatingPart, CElement*& out);
// The same over a given row (the factory's steps without the table lookup).
[[nodiscard]] int32_t CreateControlFromRow(int32_t typeCode, const CControlTypeDef& row, CElement* parent,
                                           bool creatingPart, CElement*& out);

// When `out` is already set, answers 0. Otherwise takes the element (a reference) or
// creates one of the kind without owner, stores its facade (with a reference) in
// `out`, drops the element's own reference and answers 1: the element then lives as
// long as the facade's references. 0 when the creation fails.
[[nodiscard]] int32_t CreateFacadeOfType(CElement* element, int32_t typeCode, CElementFacade*& out);

// The internal code of a type number as the language's type constants give it;
// numbers not listed map to themselves.
int32_t ExternalTypeToCode(int32_t typeNumber);

// The family columns of a code's row (the default row's for codes outside the table).
inline uint32_t KindFlagsOf(int32_t typeCode) { return GetControlTypeDef(typeCode).m_nFamily; }
inline bool HasKindFlag(int32_t typeCode, uint32_t flag) { return (KindFlagsOf(typeCode) & flag) != 0; }
// Tables and loopers.
inline bool IsListLikeKind(int32_t typeCode) { return HasKindFlag(typeCode, kKindListLike); }
inline bool IsTableKind(int32_t typeCode) { return HasKindFlag(typeCode, kKindTable); }
inline bool IsLooperKind(int32_t typeCode) { return HasKindFlag(typeCode, kKindLooper); }
// Image, image map, thumbnail, chart, captcha and bar code.
inline bool IsImageFamilyType(int32_t typeCode) { return HasKindFlag(typeCode, kKindImageFamily); }
inline EKindValueFormat ValueFormatOfKind(int32_t typeCode) { return GetControlTypeDef(typeCode).m_eValueFormat; }
inline EKindImageRefresh ImageRefreshOfKind(int32_t typeCode) { return GetControlTypeDef(typeCode).m_eImageRefresh; }
inline EKindClickEvent ClickEventOfKind(int32_t typeCode) { return GetControlTypeDef(typeCode).m_eClickEvent; }
inline int32_t AttachedNumberOfKind(int32_t typeCode) { return GetControlTypeDef(typeCode).m_nAttachedNumber; }
inline EKindOrderGroup OrderGroupOfKind(int32_t typeCode) { return GetControlTypeDef(typeCode).m_eOrderGroup; }

// The property classes, one bit each: size (height, width), position (x, y),
// visibility, look (cursor, opacity, HTML class), colours (background, gauge), font
// (text colour, font, alignments), background image, plane.
inline constexpr uint32_t kPropClassSize = 0x1;
inline constexpr uint32_t kPropClassPosition = 0x2;
inline constexpr uint32_t kPropClassVisibility = 0x4;
inline constexpr uint32_t kPropClassLook = 0x8;
inline constexpr uint32_t kPropClassColours = 0x10;
inline constexpr uint32_t kPropClassFont = 0x20;
inline constexpr uint32_t kPropClassBackImage = 0x40;
inline constexpr uint32_t kPropClassPlane = 0x80;
inline constexpr uint32_t kPropClassesAll = 0xFF;
// Where and how large an element stands and whether it shows: size, position,
// visibility and look.
inline constexpr uint32_t kPropClassesFrame =
    kPropClassSize | kPropClassPosition | kPropClassVisibility | kPropClassLook;
// Everything of the element's own look: every class but the plane.
inline constexpr uint32_t kPropClassesButPlane = kPropClassesAll & ~kPropClassPlane;

// The bit of `mask` that a property selects among the property classes; 0 for a
// property of no class.
uint32_t IsTypeInMask(int32_t property, uint32_t mask);
// The same test under the name the page's group operations use.
inline uint32_t IsPropertyInClass(int32_t property, uint32_t mask) { return IsTypeInMask(property, mask); }

// The display-name text of a type code's row (the text of message 2724 for the
// default row).
void GetControlTypeDisplayName(int32_t typeCode, COwnedString& out);

}  // namespace qz
