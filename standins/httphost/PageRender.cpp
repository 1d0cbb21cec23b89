#include "standins/httphost/PageRender.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "controls/framework/registry/PropertyList.h"
#include "standins/httphost/HttpHost.h"

namespace qz::httphost {

std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

namespace {

std::string Attribute(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + HtmlEscape(value) + "\"";
}

// The slot of a property the client fills with the module's answers, as text.
std::string Slot(const char* tag, int32_t property, const std::string& text, const std::string& more = {}) {
  return std::string("<") + tag + " class=\"qz-prop\" data-prop=\"" + std::to_string(property) + "\"" + more + ">" +
         HtmlEscape(text) + "</" + tag + ">";
}

// A site file's address when the text names a plain file of the site folder (letters,
// digits, '-', '_' and one '.'); empty otherwise.
std::string SiteAddress(const std::string& name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return {};
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return {};
  }
  return "/site/" + name;
}

}  // namespace

namespace {

// A further property of the control as text (`otherwise` when it has none).
std::string Property(const CControlView& control, int32_t property, const std::string& otherwise) {
  for (const auto& [number, text] : control.tabProperties) {
    if (number == property && !text.empty()) return text;
  }
  return otherwise;
}

// A boolean value as the module's text gives it.
bool IsTrue(const std::string& text) { return text == "1" || text == "Vrai" || text == "true"; }

// An address a link may lead to: http, https or the site's own (starting with one '/').
bool IsWebAddress(const std::string& text) {
  return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0 ||
         (text.size() > 1 && text[0] == '/' && text[1] != '/');
}

}  // namespace

// The rows of a table's body. A tree's row has its indent by level and, on a node with
// children, the sign that folds or unfolds it; a row under a folded node is hidden (row
// numbers, node states and what is hidden as the module holds them).
std::string TableRows(const CControlView& control) {
  std::string html;
  for (size_t r = 0; r < control.tabRows.size(); ++r) {
    const std::vector<std::string>& row = control.tabRows[r];
    const CControlView::CNode* node = r < control.tabNodes.size() ? &control.tabNodes[r] : nullptr;
    const int64_t shown = control.nFirstRow + int64_t(r);
    const std::string current = shown == control.nCurrentRow ? " class=\"qz-current\"" : "";
    html += node ? "<tr" + Attribute("data-row", std::to_string(node->nRow)) + (node->bHidden ? " hidden>" : ">")
                 : "<tr" + current + ">";
    for (size_t c = 0; c < row.size(); ++c) {
      html += "<td>";
      if (node && c == 0) {
        html += std::string(static_cast<size_t>(std::max(node->nLevel, 0)) * 2, ' ');
        if (node->nState != 0) {
          html += "<button type=\"button\" class=\"qz-node\"" +
                  Attribute("data-folded", node->nState == 2 ? "1" : "0") + ">" + (node->nState == 2 ? "+" : "-") +
                  "</button> ";
        }
      }
      html += HtmlEscape(row[c]) + "</td>";
    }
    // The row's calendar: its month's days as the module wrote them for this row (the
    // module escapes every text in them), the row's day marked by the page.
    if (r < control.tabRowCalendars.size()) {
      html += "<td><div class=\"qz-calendar\"" + Attribute("data-selected", control.tabRowCalendars[r].first) +
              "><table class=\"qz-days\"><tbody>" + control.tabRowCalendars[r].second + "</tbody></table></div></td>";
    }
    html += "</tr>";
  }
  return html;
}

