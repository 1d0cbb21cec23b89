/*
 * Carries a dashboard's widget arrangement between the browser and the control. On the way in,
 * ParsePostedValue splits the post into a widget index, a change flag and a JSON document; nested
 * visitors walk the document and feed one CDashboardConfigReader, which fills a widget array. The
 * result waits in the event helper until ProcessEvent takes it out and passes it to the dashboard,
 * so parsing has to come before processing. CheckEvent refuses events whose feature switch is not
 * in effect. On the way out, CDashboardKind::QueryInfo sends three query kinds to
 * CDashboardClientState, which writes the settings, the rights and both arrangements as members of
 * a JavaScript object.
 */
#include "engine/kinds/DashboardKind.h"

#include <limits>
#include <string>
#include <string_view>

#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/element/PageSite.h"
#include "engine/FeatureSwitches.h"
#include "engine/host/HostJsonContent.h"
#include "engine/host/PostedJson.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/browser/PostedValues.h"
#include "engine/browser/HtmlWriters.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {
namespace {

using Reader = CDashboardConfigReader;

// Kinds not listed here become Null, not just a JSON null. The visitors read no value for Null, so
// such a member reaches the reader with zeros and an empty text.
Reader::Kind KindOf(int32_t hostKind) {
  switch (hostKind) {
    case kHostJsonObject: return Reader::Kind::Object;
    case kHostJsonArray: return Reader::Kind::Array;
    case kHostJsonText: return Reader::Kind::Text;
    case kHostJsonInteger: return Reader::Kind::Integer;
    case kHostJsonReal: return Reader::Kind::Real;
    case kHostJsonBoolean: return Reader::Kind::Boolean;
    default: return Reader::Kind::Null;
  }
}

// The elements of an array member.
class CElementCollector final : public IPostedJsonVisitor {
 public:
  // Keeps one kind and one number per element. Text, null and nested elements are kept too, with
  // number 0, so the positions stay true and the reader can judge the kinds. The limit is tested
  // before the push: an array of exactly kWidgetMaxRowValues elements passes and one more fails.
  int32_t VisitMember(std::u16string_view, CPostedJsonMember& value, CXError*) override {
    if (aElements.size() >= static_cast<size_t>(kWidgetMaxRowValues)) return kPostedJsonFailed;
    CValue read;
    const Reader::Kind kind = KindOf(value.GetKind());
    double number = 0;
    if (kind == Reader::Kind::Integer || kind == Reader::Kind::Real || kind == Reader::Kind::Boolean) {
      if (!value.ReadValue(read)) return kPostedJsonFailed;
      number = kind == Reader::Kind::Boolean ? read.GetAsBoolean(0) : read.GetDouble(0);
    }
    aElements.push_back(Reader::Element{kind, number});
    return kPostedJsonGoOn;
  }
  std::vector<Reader::Element> aElements;
};

// The members of one widget object.
class CWidgetVisitor final : public IPostedJsonVisitor {
 public:
  explicit CWidgetVisitor(Reader& reader) : m_reader(reader) {}
  // Array members are gathered whole and handed over in one ArrayMember call; everything else goes
  // to Member with its kind and whichever of the three value forms was filled. An array under a
  // name that is not an array member also ends in Member, with zeros and no text, and the reader
  // decides on it.
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) override {
    const Reader::Kind kind = KindOf(value.GetKind());
    if (kind == Reader::Kind::Array && Reader::IsArrayMember(name)) {
      CElementCollector collector;
      if (value.WalkElements(collector, error) != 1) return kPostedJsonFailed;
      return m_reader.ArrayMember(name, collector.aElements) == Reader::kGoOn ? kPostedJsonGoOn : kPostedJsonFailed;
    }
    if (Reader::IsArrayMember(name)) return kPostedJsonFailed;  // a single value for an array member
    int64_t integer = 0;
    double real = 0;
    std::u16string text;
    if (kind == Reader::Kind::Integer || kind == Reader::Kind::Real || kind == Reader::Kind::Boolean) {
      CValue read;
      if (!value.ReadValue(read)) return kPostedJsonFailed;
      if (kind == Reader::Kind::Integer) {
        // A nonzero result means that no 64-bit integer could be read. The member is refused here,
        // since going on would pass 0 as if it had been posted.
        if (read.GetInt64Widened(integer) != 0) return kPostedJsonFailed;
      } else if (kind == Reader::Kind::Boolean) {
        integer = read.GetAsBoolean(0) ? 1 : 0;
      } else {
        real = read.GetDouble(0);
      }
    }
    // Numbers and booleans hand over their text beside the value. The result of ReadText is
    // dropped on purpose, so a failed text read does not by itself refuse the member.
    if (kind == Reader::Kind::Text || kind == Reader::Kind::Integer || kind == Reader::Kind::Real ||
        kind == Reader::Kind::Boolean) {
      (void)value.ReadText(text);
    }
    return m_reader.Member(name, kind, integer, real, text) == Reader::kGoOn ? kPostedJsonGoOn : kPostedJsonFailed;
  }

