#pragma once
// CAjaxAnswerWriter: the answer of an AJAX request, "<ZAJAX>" ... "</ZAJAX>": one
// "CHAMP" part per changed element with one part per changed property, the list part
// of the page's pending list answer, the request's JavaScript, the social-link bits,
// the procedure's result, the synchronised variables and the image-gallery
// identifiers. The text layer (declaration, escaping, CDATA, encoding) is CXmlWriter's;
// every text that comes from data goes through it, never raw.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ajax/AjaxRenderer.h"
#include "engine/ajax/KindAjaxParts.h"
#include "engine/tracking/PropertyRef.h"
#include "foundation/writers/XmlWriter.h"

namespace qz {

class CElement;
class CImageInfoPageClient;
class CPage;
class CValue;
class CXError;
class IAjaxListColumn;
class IAjaxListControl;
class IAjaxListKind;

// A synchronised variable as the answer writes it.
struct CAjaxSyncVariable {
  std::u16string sParentName;
  int32_t nParentType = 0;
  std::u16string sName;
  bool bHasValue = false;
  std::u16string sValue;
};

// The page side of the answer: what the writer asks of the page beyond its elements.
struct CAjaxPageInfo {
  uint32_t nFormat = 7158;
  int32_t nGeneration = 0;  // the page generation of the description
  int32_t nPageMode = 0;
  std::vector<CAjaxSyncVariable> tabSyncVariables;
};

class CAjaxAnswerWriter : public CXmlWriter {
 public:
  // Value formats of a property part.
  enum EFormat : int32_t {
    kFormatText = 1,
    kFormatUtf8Text = 2,
    kFormatInteger = 3,
    kFormatDouble = 4,
    kFormatColour = 5,
    kFormatRendered = 6,
  };

  // The renderer and the image client may be null (a request that offers nothing).
  CAjaxAnswerWriter(bool utf8, uint32_t codePage, bool escapeLineBreaks, const CAjaxPageInfo& page,
                    IAjaxRenderer* renderer, CImageInfoPageClient* imageSet = nullptr);

  // The whole answer; answers whether any part besides the root element was written.
  // A CXError raised while a part is made passes to the caller.
  [[nodiscard]] bool WritePageAnswer(const CAccessList& accessList, CPendingListAnswer* pending, const uint8_t* result,
                                     int32_t resultLength);
  // The sorted, filtered and reordered access list of step 3 (sort, token fields,
  // plane order); the plane list receives the elements written with a plane part.
  std::vector<CAccessList::CEntry> PrepareEntries(const CAccessList& accessList, std::vector<CElement*>& planeList);
  [[nodiscard]] bool WriteElementParts(const std::vector<CAccessList::CEntry>& entries, CElement* pendingControl,
                                       const std::vector<CElement*>& planeList);
  void WritePropertyPart(CElement* element, int32_t property, const std::vector<CElement*>& planeList);
  void WriteWholeElement(CElement* element);
  // "<PROP NUM=...[ name="value"]>" + prefix (raw) + value in the format + "</PROP>".
  void WritePropertyValue(int32_t property, const CValue& value, int32_t format, std::string_view prefix = {},
                          const char* attributeName = nullptr, std::string_view attributeValue = {},
                          int64_t offset = 0);
  // The element's answer to information query n, escaped; false when it has none.
  bool WriteClientPart(CElement* element, int32_t n);
  // The element's code block of the kind, wrapped by piece kind; false when none.
  bool WriteCodeBlock(CElement* element, int32_t codeKind, const CAjaxRowContext* row = nullptr);

  // JavaScript statements, each one "<JS>" element. WriteJsAssign writes target "="
  // value; a quoted value (text, then wide) is escaped for a script string between
  // double quotes and then for XML.
  void WriteJsAssign(std::string_view target, std::string_view text, std::u16string_view wide, bool quoted);
  void WriteJsBoolean(std::string_view target, bool flag);
  void WriteJsIndexed(std::string_view prefix, int64_t index, std::string_view suffix, bool flag);
  void WriteJsAttribute(const char* name, bool set);
  // oGetObjetChamp('alias') with the alias escaped for a JavaScript string and the
  // whole for XML.
  void WriteJsElementExpression(std::string_view alias);

  // The list part of a pending list answer and the row refresh of a list-like
  // control's whole-element part.
  [[nodiscard]] bool WriteListAnswer(const CPendingListAnswer& answer);
  [[nodiscard]] bool WriteRowRefresh(CElement* control);
  [[nodiscard]] int32_t WriteAjaxTableRefresh(CElement* control);
  // The list part of the control's current window (the client state of tables passes
  // the rows to the browser with it).
  [[nodiscard]] bool WriteCurrentListPart(CElement* control);

