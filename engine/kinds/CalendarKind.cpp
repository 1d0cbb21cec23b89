#include "engine/kinds/CalendarKind.h"

#include <string>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/element/ElementSite.h"
#include "controls/framework/registry/PropertyList.h"
#include "controls/rich/calendar/CalendarCellElement.h"
#include "drawing/styles/ElementStyle.h"
#include "drawing/styles/FrameStyle.h"
#include "drawing/styles/StyleSets.h"
#include "engine/PageEngine.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/browser/HtmlWriters.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/HtmlText.h"
#include "foundation/writers/CssText.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// The CSS class of each style of the grid (the calendar style set's members): the
// cell's own class, then one per flag of the day, in the order they are written.
struct CCalendarFlagClass {
  uint32_t nFlag;
  int32_t nStyle;
};
constexpr CCalendarFlagClass kCalendarFlagClasses[] = {
    {kDayEvenRow, CCalendarStyleSet::kEvenRowDay},     {kDayOddRow, CCalendarStyleSet::kOddRowDay},
    {kDaySunday, CCalendarStyleSet::kSunday},          {kDaySaturday, CCalendarStyleSet::kSaturday},
    {kDayHoliday, CCalendarStyleSet::kHoliday},        {kDayOutOfRange, CCalendarStyleSet::kOutOfRangeDay},
    {kDayOtherMonth, CCalendarStyleSet::kOtherMonthDay}, {kDayToday, CCalendarStyleSet::kToday},
};

std::string CalendarUtf8(std::u16string_view text) { return platform::Utf16ToUtf8(std::u16string(text)); }

// The style's CSS class names (none when the style names none).
std::string CalendarClassOf(CCalendarStyleSet* styles, int32_t n) {
  if (!styles) return {};
  const CRefBuffer& names = styles->S(n).GetStyleNames();
  std::string text(names.GetText(), size_t(names.GetLength()));
  // Class names are the designer's; keep only what a class attribute may hold.
  std::string kept;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == ' ') {
      kept.push_back(c);
    }
  }
  return kept;
}

void AppendCalendarHtml(std::string& out, const std::string& utf8) {
  CRefBuffer encoded;
  const char* cursor = utf8.c_str();
  while (*cursor) HtmlEncodeUtf8Char(cursor, encoded, false);
  out.append(encoded.GetText(), size_t(encoded.GetLength()));
}

// The request's CSS text kinds (the property numbers of what they write).
constexpr int32_t kCssColour = kPropBackColour;
constexpr int32_t kCssTextColour = kPropColour;
constexpr int32_t kCssCursor = kPropMouseCursor;
constexpr int32_t kCssHorizontalAlignment = 53;
constexpr int32_t kCssVerticalAlignment = 54;

// The current request's CSS text of a kind for a value (empty when it gives none).
std::string RequestCssText(IBrowserServices& services, int32_t kind, const CValue& value) {
  CRefBuffer text;
  if (!services.GetCssText(kind, value, text) || !text.GetText()) return {};
  return std::string(text.GetText(), size_t(text.GetLength()));
}
std::string RequestCssText(IBrowserServices& services, int32_t kind, int32_t number) {
  CValue value;
  value.SetInt(number);
  return RequestCssText(services, kind, value);
}

// An alias as a script names it: the characters of an identifier only, so that it can
// stand in a statement or a quoted string alike.
std::string ScriptName(const char* alias) {
  std::string name;
  for (const char* c = alias ? alias : ""; *c; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
        byte == '_' || byte >= 0x80) {
      name.push_back(*c);
    }
  }
  return name;
}