 private:
  Reader& m_reader;
};

// The elements of the outer array: one widget object each.
class CArrangementVisitor final : public IPostedJsonVisitor {
 public:
  explicit CArrangementVisitor(Reader& reader) : m_reader(reader) {}
  int32_t VisitMember(std::u16string_view, CPostedJsonMember& value, CXError* error) override {
    // The kind is tested first, so EnterObject is reached just for real objects, and it must
    // succeed before the widget's members are walked into the reader.
    if (value.GetKind() != kHostJsonObject || m_reader.EnterObject() != Reader::kEnter) return kPostedJsonFailed;
    CWidgetVisitor widget(m_reader);
    return value.WalkMembers(widget, error) == 1 ? kPostedJsonGoOn : kPostedJsonFailed;
  }

 private:
  Reader& m_reader;
};

// The comma field at the cursor as a whole number from least to most; false when it is
// not exactly one. The cursor moves past the field.
bool ReadIntegerField(const char*& cursor, int64_t least, int64_t most, int32_t& out, std::string_view& field) {
  const char* rest = nullptr;
  field = PostedField(cursor, rest);
  // Without a rest the cursor stops at the end of this field. ParsePostedValue depends on that
  // when it tests *cursor to learn whether a document follows.
  cursor = rest ? rest : cursor + field.size();
  int64_t n = 0;
  // On failure out keeps its old value. The narrowing below loses nothing as long as the bounds
  // fit 32 bits, as those of both callers do.
  if (!ParsePostedIntegerInRange(field, least, most, n)) return false;
  out = static_cast<int32_t>(n);
  return true;
}

// The elements of an array member, written by a function of the index.
template <class Write>
class CDashArrayElements final : public IArrayMemberDescriber {
 public:
  explicit CDashArrayElements(Write write) : m_write(write) {}
  void WriteElement(int32_t index, int32_t /*zero*/, bool last, CJsObjectWriter& writer) override {
    m_write(index, last, writer);
  }

 private:
  Write m_write;
};

// Wraps a lambda as the describer that WriteArrayMember expects. The describer is a local object,
// so it must not be kept beyond that call.
template <class Write>
void DashWriteArray(CJsObjectWriter& writer, const char* name, int32_t count, bool last, Write write) {
  CDashArrayElements<Write> elements(write);
  WriteArrayMember(writer, elements, name, count, last);
}

// A value that does not convert counts as 0, which keeps the array's length and the position of
// the other values.
int32_t DashIntegerOf(const CValue& value) {
  int32_t n = 0;
  if (value.GetInt(n) != 0) n = 0;
  return n;
}

// A per-layout row of a tile: booleans, or integers less the offset (the row and the
// column are kept from 1, the browser counts them from 0).
enum class DashRowForm { Booleans, Integers };
struct CDashTileRow {
  const char* pszName;
  int32_t nKey;
  DashRowForm eForm;
  // Taken off when the value is written. Rows and columns are positions and lose 1; spans are
  // sizes and go out unchanged.
  int32_t nOffset;
};
constexpr CDashTileRow kDashTileRows[] = {
    {"m_tabVisible", kWidgetRowVisible, DashRowForm::Booleans, 0},
    {"m_tabLigne", kWidgetRowRow, DashRowForm::Integers, 1},
    {"m_tabColonne", kWidgetRowColumn, DashRowForm::Integers, 1},
    {"m_tabLargeur", kWidgetRowColumnSpan, DashRowForm::Integers, 0},
    {"m_tabHauteur", kWidgetRowRowSpan, DashRowForm::Integers, 0},
};

// The actions the user may be allowed, in the order the browser reads them.
struct CDashActionMember {
  const char* pszName;
  // A bit mask, tested with & against GetAllowedActions().
  uint32_t nAction;
};
constexpr CDashActionMember kDashActionMembers[] = {
    {"m_bRedimensionne", kDashboardResize},
    {"m_bDeplace", kDashboardMove},
    {"m_bAjoute", kDashboardAdd},
    {"m_bSupprime", kDashboardDelete},
};