// A dashboard's widgets on its grid, as the module holds them: each at its cell and
// spans (numbers only reach the style), its caption and page as text, with the buttons
// that post the arrangement with the widget one row lower (a move) or one column wider
// (a resize). A hidden widget is there, hidden.
std::string DashboardWidgets(const CControlView& control) {
  std::string html;
  for (size_t i = 0; i < control.tabWidgets.size(); ++i) {
    const CControlView::CWidget& widget = control.tabWidgets[i];
    html += "<li class=\"qz-widget\"" + Attribute("data-index", std::to_string(i)) + Attribute("data-page", widget.sPage) +
            Attribute("data-column", std::to_string(widget.nColumn)) + Attribute("data-row", std::to_string(widget.nRow)) +
            Attribute("data-columns", std::to_string(widget.nColumns)) +
            Attribute("data-rows", std::to_string(widget.nRows)) + Attribute("data-visible", widget.bVisible ? "1" : "0");
    if (widget.bVisible && widget.nColumn >= 0 && widget.nRow >= 0) {
      html += Attribute("style", "grid-column:" + std::to_string(widget.nColumn + 1) + " / span " +
                                     std::to_string(widget.nColumns) + ";grid-row:" + std::to_string(widget.nRow + 1) +
                                     " / span " + std::to_string(widget.nRows));
    }
    html += std::string(widget.bVisible ? ">" : " hidden>") + "<b class=\"qz-caption\">" + HtmlEscape(widget.sCaption) +
            "</b><br><button type=\"button\" class=\"qz-move\">lower</button> <button type=\"button\" "
            "class=\"qz-resize\">wider</button></li>";
  }
  return html;
}