// The declarations of the parts of a day's font, alignment and colours that program
// code set, escaped for the style attribute they go into.
void AppendCellFontCss(IBrowserServices& services, std::string& html, const CCalendarCellElement& cell) {
  const uint32_t changed = cell.GetChangeFlags();
  const CTextStyle& caption = cell.GetStyle().Caption();
  LOGFONTW font{};
  caption.Font().GetLogFont(&font, nullptr, nullptr);
  std::string css;
  if (changed & kCellFaceChanged) {
    std::u16string family = u"\"";
    AppendCssStringText(family, std::u16string_view(font.lfFaceName));
    family += u'"';
    css += "font-family:" + CalendarUtf8(family) + ";";
  }
  if ((changed & kCellWeightChanged) && font.lfWeight >= 100 && font.lfWeight <= 900) {
    css += "font-weight:" + std::to_string(font.lfWeight) + ";";
  }
  if (changed & kCellItalicChanged) css += font.lfItalic ? "font-style:italic;" : "font-style:normal;";
  if (changed & kCellUnderlineChanged) css += font.lfUnderline ? "text-decoration:underline;" : "text-decoration:none;";
  if (changed & kCellStrikeOutChanged) {
    css += font.lfStrikeOut ? "text-decoration:line-through;" : "text-decoration:none;";
  }
  if (changed & kCellSizeChanged) {
    // A height in pixels as points; else the size text, when it is a CSS value whole.
    const CRefString& sizeText = caption.Font().GetSizeTextKept();
    const std::u16string_view size(sizeText.GetText() ? sizeText.GetText() : u"", size_t(sizeText.GetLength()));
    if (font.lfHeight != 0) {
      const int64_t pixels = font.lfHeight < 0 ? -int64_t(font.lfHeight) : int64_t(font.lfHeight);
      css += "font-size:" + std::to_string((pixels * 72 + 48) / 96) + "pt;";
    } else if (!size.empty() && IsWholeCssValue(size)) {
      css += "font-size:" + CalendarUtf8(size) + ";";
    }
  }
  CRefBuffer alignment;
  if (changed & kCellVAlignSet) {
    AppendCssValueDeclaration(services, alignment, "vertical-align", caption.GetVAlign(), kCssVerticalAlignment);
  }
  if (changed & kCellHAlignSet) {
    AppendCssValueDeclaration(services, alignment, "text-align", caption.GetHAlign(), kCssHorizontalAlignment);
  }
  const uint32_t own = cell.GetStyle().GetOverrideFlags();
  if (own & kStyleHasBackColour) {
    AppendCssValueDeclaration(services, alignment, "background-color",
                              static_cast<int32_t>(cell.GetStyle().GetBackColour()), kCssColour);
  }
  if (own & kStyleHasTextColour) {
    AppendCssValueDeclaration(services, alignment, "color", static_cast<int32_t>(cell.GetCellTextColour()),
                              kCssTextColour);
  }
  if (alignment.GetText()) css.append(alignment.GetText(), size_t(alignment.GetLength()));
  AppendCalendarHtml(html, css);
}

}  // namespace

CCalendarClientState::CCalendarClientState(CCalendarControl& calendar)
    : CClientState(&calendar), m_calendar(calendar) {}

int32_t CCalendarClientState::UpdatePosition(int32_t property, int32_t a, int32_t b) {
  return CClientState::UpdatePosition(property, a, property == -1 ? b : 0);
}

IElementSite* CCalendarClientState::GetCurrentRow(int32_t (&pair)[2]) {
  CElement* owner = m_calendar.GetOwner();
  if (owner && owner->GetTypeCode() == kTypeEdit) {
    pair[0] = pair[1] = -1;
    return nullptr;
  }
  return CClientState::GetCurrentRow(pair);
}

int32_t CCalendarClientState::WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) {
  std::u16string text;
  switch (descriptor.GetKind()) {
    case kQueryCalendarTitle: {
      const std::u16string& mask = m_calendar.GetTitleFormat();
      text = m_calendar.FormatDate(m_calendar.GetDisplayedMonth(), mask.empty() ? kDefaultTitleFormat : mask);
      break;
    }
    case kQueryCalendarWeekday: {
      const char16_t* argument = descriptor.GetArgument();
      const int32_t column = argument && argument[0] >= u'0' && argument[0] <= u'6' && !argument[1]
                                 ? int32_t(argument[0] - u'0')
                                 : -1;
      text = m_calendar.GetWeekdayName(column);
      break;
    }
    case kQueryCalendarCaption: text = m_calendar.GetCaption(); break;
    case kQueryCalendarGrid: {
      const std::string grid = WriteMonthGrid();
      CRefBuffer bytes;
      RequireRefOk(bytes.Assign(grid.data(), int32_t(grid.size())));
      RequireRefOk(answer.oValue.SetBuffer(bytes));
      answer.nFlags |= CHostValueAnswer::kFlagValue;
      return 1;
    }
    case kQueryCalendarArrow: {
      const char16_t* argument = descriptor.GetArgument();
      const bool next = argument && argument[0] && !(argument[0] == u'0' && !argument[1]);
      const bool blocked = m_calendar.IsNavigationBlocked(next ? kNavigateNext : kNavigatePrevious);
      // The arrow's text goes with both low bits of the flags word.
      RequireRefOk(answer.oValue.SetText(blocked ? u"0" : u"1"));
      answer.nFlags |= CHostValueAnswer::kFlagsNoAnswer;
      return 1;
    }
    case kQueryCalendarMonth: text = std::u16string(m_calendar.GetDisplayedMonth()); break;
    default: return CClientState::WriteValue(descriptor, answer);
  }
  RequireRefOk(answer.oValue.SetText(text.c_str()));
  answer.nFlags |= CHostValueAnswer::kFlagValue;
  return 1;
}