// The features in effect, in the order the browser reads them.
struct CDashFeatureMember {
  const char* pszName;
  int32_t nSwitch;
};
// These are the same switches that CheckEvent enforces through DashboardEventSwitch, so what the
// browser is told and what a posted event may do rest on the same test.
constexpr CDashFeatureMember kDashFeatureMembers[] = {
    {"m_bQOMEdition", kDashboardSwitchEdit},
    {"m_bQOMAjouteSupprime", kDashboardSwitchAddRemove},
    {"m_bQOMRestaureConfigInitiale", kDashboardSwitchRestore},
};

// The dashboard's events run when the host asks for its value (kind 0).
constexpr int32_t kDashValueEvents[] = {3, 4, 5};

}  // namespace

// Five events share three switches. The −1 tells CheckEvent that the event belongs to no dashboard
// feature and gets the ordinary check, so a new event that needs a switch must be given a case
// here.
int32_t DashboardEventSwitch(int32_t event) {
  switch (event) {
    case kDashboardEventShow:
    case kDashboardEventRemove: return kDashboardSwitchAddRemove;
    case kDashboardEventMoved:
    case kDashboardEventResized: return kDashboardSwitchEdit;
    case kDashboardEventRestore: return kDashboardSwitchRestore;
    default: return -1;
  }
}

bool ReadArrangementDocument(IBrowserServices& services, const char* text, CDashboardWidgetArray& list,
                             CXError* error) {
  // Emptied before reading, so the early return below also leaves no old widgets behind.
  list.RemoveAll();
  CXError own;
  // Stands in when the caller gives no error object: the reader and the IsCleared test below need
  // a real one.
  CXError* target = error ? error : &own;
  Reader reader(list, target);
  if (reader.EnterArray() != Reader::kEnter) return false;
  CArrangementVisitor visitor(reader);
  if (ReadPostedJson(services, text, kHostJsonArray, visitor, target)) return true;
  // A document of another shape: the reader's own error unless one was given.
  if (target->IsCleared()) target->SetError(errors::kErrInvalidValue, u"JSON");
  // Drops the widgets read before the failure, so the caller does not get half an arrangement.
  list.RemoveAll();
  return false;
}

// Takes a post such as "2,1,[...]": widget 2, change flag 1, and the rest as the arrangement
// document. Null or empty text is handed back and the helper's fields stay as they were; otherwise
// the result is null, whether the post was accepted or refused.
const char* CDashboardEventHelper::ParsePostedValue(const char* text, CXError* error) {
  if (!text || !*text) return text;
  // The widget (−1: none) and the change flag are read whole before anything is kept:
  // a field that is not exactly one of them refuses the post (310192, the text and the
  // field's number), and the helper keeps nothing of it.
  const char* cursor = text;
  std::string_view field;
  int32_t widget = -1;
  int32_t changed = 0;
  int32_t refused = 0;
  // The upper bound is the last widget's index: with 3 widgets, −1 to 2 pass, and with none just
  // −1 does. The flag is read only if this field was accepted, so refused holds the number of the
  // first bad field.
  if (!ReadIntegerField(cursor, -1, int64_t{m_dashboard.Widgets().GetCount()} - 1, widget, field)) {
    refused = 1;
  } else if (!ReadIntegerField(cursor, 0, 1, changed, field)) {
    refused = 2;
  }
  if (refused) {
    if (error) {
      error->SetError(errors::kErrBadLayoutField, ShownPosted(text).c_str(), refused);
    }
    m_nWidget = -1;
    m_bChanged = 0;
    m_pLayout.reset();
    return nullptr;
  }
  m_nWidget = widget;
  m_bChanged = changed;
  // Clears a layout left from an earlier post, so that a post without a document, or with an
  // unreadable one, cannot be processed with the old arrangement.
  m_pLayout.reset();
  if (*cursor) {
    auto layout = std::make_unique<CDashboardWidgetArray>();
    // An unreadable document leaves m_pLayout null but keeps the widget and the flag; ProcessEvent
    // then ignores a move or resize.
    if (ReadArrangementDocument(BrowserServicesOf(m_dashboard), cursor, *layout, error)) m_pLayout = std::move(layout);
  }
  return nullptr;
}