namespace {

// The control's own HTML element, from the module's state.
std::string Element(const CControlView& control, const std::string& charset) {
  const std::string alias = HtmlEscape(control.sAlias);
  std::string html;
  switch (control.eLook) {
    case ELook::kText: return Slot("span", control.nShown, control.sShown);
    case ELook::kTextInput:
      return "<form class=\"qz-send\"><input class=\"qz-prop\" data-prop=\"1\" name=\"value\" size=\"30\"" +
             Attribute("value", control.sShown) + "> <button>post</button></form>";
    case ELook::kTextArea:
      return "<form class=\"qz-send\">" + Slot("textarea", 1, control.sShown, " name=\"value\" rows=\"3\" cols=\"40\"") +
             " <button>post</button></form>";
    case ELook::kCheckBoxes:
    case ELook::kRadios: {
      const bool radio = control.eLook == ELook::kRadios;
      html = "<fieldset class=\"qz-options\">";
      for (size_t i = 0; i < control.tabItems.size(); ++i) {
        html += std::string("<label><input type=\"") + (radio ? "radio" : "checkbox") + "\" name=\"" + alias + "\"" +
                Attribute("value", std::to_string(radio ? i + 1 : (size_t{1} << i))) +
                (i < control.tabChecked.size() && control.tabChecked[i] ? " checked" : "") + "> <span>" +
                HtmlEscape(control.tabItems[i]) + "</span></label> ";
      }
      return html + "</fieldset>";
    }
    case ELook::kSwitch:
      return std::string("<label class=\"qz-switch\"><input type=\"checkbox\" data-on=\"oui\" data-off=\"non\"") +
             (control.sShown == "oui" ? " checked" : "") + "> " + Slot("span", 1, control.sShown) + "</label>";
    case ELook::kList:
    case ELook::kComboBox: {
      html = std::string("<select class=\"qz-select\"") + (control.eLook == ELook::kList ? " size=\"4\"" : "") + ">";
      for (size_t i = 0; i < control.tabItems.size(); ++i) {
        html += std::string("<option") + (control.tabChecked[i] ? " selected" : "") + ">" +
                HtmlEscape(control.tabItems[i]) + "</option>";
      }
      return html + "</select>";
    }
    case ELook::kButton: return Slot("button", control.nShown, control.sShown, " type=\"button\"");
    case ELook::kLink: return Slot("a", control.nShown, control.sShown, " href=\"#\"");
    case ELook::kImage:
    case ELook::kImageMap: {
      html = "<img class=\"qz-image\"" + Attribute("src", SiteAddress(control.sShown)) + Attribute("alt", control.sAlias) +
             " width=\"48\" height=\"48\"";
      if (control.eLook == ELook::kImage) return html + ">";
      // One area per zone of the module's map, named as the module names it; the module
      // keeps no geometry of a zone, so the zones share the image in equal strips. A
      // click posts the zone's number (from 1).
      html += Attribute("usemap", "#qz-map-" + control.sAlias) + "><map" + Attribute("name", "qz-map-" + control.sAlias) +
              ">";
      for (size_t i = 0; i < control.tabItems.size(); ++i) {
        const size_t count = control.tabItems.size();
        html += "<area shape=\"rect\"" +
                Attribute("coords", std::to_string(48 * i / count) + ",0," + std::to_string(48 * (i + 1) / count) + ",48") +
                " href=\"#\"" + Attribute("data-area", std::to_string(i + 1)) + Attribute("alt", control.tabItems[i]) +
                Attribute("title", control.tabItems[i]) + ">";
      }
      return html + "</map>";
    }
    case ELook::kFrame: {
      // The page of the site it stands for (a file of the site folder); it runs nothing
      // of what it shows.
      const std::string page = SiteAddress(control.sShown);
      return "<iframe class=\"qz-frame\" sandbox" + Attribute("src", page.empty() ? "about:blank" : page) +
             Attribute("title", control.sHeading) + " width=\"300\" height=\"90\"></iframe>";
    }
    case ELook::kRule: return "<hr>";
    case ELook::kUpload:
      return "<form class=\"qz-upload\"><input type=\"file\" name=\"Filedata\" multiple> <button>send</button></form>";
    case ELook::kTable: {
      // Paging, sorting (a click on a title) and search go to the module as window requests.
      html = "<div class=\"qz-window\"><button type=\"button\" data-page=\"-1\">previous</button> "
             "<button type=\"button\" data-page=\"1\">next</button> <input class=\"qz-search\" size=\"10\" "
             "placeholder=\"search\"></div><table class=\"qz-rows\"><thead><tr>";
      for (size_t i = 0; i < control.tabColumns.size(); ++i) {
        html += "<th data-column=\"" + std::to_string(i) + "\">" + HtmlEscape(control.tabColumns[i]) + "</th>";
      }
      html += "</tr></thead><tbody>";
      html += TableRows(control);
      return html + "</tbody></table>";
    }
    case ELook::kPlugin:
      return "<object class=\"qz-plugin\" type=\"application/x-qz-plugin\">" + Slot("span", control.nShown, control.sShown) +
             "</object>";
    case ELook::kBox: return "<div class=\"qz-box\">" + Slot("span", control.nShown, control.sShown) + "</div>";
    case ELook::kPicture:
      // The picture of the visitor's page, asked for again after each answer.
      return "<img class=\"qz-picture\"" + Attribute("src", "/picture/" + charset + "?alias=" + control.sAlias) +
             Attribute("alt", control.sAlias) + "><form class=\"qz-send\"><input name=\"value\" size=\"12\"" +
             " autocomplete=\"off\"> <button>post</button></form>";
    case ELook::kTree:
      // The module's nodes as markup (the module escapes every text in them), with the
      // lists the browser posts back: the expanded nodes and the selected one.
      return "<div class=\"qz-tree\"" + Attribute("data-expanded", control.sTreeExpanded) +
             Attribute("data-selected", control.sTreeSelected) + ">" + control.sShown + "</div>";
    case ELook::kDashboard:
      // The widgets, and what the module answered to the last arrangement posted.
      return "<div class=\"qz-dashboard\"><ol class=\"qz-widgets\"" +
             Attribute("style", "grid-template-columns:repeat(" + std::to_string(std::max(control.nGridColumns, 1)) +
                                    ",1fr)") +
             ">" + DashboardWidgets(control) + "</ol></div>";
    case ELook::kRange:
    case ELook::kRange2: {
      // The slider's ends and bounds as the module holds them.
      const std::string low = Property(control, kPropMinimum, "0");
      const std::string high = Property(control, kPropMaximum, "100");
      const auto input = [&](const std::string& value, const char* end) {
        return "<input type=\"range\" class=\"qz-range\"" + Attribute("min", low) + Attribute("max", high) +
               Attribute("value", value) + Attribute("data-end", end) + Attribute("aria-label", control.sHeading) + ">";
      };
      if (control.eLook == ELook::kRange) {
        return input(control.sShown, "value") + " <output class=\"qz-out\">" + HtmlEscape(control.sShown) + "</output>";
      }
      const std::string lower = Property(control, kPropLowerValue, control.sShown);
      const std::string upper = Property(control, kPropUpperValue, high);
      return "<div class=\"qz-range2\">" + input(lower, "low") + input(upper, "high") +
             "</div><output class=\"qz-out\">" + HtmlEscape(lower) + " \u2013 " + HtmlEscape(upper) + "</output>";
    }
    case ELook::kBar:
      return "<progress class=\"qz-bar\"" + Attribute("max", Property(control, kPropMaximum, "100")) +
             Attribute("value", control.sShown) + Attribute("data-min", Property(control, kPropMinimum, "0")) +
             "></progress> <output class=\"qz-out\">" + HtmlEscape(control.sShown) + " %</output>";
    case ELook::kStars: {
      // Whole stars up to the value, out of the maximum (five at most shown).
      const int stars = std::clamp(std::atoi(Property(control, kPropMaximum, "5").c_str()), 1, 10);
      const int value = std::atoi(control.sShown.c_str());
      html = "<div class=\"qz-stars\" role=\"radiogroup\">";
      for (int i = 1; i <= stars; ++i) {
        html += "<button type=\"button\" class=\"qz-star" + std::string(i <= value ? " qz-on" : "") + "\"" +
                Attribute("data-star", std::to_string(i)) + Attribute("aria-label", std::to_string(i)) + ">" +
                (i <= value ? "\u2605" : "\u2606") + "</button>";
      }
      return html + "</div>";
    }
    case ELook::kTabs: {
      const size_t active = static_cast<size_t>(std::max(std::atoi(control.sShown.c_str()), 1));
      // A pane without a caption is shown by its number.
      const auto caption = [&](size_t i) {
        return control.tabItems[i].empty() ? std::to_string(i + 1) : control.tabItems[i];
      };
      html = "<div class=\"qz-tabs\" role=\"tablist\">";
      for (size_t i = 0; i < control.tabItems.size(); ++i) {
        html += "<button type=\"button\" role=\"tab\"" + Attribute("data-pane", std::to_string(i + 1)) +
                Attribute("aria-selected", i + 1 == active ? "true" : "false") + ">" + HtmlEscape(caption(i)) +
                "</button>";
      }
      html += "</div>";
      for (size_t i = 0; i < control.tabItems.size(); ++i) {
        html += "<div class=\"qz-pane\" role=\"tabpanel\"" + Attribute("data-pane", std::to_string(i + 1)) +
                (i + 1 == active ? ">" : " hidden>") + HtmlEscape(caption(i)) + "</div>";
      }
      return html;
    }
    case ELook::kCalendar: {
      // The module's month: its title, the arrows that change it, the week days and the
      // grid of days as the module writes it (the module escapes every text in it); the
      // selected day is marked by the page.
      html = "<div class=\"qz-calendar\"" + Attribute("data-month", control.sMonth) +
             Attribute("data-selected", control.sShown) +
             "><div class=\"qz-month\"><button type=\"button\" class=\"qz-arrow\" data-step=\"-1\" aria-label=\"previous "
             "month\">\u2039</button> <b>" + HtmlEscape(control.sTitle) +
             "</b> <button type=\"button\" class=\"qz-arrow\" data-step=\"1\" aria-label=\"next month\">\u203a</button>"
             "</div><table class=\"qz-days\"><thead><tr>";
      for (const std::string& day : control.tabColumns) html += "<th>" + HtmlEscape(day.substr(0, 3)) + "</th>";
      return html + "</tr></thead><tbody>" + control.sGrid + "</tbody></table></div>";
    }
    case ELook::kMenu: {
      html = "<nav class=\"qz-menu\"><ul>";
      for (size_t i = 0; i < control.tabOptions.size(); ++i) {
        const CControlView::COption& option = control.tabOptions[i];
        const bool opens = i + 1 < control.tabOptions.size() && control.tabOptions[i + 1].nLevel > option.nLevel;
        html += "<li><a href=\"#\"" + Attribute("data-path", option.sPath) + ">" + HtmlEscape(option.sCaption) + "</a>";
        if (opens) {
          html += "<ul>";
          continue;
        }
        html += "</li>";
        const int32_t next = i + 1 < control.tabOptions.size() ? control.tabOptions[i + 1].nLevel : 0;
        for (int32_t level = option.nLevel; level > next; --level) html += "</ul></li>";
      }
      return html + "</ul></nav>";
    }
    case ELook::kDrawn:
      return "<img class=\"qz-picture\"" + Attribute("src", "/picture/" + charset + "?alias=" + control.sAlias) +
             Attribute("alt", control.sHeading) + "><form class=\"qz-send\"><input class=\"qz-prop\" data-prop=\"1\" " +
             "name=\"value\" size=\"16\"" + Attribute("value", control.sShown) +
             Attribute("aria-label", control.sHeading) + "> <button>change</button></form>";
    case ELook::kAgenda: {
      // Each appointment: its title and times (YYYYMMDDHHMM), its room; the selected one
      // (the module's value, from 1) marked.
      const auto when = [](const std::string& text) {
        return text.size() == 12 ? text.substr(6, 2) + "/" + text.substr(4, 2) + " " + text.substr(8, 2) + ":" +
                                       text.substr(10, 2)
                                 : text;
      };
      // The picture the module's painter draws, whose appointments and days a click
      // posts (an appointment's spot before its day's: the first spot under a click wins).
      html = "<img class=\"qz-picture\"" + Attribute("src", "/picture/" + charset + "?alias=" + control.sAlias) +
             Attribute("alt", control.sHeading) + Attribute("usemap", "#qz-map-" + control.sAlias) + "><map" +
             Attribute("name", "qz-map-" + control.sAlias) + ">";
      for (const bool appointments : {true, false}) {
        for (const CControlView::CSpot& spot : control.tabSpots) {
          if (spot.sAppointment.empty() == appointments) continue;
          const std::string& label = spot.sLabel;
          html += "<area shape=\"rect\"" +
                  Attribute("coords", std::to_string(spot.nLeft) + "," + std::to_string(spot.nTop) + "," +
                                          std::to_string(spot.nRight) + "," + std::to_string(spot.nBottom)) +
                  " href=\"#\"" +
                  (appointments ? Attribute("data-appointment", spot.sAppointment) : Attribute("data-day", spot.sDay)) +
                  Attribute("alt", label) + Attribute("title", label) + ">";
        }
      }
      html += "</map><ol class=\"qz-agenda\">";
      for (size_t i = 0; i < control.tabRows.size(); ++i) {
        const std::vector<std::string>& row = control.tabRows[i];
        if (row.size() < 3) continue;
        const bool selected = control.sShown == std::to_string(i + 1);
        html += "<li><button type=\"button\" class=\"qz-appointment" + std::string(selected ? " qz-on" : "") + "\"" +
                Attribute("data-id", std::to_string(i + 1)) + "><b>" + HtmlEscape(row[0]) + "</b> " +
                HtmlEscape(when(row[1])) + "\u2013" + HtmlEscape(when(row[2]).substr(std::min<size_t>(6, when(row[2]).size()))) +
                (row.size() > 3 ? " \u00b7 " + HtmlEscape(row[3]) : std::string()) + "</button></li>";
      }
      return html + "</ol>";
    }
    case ELook::kPlot:
      // No map tiles: the markers the module keeps, on a plain plot of latitude and
      // longitude (France's box); a click adds a marker there.
      return "<div class=\"qz-plot\" data-box=\"41,51,-5,10\" role=\"img\" aria-label=\"map\"><span "
             "class=\"qz-plot-note\">France</span></div>";
    case ELook::kVideo:
      return "<video class=\"qz-video\" controls preload=\"none\" width=\"240\" height=\"135\">" +
             std::string(SiteAddress(control.sShown).empty()
                             ? ""
                             : "<source" + Attribute("src", SiteAddress(control.sShown)) + ">") +
             "</video>";
    case ELook::kFold: {
      // Open as the module holds it; its caption opens or closes it.
      const bool open = IsTrue(control.sShown);
      return std::string("<details class=\"qz-fold\"") + (open ? " open" : "") + "><summary>" +
             HtmlEscape(Property(control, kPropCaption, control.sHeading)) +
             "</summary><p>Livraison sous 48 heures ; retour gratuit pendant 30 jours.</p></details>";
    }
    case ELook::kPopup: {
      const std::string caption = Property(control, kPropCaption, control.sHeading);
      const bool shown = IsTrue(control.sShown);
      return "<button type=\"button\" class=\"qz-open\">" + HtmlEscape(caption) + "</button><div class=\"qz-popup-box\"" +
             (shown ? ">" : " hidden>") + "<p>" + HtmlEscape(caption) +
             " : posez votre question, un conseiller vous r\u00e9pond.</p><button type=\"button\" class=\"qz-close\">"
             "Fermer</button></div>";
    }
    case ELook::kZones: {
      html = "<div class=\"qz-zones\">";
      for (size_t i = 0; i < control.tabItems.size(); ++i) {
        html += "<div class=\"qz-zone\">" +
                HtmlEscape(control.tabItems[i].empty() ? "Zone " + std::to_string(i + 1) : control.tabItems[i]) + "</div>";
      }
      return html + "</div>";
    }
    case ELook::kHolder:
      // Its own text; the controls it holds follow the element (each a control of its own).
      return "<div class=\"qz-box qz-holder\">" + Slot("span", control.nShown, control.sShown) + "</div>";
    case ELook::kNavBar:
      // Its caption; its items and their links follow the element (each link a control
      // of its own).
      return "<div class=\"qz-navcaption\">" + Slot("span", control.nShown, control.sShown) + "</div>";
    case ELook::kCode:
      // The designer's markup (its fields and buttons), as the designer saved it; else its
      // value as text.
      return "<div class=\"qz-cmp\">" + (control.sCode.empty() ? Slot("span", control.nShown, control.sShown) : control.sCode) +
             "</div>";
    case ELook::kSocial:
      return "<a class=\"qz-social\" target=\"_blank\" rel=\"noopener\"" +
             Attribute("href", IsWebAddress(control.sShown) ? control.sShown : "#") + Attribute("data-link", control.sShown) +
             ">Partager cette page</a>";
    case ELook::kHtml:
      // The module's fragment as markup (the module escaped every text in it); its
      // source as text in a hidden slot, as every answered value is shown.
      return "<div class=\"qz-html\">" + control.sShown + "</div>";
  }
  return html;
}

// The controls a control holds, each a control of its own: its element, its message
// and its answered values (listed, hidden); a comment ends each.
std::string Inside(const CControlView& control, const std::string& charset) {
  if (control.tabInside.empty()) return {};
  // A navigation bar's items side by side, its links without titles of their own.
  const bool across = control.eLook == ELook::kNavBar;
  std::string html = across ? "<div class=\"qz-inside qz-across\" role=\"navigation\">" : "<div class=\"qz-inside\">";
  for (const CControlView& inside : control.tabInside) {
    html += "<div class=\"qz-control qz-inner\"" + Attribute("data-alias", inside.sAlias) +
            Attribute("data-type", std::to_string(inside.nType)) + Attribute("data-shown", std::to_string(inside.nShown)) +
            ">" + (across ? std::string() : "<p class=\"qz-label\">" + HtmlEscape(inside.sHeading) + "</p>") +
            "<div class=\"qz-element\">" +
            Element(inside, charset) +
            "</div><p class=\"qz-message\" role=\"status\"></p><div class=\"qz-props\" hidden></div></div><!--/qz-inner-->";
  }
  return html + "</div>\n";
}

// Whether the client shows the control again from the module's state after a post.
bool IsRefreshed(ELook look) {
  switch (look) {
    case ELook::kRange:
    case ELook::kRange2:
    case ELook::kBar:
    case ELook::kStars:
    case ELook::kTabs:
    case ELook::kCalendar:
    case ELook::kFold:
    case ELook::kPopup:
    case ELook::kAgenda:
    case ELook::kSocial: return true;
    default: return false;
  }
}

}  // namespace