  // The social bits collected by the parts written so far.
  uint64_t GetSocialBits() const { return m_nSocialBits; }

  // The displayed index of radio button i among n buttons in c columns (0 when c or
  // n is not above 0).
  static int32_t RadioDisplayedIndex(int32_t i, int32_t n, int32_t c);
  // The effective line and column of a looper row with c columns (0 when c is not
  // above 0).
  static void LooperCell(int64_t index, int32_t c, int64_t& line, int64_t& column);
  // The text of a double in 32 significant digits.
  static std::string FormatDouble(double value);
  // A text escaped for a JavaScript string between single quotes.
  static std::u16string JsStringEscape(std::u16string_view text);

  // ---- the pieces a kind's AJAX parts are written with (engine/ajax/KindAjaxParts.h) ----
  // Text pieces.
  void Raw(std::string_view text) { AppendBytes(text.data(), static_cast<int32_t>(text.size())); }
  void Number(int64_t value);
  // ' name="' in one append; the attribute writers below start with it.
  void AttributeStart(std::string_view name);
  void Attribute(std::string_view name, int64_t value);
  void RawAttribute(std::string_view name, std::string_view value);
  void WideAttribute(std::string_view name, std::u16string_view value);
  // A zero-terminated 8-bit text (null: empty).
  void NarrowAttribute(std::string_view name, const char* value);
  void Wide(std::u16string_view text);
  void Utf8(std::string_view text);
  // The value in format 1 (text of the value).
  void ValueText(const CValue& value);

  // Parts.
  void WriteStatePart(CElement* element, int32_t state);
  void WriteStateTag(int32_t state, CElement* element, int32_t codeKind);
  void WriteOptions(CElement* control, bool withChecked);
  void WriteListOptions(IAjaxListKind* list, bool combo, CElement* control);
  void WriteListSelection(IAjaxListKind* list, bool combo);
  void WriteOptionRows(IAjaxListKind* list);
  void WriteImageRefresh(CElement* element, int32_t type);
  void WriteImageAddressPart(CElement* element);
  void WriteGeneric(CElement* element, int32_t property, int32_t format, const char* attributeName = nullptr,
                    std::string_view attributeValue = {}, int64_t offset = 0);
  void WriteRadioValue(CElement* element);
  // The generic parts of a state, of property 1 and of the displayed value.
  void WriteGenericState(int32_t state);
  void WriteGenericValue(CElement* element, int32_t property);
  // Adds the social bits of a part.
  void AddSocialBits(uint64_t bits) { m_nSocialBits |= bits; }
  // The page generation of the description.
  int32_t GetPageGeneration() const { return m_oPage.nGeneration; }
  // The request's renderer (null when the request offers none).
  IAjaxRenderer* GetRenderer() const { return m_pRenderer; }
  // States 1 (read only) and 4 (inactive) make a control inactive.
  static bool IsInactiveState(int32_t state) { return state == 1 || state == 4; }

 private:
  void WritePlanePart(CElement* element);

  // List parts.
  // What the rows of one list part share: the columns as the rows write them (read
  // once for all rows), with the parts of their cells' kind, and what those parts
  // prepared for each column's cells.
  struct CRowColumn {
    IAjaxListColumn* pColumn;
    CElement* pElement;
    int32_t nIndex;
    const CKindAjaxParts* pParts;
    bool bShown;
  };
  struct CListRowPlan {
    std::vector<CRowColumn> tabColumns;
    std::vector<CColumnCellPrelude> tabPreludes;
  };
  void WriteColumns(IAjaxListControl& list, CElement* control, CListRowPlan& plan);
  [[nodiscard]] bool WriteListRow(IAjaxListControl& list, CElement* control, int64_t row, int64_t position,
                                  int64_t nextPosition, int32_t type, const CListRowPlan& plan, int64_t& looperOffset);
  void WriteCellColours(uint32_t text, uint32_t back);
  void WriteSelections(IAjaxListControl& list);
  void WriteRowKey(IAjaxListControl& list, const char* name, int64_t row);

  CAjaxPageInfo m_oPage;
  IAjaxRenderer* m_pRenderer;
  CImageInfoPageClient* m_pImageSet;
  uint64_t m_nSocialBits = 0;
  // The error object of the rows of the list part being written (null outside one).
  CXError* m_pRowError = nullptr;
};

}  // namespace qz