int32_t CDashboardEventHelper::CheckEvent(int32_t event, int32_t mode, CXError* error) {
  const int32_t feature = DashboardEventSwitch(event);
  if (feature < 0) return CControlEventHelper::CheckEvent(event, mode, error);
  // Tested here again whatever the browser was shown. The refusal is returned even when there is
  // no error object to describe it.
  if (!IsSwitchInEffect(m_dashboard, feature)) {
    if (error) error->SetError(errors::kErrEventRefused, event, m_dashboard.GetName());
    return kEventRefused;
  }
  // Feature events are checked with this fixed mode in place of the caller's; events without a
  // switch keep the mode they came with.
  return CControlEventHelper::CheckEvent(event, kCheckState0Only, error);
}

int32_t CDashboardEventHelper::ProcessEvent(int32_t event, CValue* data, CXError* error) {
  // The range test needs the dashboard's events to be numbered without foreign ones between Show
  // and Restore.
  if (event < kDashboardEventShow || event > kDashboardEventRestore) {
    return CControlEventHelper::ProcessEvent(event, data, error);
  }
  // The posted state is moved to locals and reset before the dashboard acts, so a later event
  // cannot reuse it. The local owns the layout, and the pointer passed below is valid just until
  // this function returns.
  std::unique_ptr<CDashboardWidgetArray> layout = std::move(m_pLayout);
  const int32_t widget = m_nWidget;
  m_nWidget = -1;
  m_dashboard.m_bChanged = m_bChanged ? 1 : 0;
  m_bLastChanged = m_bChanged;
  m_bChanged = 0;
  // A move or resize means nothing without an arrangement, so it ends here as handled, after the
  // change flags have been updated. Other events go on with a null layout.
  if ((event == kDashboardEventMoved || event == kDashboardEventResized) && !layout) return 1;
  return m_dashboard.ProcessUserEvent(event, widget, layout.get(), error);
}

// --- CDashboardClientState ---

CDashboardClientState::CDashboardClientState(CDashboardControl& dashboard)
    : CClientState(&dashboard), m_dashboard(dashboard) {}

// The caller's last applies to the arrangement written at the end; the members before it pass
// false because another follows. A new member therefore belongs above that call.
int32_t CDashboardClientState::WriteStaticMembers(bool last, CJsObjectWriter& writer) {
  CDashboardControl& d = m_dashboard;
  writer.WriteBoolean("m_bConfigPersistante", false, d.m_bPersistent != 0);
  writer.WriteBoolean("m_bAutoCompacte", false, d.m_bCompact != 0);
  writer.AddIntegerMember("m_eMiseEnPage", false, d.m_nLayoutMode);
  writer.AddIntegerMember("m_nMargeX", false, d.m_nSpacingX);
  writer.AddIntegerMember("m_nMargeY", false, d.m_nSpacingY);
  writer.AddIntegerMember("m_nNbColonnes", false, d.m_nColumnCount);
  // Without a per-layout row the member is left out, and the browser has just the single column
  // count above.
  if (const CKeyedValueTable::Row* columns = d.FindColumnsPerLayout()) {
    DashWriteArray(writer, "m_tabNbColonnes", static_cast<int32_t>(columns->tabValues.size()), false,
                   [&](int32_t i, bool lastValue, CJsObjectWriter& w) {
                     w.AddIntegerMember(nullptr, lastValue, DashIntegerOf(columns->tabValues[size_t(i)]));
                   });
  }
  writer.AddIntegerMember("m_nTaille1CaseX", false, d.m_nCellWidth);
  writer.AddIntegerMember("m_nTaille1CaseY", false, d.m_nCellHeight);
  const int32_t position = d.GetMenuButtonPosition();
  writer.AddIntegerMember("m_eBoutonMenuPosition", false, position);
  // The alias is written only for a nonzero position and a button that has a nonempty alias.
  if (position != 0) {
    CElement* button = d.GetMenuButtonControl();
    const char* alias = button ? button->GetAlias() : nullptr;
    if (alias && *alias) writer.AddTextMember("m_sBoutonMenuAlias", false, true, alias);
  }
  WriteTileConfigurations("m_tabConfigInitiale", d.InitialArrangement(), last, writer);
  return 1;
}

// The part that changes while the page lives: edit mode, features in effect, allowed actions and
// the current arrangement. As in the static part, the arrangement closes the list and takes the
// caller's last.
int32_t CDashboardClientState::WriteStateMembers(bool last, CJsObjectWriter& writer) {
  CDashboardControl& d = m_dashboard;
  writer.WriteBoolean("m_bEnModeEdition", false, d.IsEditMode());
  for (const CDashFeatureMember& feature : kDashFeatureMembers) {
    writer.WriteBoolean(feature.pszName, false, IsSwitchInEffect(d, feature.nSwitch));
  }
  for (const CDashActionMember& action : kDashActionMembers) {
    writer.WriteBoolean(action.pszName, false, (d.GetAllowedActions() & action.nAction) != 0);
  }
  WriteTileConfigurations("m_tabConfigCourante", d.Widgets(), last, writer);
  return 1;
}