std::string CCalendarClientState::WriteMonthGrid() {
  CCalendarDay days[kCalendarCells];
  const int32_t rows = m_calendar.BuildMonthGrid(days);
  CCalendarStyleSet* styles = m_calendar.GetCalendarStyles();
  IBrowserServices& services = BrowserServicesOf(m_calendar);
  const std::string alias = ScriptName(m_calendar.GetAlias());
  // The calendar's object in the page's scripts.
  const std::string object = m_calendar.GetPageVersion() <= kLastPlainProcedureGeneration
                                 ? "cl" + alias
                                 : "oGetObjetChamp('" + alias + "')";
  // A calendar repeated in the rows of a looper or table makes its own row the site's
  // current one before every call, so that a day clicked in a row goes to that row.
  std::string prefix;
  int32_t pair[2] = {-1, -1};
  // The row as the site's field holds it: counted from 1 (none while no row is current).
  if (IElementSite* site = GetCurrentRow(pair); site && RowOfPair(pair) >= 0) {
    if (CElement* list = services.GetSiteControl(*site)) {
      prefix = "_PAGE_." + ScriptName(list->GetAlias()) + ".value=" + std::to_string(RowOfPair(pair) + 1) + ";";
    }
  }
  const std::string rowStyle =
      (m_calendar.GetOptions() & kCalendarFooter) ? "text-align:center;height:11%" : "text-align:center;height:12%";
  // The border in the calendar's border colour, as the request writes a colour.
  std::string border;
  const uint32_t borderColour = styles ? styles->Frame().GetBorderColour() : kDefaultBorderColour;
  if (borderColour < 0x1000000u) {
    const std::string colour = RequestCssText(services, kCssColour, int32_t(borderColour));
    if (!colour.empty()) border = "border:1px solid " + colour + ";";
  }
  // The calendar's own cursor, when it names one other than "auto"; else the pointer.
  CValue cursorValue;
  m_calendar.GetPropertyByNumber(kPropMouseCursor, cursorValue);
  const std::string cursorText = RequestCssText(services, kCssCursor, cursorValue);
  const bool ownCursor = !cursorText.empty() && cursorText != "auto";
  const std::string cursor = ownCursor ? "cursor:" + cursorText + ";" : std::string("cursor:pointer;");
  std::string html;
  for (int32_t row = 0; row < rows; ++row) {
    html += "<tr style=\"" + rowStyle + "\">";
    for (int32_t column = 0; column < kCalendarColumns; ++column) {
      const CCalendarDay& day = days[row * kCalendarColumns + column];
      const auto* cell = static_cast<const CCalendarCellElement*>(day.pCell);
      html += "<td ";
      if (cell && !cell->GetTooltip().empty()) {
        html += " title=\"";
        AppendCalendarHtml(html, CalendarUtf8(cell->GetTooltip()));
        html += "\"";
      }
      html += " class=\"padding";
      if (const std::string own = CalendarClassOf(styles, CCalendarStyleSet::kBaseDay); !own.empty()) html += " " + own;
      for (const CCalendarFlagClass& flag : kCalendarFlagClasses) {
        if (!(day.nFlags & flag.nFlag)) continue;
        if (const std::string name = CalendarClassOf(styles, flag.nStyle); !name.empty()) html += " " + name;
      }
      html += "\" style=\"vertical-align:middle;";
      AppendCalendarHtml(html, border);
      if (cell) AppendCellFontCss(services, html, *cell);
      const std::u16string_view date = TerminatedView(day.szDate);
      if (day.nDay > 0 && !date.empty()) {
        // The date is a checked date text: digits only.
        const std::string digits = CalendarUtf8(date);
        AppendCalendarHtml(html, cursor);
        html += "\" onclick=\"";
        AppendCalendarHtml(html, prefix + object + ".OnJourClick(event, '" + digits + "');");
        html += "\">";
        if (m_bDayLinks) {
          html += "<a href=\"";
          AppendCalendarHtml(html, "javascript:{" + prefix + object + ".OnJour(undefined, '" + digits + "')}");
          html += "\" style=\"text-decoration:inherit;color:inherit;";
        } else {
          html += "<span style=\"";
        }
        if (ownCursor) AppendCalendarHtml(html, cursor);
        html += "\">" + std::to_string(day.nDay) + (m_bDayLinks ? "</a>" : "</span>");
      } else {
        html += "\">";
      }
      html += "</td>";
    }
    html += "</tr>\r\n";
  }
  return html;
}

int32_t CCalendarKind::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  const int32_t kind = query.GetKind();
  if (kind >= kQueryCalendarTitle && kind <= kQueryCalendarMonth) {
    return AnswerFromClientState(GetClientState(), kind, answer);
  }
  return CCalendarControl::QueryInfo(query, answer);
}

bool CCalendarKind::IsHoliday(std::u16string_view date) {
  CPageEngine* engine = GetPageEngine();
  return engine && engine->Holidays().IsHoliday(date);
}

bool CCalendarKind::DropsLoadedCaption() {
  CPageEngine* engine = GetPageEngine();
  return engine && engine->GetPageFlagCopy() != 0;
}

void CCalendarKind::ReportMonthChange(int32_t /*reason*/, std::u16string_view /*previous*/,
                                      std::u16string_view /*next*/) {
  (void)GetClientState().UpdatePosition(-1, 0, 0);
}

void CCalendarKind::ReportCellChange(int32_t reason, CCalendarCellElement* /*cell*/) {
  (void)GetClientState().UpdatePosition(-1, reason, 0);
}

// Row 47 of the kind catalogue.
int32_t CreateCalendar(CElement** out, CElement* parent) { return CreateKind<CCalendarKind>(out, parent); }

}  // namespace qz