std::string ElementHtml(const CControlView& control) { return Element(control, CharsetName(ECharset::kUtf8)); }

std::string RenderPage(const std::vector<CControlView>& controls, ECharset charset,
                       const std::vector<std::pair<std::string, std::string>>* run) {
  const std::string name = CharsetName(charset);
  const std::string other = CharsetName(charset == ECharset::kUtf8 ? ECharset::kLatin1 : ECharset::kUtf8);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\"><title>La boutique : "
      "d\u00e9monstration</title>\n<style>"
      "body{font-family:sans-serif;margin:1.5em auto;max-width:78em;padding:0 1em;color:#222;background:#f6f7f9}"
      "header p{color:#444;max-width:60em}"
      "#qz-page{display:grid;grid-template-columns:repeat(auto-fill,minmax(21em,1fr));gap:.9em}"
      ".qz-control{background:#fff;border:1px solid #d5d9e0;border-radius:6px;padding:.6em .9em;min-width:0;"
      "overflow:hidden;display:flex;flex-direction:column}"
      ".qz-control h2{font-size:1.05em;margin:.1em 0}"
      ".qz-hint{color:#555;font-size:.85em;margin:.15em 0 .5em}"
      ".qz-element{overflow:auto;max-width:100%;flex:1}"
      ".qz-message{color:#a30;font-size:.85em;margin:.3em 0 0}.qz-message:empty{display:none}"
      "details.qz-answer{margin-top:.5em;font-size:.8em;color:#555}details.qz-answer summary{cursor:pointer}"
      ".qz-props{font-family:monospace;white-space:pre-wrap;word-break:break-all;color:#036;max-height:12em;"
      "overflow:auto}.qz-post{margin-top:.3em}"
      "table.qz-rows{border-collapse:collapse}table.qz-rows td,table.qz-rows th{border:1px solid #ccc;"
      "padding:.1em .4em}ol.qz-widgets{display:grid;gap:.3em;list-style:none;padding:0;margin:0}"
      "li.qz-widget{border:1px solid #9ab;border-radius:3px;padding:.2em;font-size:.85em;min-width:0;"
      "overflow:hidden}li.qz-widget button{font-size:.8em}"
      "#qz-log{margin-top:1em;font-size:.8em;color:#555}"
      "input.qz-range{width:12em}.qz-range2{display:flex;gap:.3em}.qz-out{font-weight:bold;margin-left:.4em}"
      "progress.qz-bar{width:100%;height:1.2em;cursor:pointer}"
      ".qz-stars button{font-size:1.6em;border:0;background:none;color:#c90;cursor:pointer;padding:0 .05em}"
      ".qz-tabs{display:flex;gap:.2em;border-bottom:2px solid #36c}.qz-tabs button{border:1px solid #bbc;"
      "border-bottom:0;background:#eef;padding:.25em .7em;cursor:pointer;border-radius:4px 4px 0 0}"
      ".qz-tabs button[aria-selected=true]{background:#36c;color:#fff}.qz-pane{border:1px solid #ccd;border-top:0;"
      "padding:.6em;min-height:2.5em}"
      ".qz-month{display:flex;justify-content:space-between;align-items:center;margin-bottom:.2em}"
      ".qz-arrow{border:1px solid #bbc;background:#fff;cursor:pointer;width:2em}"
      "table.qz-days{border-collapse:collapse;width:100%;font-size:.9em}table.qz-days th{font-weight:normal;"
      "color:#666}table.qz-days td{border:1px solid #dde;padding:.15em;text-align:center}"
      "table.qz-days td.qz-on{background:#36c;color:#fff}"
      ".qz-menu ul{list-style:none;margin:0;padding:0}.qz-menu>ul{display:flex;gap:.3em}.qz-menu>ul>li{position:"
      "relative}.qz-menu a{display:block;padding:.25em .7em;background:#eef;border:1px solid #bbc;color:#123;"
      "text-decoration:none;white-space:nowrap}.qz-menu li ul{display:none;position:absolute;z-index:2}"
      ".qz-menu li:hover>ul,.qz-menu li:focus-within>ul{display:block}"
      ".qz-agenda{list-style:none;padding:0;margin:0}.qz-appointment{width:100%;text-align:left;margin:.1em 0;"
      "border:1px solid #e9a23b;background:#ffe1b3;border-radius:3px;cursor:pointer}"
      ".qz-appointment.qz-on{border:2px solid #0a246a}"
      ".qz-plot{position:relative;height:9em;background:linear-gradient(#eef5ff,#dfeedd);border:1px solid #9ab;"
      "cursor:crosshair;overflow:hidden}.qz-plot-note{position:absolute;right:.3em;bottom:.2em;color:#789;"
      "font-size:.8em}.qz-marker{position:absolute;transform:translate(-4px,-4px);font-size:.75em;"
      "white-space:nowrap;pointer-events:none}.qz-marker::before{content:'';display:inline-block;width:8px;"
      "height:8px;border-radius:50%;background:#c22;margin-right:.2em}"
      "video.qz-video{background:#223}.qz-social{display:inline-block;padding:.3em .8em;background:#3b5998;"
      "color:#fff;border-radius:4px;text-decoration:none}"
      ".qz-inside{border:1px dashed #99b;border-radius:4px;padding:.3em .5em;margin:.3em 0;display:flex;"
      "flex-direction:column;gap:.4em;background:#fafbfe}.qz-label{font-size:.85em;color:#445;margin:0 0 .1em}"
      ".qz-element textarea,.qz-element input:not([type]){max-width:100%;box-sizing:border-box}"
      ".qz-holder{font-weight:bold}.qz-navcaption{color:#666;font-size:.85em}"
      ".qz-across{flex-direction:row;gap:0;background:#234;border:0;padding:0}.qz-across .qz-control{border:0;"
      "background:none;padding:.45em .9em;border-radius:0}.qz-across a{color:#fff;text-decoration:none}"
      ".qz-across a[aria-current]{font-weight:bold;box-shadow:inset 0 -3px #fc6}"
      ".qz-html li{display:inline;list-style:none;margin-right:.3em}.qz-fold summary{cursor:pointer;font-weight:bold}.qz-popup-box{border:1px solid #99a;box-shadow:0 2px 8px "
      "#0003;padding:.4em;margin-top:.3em;background:#fffef4}.qz-zones{display:flex;gap:.4em}.qz-zone{flex:1;"
      "border:1px dashed #99b;min-height:3em;padding:.3em;background:#f3f6fb}</style></head>\n"
      "<body data-ajax=\"/ajax/" +
      name + "\" data-charset=\"" + name + "\">\n<header><h1>La boutique</h1>\n<p>Every kind of control the " +
      "framework has, on one page of a small shop. Use them: each click or change goes to the page\u2019s " +
      "module, and the control shows what the module answers. Under each control, \u201cwhat the module " +
      "answered\u201d unfolds the answer itself. The module answers this page in " + name + " (<a href=\"/page/" +
      other + "\">the same page in " + other + "</a>).</p></header>\n<main id=\"qz-page\">\n";
  for (const CControlView& control : controls) {
    const std::string alias = HtmlEscape(control.sAlias);
    html += "<section class=\"qz-control\" data-alias=\"" + alias + "\" data-type=\"" + std::to_string(control.nType) +
            "\" data-shown=\"" + std::to_string(control.nShown) + "\"" +
            (IsRefreshed(control.eLook) ? " data-refresh=\"1\"" : "") +
            (control.sPaged.empty() ? "" : Attribute("data-pages", control.sPaged)) + "><h2>" + HtmlEscape(control.sHeading) +
            "</h2>\n<p class=\"qz-hint\">" + HtmlEscape(control.sHint) + "</p>\n<div class=\"qz-element\">" +
            Element(control, name) + "</div>\n<p class=\"qz-message\" role=\"status\"></p>\n" + Inside(control, name) +
            "<details class=\"qz-answer\"><summary>What the "
            "module answered</summary><p>" + alias + ", type " + std::to_string(control.nType) +
            ": the values of its properties in the module\u2019s last answer, by number.</p><div "
            "class=\"qz-props\"></div><form class=\"qz-post\"><input name=\"value\" size=\"16\" "
            "aria-label=\"a text\"> <button>send as property " + std::to_string(control.nShown) +
            "</button></form></details></section>\n";
  }
  html += "</main>\n<details id=\"qz-log\"><summary>The last exchange</summary><p id=\"qz-status\">ready</p>"
          "</details>\n";
  if (run) {
    html += "<ol id=\"qz-run\" hidden>\n";
    for (const auto& [alias, value] : *run) {
      html += "<li data-alias=\"" + HtmlEscape(alias) + "\" data-value=\"" + HtmlEscape(value) + "\"></li>\n";
    }
    html += "</ol>\n<ol id=\"qz-uses\" hidden>\n";
    for (const CControlView& control : controls) {
      html += "<li data-alias=\"" + HtmlEscape(control.sAlias) + "\" data-see=\"" + HtmlEscape(control.sSee) +
              "\" data-use=\"" + HtmlEscape(control.sUse) + "\" data-check=\"" + HtmlEscape(control.sCheck) +
              "\"></li>\n";
    }
    html += "</ol>\n";
  }
  html += "<script src=\"/qzclient.js\"></script>\n";
  if (run) html += "<script src=\"/qzrun.js\"></script>\n";
  html += "</body></html>\n";
  return html;
}

}  // namespace qz::httphost