// Serves the initial and the current arrangement alike, so both reach the browser in one form: an
// array with one object per tile, in list order.
void CDashboardClientState::WriteTileConfigurations(const char* name, const CDashboardWidgetArray& list, bool last,
                                                    CJsObjectWriter& writer) {
  DashWriteArray(writer, name, list.GetCount(), last, [&](int32_t index, bool lastTile, CJsObjectWriter& w) {
    const CDashboardWidget& tile = list[index];
    w.AppendByte('{');
    w.AddWideStringMember("m_sNomFI", false, kJsEscaped, tile.m_sPageName.c_str(),
                          static_cast<int32_t>(tile.m_sPageName.size()));
    w.AddWideStringMember("m_sLibelle", false, kJsEscaped, tile.m_sCaption.c_str(),
                          static_cast<int32_t>(tile.m_sCaption.size()));
    w.WriteBoolean("m_bVisible", false, tile.IsVisible());
    // A tile without a page has no alias member, while a page without an alias gives an empty one.
    if (CElement* page = tile.GetPage()) {
      w.AddTextMember("m_sAlias", false, true, page->GetAlias() ? page->GetAlias() : "");
    }
    for (const CDashTileRow& form : kDashTileRows) {
      const CKeyedValueTable::Row* row = tile.FindPerStateRow(form.nKey);
      // A tile that lacks this per-layout row leaves the member out; no empty array is written.
      if (!row) continue;
      DashWriteArray(w, form.pszName, static_cast<int32_t>(row->tabValues.size()), false,
                     [&](int32_t i, bool lastValue, CJsObjectWriter& out) {
                       const CValue& value = row->tabValues[size_t(i)];
                       if (form.eForm == DashRowForm::Booleans) {
                         out.WriteBoolean(nullptr, lastValue, value.GetAsBoolean(0) != 0);
                       } else {
                         // Widened to 64 bits before the subtraction, so the smallest 32-bit value
                         // cannot overflow. With offset 1, a kept 3 goes out as 2, and an
                         // unreadable value, counted as 0, goes out as −1.
                         out.AddIntegerMember(nullptr, lastValue, int64_t(DashIntegerOf(value)) - form.nOffset);
                       }
                     });
    }
    // The placement goes out as kept, without the offset taken from the per-layout rows and
    // columns above.
    const CDashboardPlacement& p = tile.m_oPlacement;
    w.AddIntegerMember("m_nLigne", false, p.nRow);
    w.AddIntegerMember("m_nColonne", false, p.nColumn);
    w.AddIntegerMember("m_nLargeur", false, p.nColumnSpan);
    // The true marks the object's last member, so new members go before this one.
    w.AddIntegerMember("m_nHauteur", true, p.nRowSpan);
    w.EndObject(lastTile);
    w.AppendBytes("\r\n", 2);
  });
}

// For the displayed value nothing is put into the answer: the query serves to run the events, in
// the order of kDashValueEvents, and only when the dashboard has a page. Returning 1 makes
// AnswerFromClientState treat the query as answered.
int32_t CDashboardClientState::WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) {
  if (descriptor.GetKind() != kQueryDisplayedValue) return CClientState::WriteValue(descriptor, answer);
  if (m_dashboard.GetPage()) {
    for (int32_t event : kDashValueEvents) {
      // A new error for each event, dropped afterwards, so a failure in one neither stops the next
      // nor reaches the host.
      CXError error;
      (void)RunElementEventCode(event, &m_dashboard, m_dashboard.GetHostObject(), &error);
    }
  }
  return 1;
}

// The three kinds listed go through the client state, and AnswerFromClientState turns a failed
// write into no answer. The rest keep the control's own answers.
int32_t CDashboardKind::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  const int32_t kind = query.GetKind();
  switch (kind) {
    case kQueryDisplayedValue:
    case kQueryStaticMembers:
    case kQueryStateMembers: return AnswerFromClientState(GetClientState(), kind, answer);
    default: return CDashboardControl::QueryInfo(query, answer);
  }
}

// Row 111 of the kind catalogue.
int32_t CreateDashboard(CElement** out, CElement* parent) { return CreateKind<CDashboardKind>(out, parent); }

}  // namespace qz
