/*
 * Builds HTML text for a shop page from CControlView values that already hold what the module
 * answered; nothing here calls the module. RenderPage writes the whole document, while ElementHtml
 * and LookPart write single pieces for a later request. They reach a control's own markup through
 * its eLook, which selects a row of kLooks or kLookParts; the tables and the functions they point
 * to are generated from the same include files. Views are only read and no state is kept between
 * calls. Text from a view must pass through HtmlEscape, directly or by Attribute or Slot, exactly
 * once on its way into the page.
 */
#include "standins/httphost/PageRender.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/framework/registry/PropertyList.h"
#include "standins/httphost/DemoLook.h"
#include "standins/httphost/HttpHost.h"

namespace qz::httphost {

// Replaces five ASCII characters in one pass, so an ampersand it has just written is not escaped
// again, but one already in the input is: &lt; becomes &amp;lt;. Both kinds of quote are covered,
// so the result fits an attribute value as well as element text. Bytes of multi-byte UTF-8
// characters never equal these five and pass unchanged.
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

namespace look {

// The leading space lets calls be chained straight after a tag name or another attribute. Only the
// value is escaped; the name is written as given, so it must be a fixed attribute name.
std::string Attribute(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + HtmlEscape(value) + "\"";
}

// The text is escaped here but the further attributes in more are inserted raw, so they must come
// ready made with a leading space, as Attribute returns them.
std::string Slot(const char* tag, int32_t property, const std::string& text, const std::string& more) {
  return std::string("<") + tag + " class=\"qz-prop\" data-prop=\"" + std::to_string(property) + "\"" + more + ">" +
         HtmlEscape(text) + "</" + tag + ">";
}

// Accepts 1 to 64 ASCII letters, digits, hyphens, underscores and dots, and answers an empty
// string for anything else, which callers must test for. With no slash allowed and no dot in
// front, the name stays a single path segment and cannot be "." or "..": "a.png" gives
// "/site/a.png", ".a" gives nothing.
std::string SiteAddress(const std::string& name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return {};
  for (char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && c != '-' && c != '_' && c != '.') return {};
  }
  return "/site/" + name;
}

// An entry with empty text counts as absent. ReadProperties records an empty text when the element
// refuses a read, so such a property falls back to otherwise, unless a later entry of the same
// number has text.
std::string Property(const CControlView& control, int32_t property, const std::string& otherwise) {
  for (const auto& [number, text] : control.tabProperties) {
    if (number == property && !text.empty()) return text;
  }
  return otherwise;
}

// Exact, case-sensitive matches: "TRUE", "vrai" and the empty text are false.
bool IsTrue(const std::string& text) { return text == "1" || text == "Vrai" || text == "true"; }

bool IsWebAddress(const std::string& text) {
  // Only the characters an address may hold (RFC 3986): nothing a text of markup brings.
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain && std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) == std::string_view::npos) return false;
  }
  // The characters alone would let "javascript:x" through, so the beginning decides. A rooted path
  // needs a second character other than a slash: "/a" passes, while "/" fails and so does
  // "//host/a", which a browser reads as an address on another host. The empty text fails all
  // three tests. An accepted address may still hold & or ', so it needs escaping in an attribute.
  return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0 ||
         (text.size() > 1 && text[0] == '/' && text[1] != '/');
}

// The charset in the path is the one RenderPage or ElementHtml handed to Element. The result is
// not HTML-escaped yet.
std::string PictureAddress(const CControlView& control, const CLookPage& page) {
  return "/picture/" + page.sCharset + "?alias=" + control.sAlias;
}

}  // namespace look

namespace {

using namespace look;

// The kinds' looks, each a function of the control and the page, with its flags and
// style rules.
#define QZ_DEMO_LOOK(name, flags, style)                                                                  \
  constexpr uint32_t name##Flags = flags;                                                                 \
  constexpr const char* name##Style = style;                                                              \
  std::string name##Look([[maybe_unused]] const CControlView& control, [[maybe_unused]] const CLookPage& page)
// Only the head of a function: the included file supplies the body after it. For a look X and a
// part rows the pasted name is X_rowsPart, and kLookParts pastes the same name, so the two
// spellings must change together.
#define QZ_DEMO_LOOK_PART(name, part) std::string name##_##part##Part([[maybe_unused]] const CControlView& control)
#include "standins/httphost/DemoLooks.inc"
#undef QZ_DEMO_LOOK
#undef QZ_DEMO_LOOK_PART

// One row of kLooks, gathering the three things QZ_DEMO_LOOK defines under one look's name.
struct CLook {
  std::string (*fnElement)(const CControlView&, const CLookPage&);
  uint32_t nFlags;
  const char* szStyle;
};

// Indexed by ELook: both come from the same list of names, in the same order.
constexpr CLook kLooks[] = {
#define QZ_LOOK_NAME(name) {name##Look, name##Flags, name##Style},
#include "standins/httphost/DemoLookNames.inc"
#undef QZ_LOOK_NAME
};

// The index is not range-checked: look must be a value that has a name in the list.
const CLook& LookOf(ELook look) { return kLooks[static_cast<size_t>(look)]; }

// The names of the looks, as the client knows them (data-look).
constexpr const char* kLookNames[] = {
#define QZ_LOOK_NAME(name) #name,
#include "standins/httphost/DemoLookNames.inc"
#undef QZ_LOOK_NAME
};

// The parts of looks the client asks for again by name.
struct CLookPart {
  ELook eLook;
  // Null only in the closing row of kLookParts.
  const char* szPart;
  // Takes no page, so a part cannot depend on the page's charset, as a picture's address does.
  std::string (*fnPart)(const CControlView&);
};
// The closing row keeps the array from being empty when no look declares a part. Its ELook{} is
// the zero value, which a control may really have, so its null name is what marks it.
constexpr CLookPart kLookParts[] = {
#define QZ_LOOK_PART(name, part) {ELook::k##name, #part, &name##_##part##Part},
#include "standins/httphost/DemoLookParts.inc"
#undef QZ_LOOK_PART
    {ELook{}, nullptr, nullptr},
};

// The control's own HTML element, from the module's state.
std::string Element(const CControlView& control, const std::string& charset) {
  // The CLookPage is a temporary that ends with this call, so a look must not keep a reference to
  // it.
  return LookOf(control.eLook).fnElement(control, CLookPage{charset});
}

// The controls a control holds, each a control of its own: its element, its message
// and its answered values (listed, hidden); a comment ends each.
std::string Inside(const CControlView& control, const std::string& charset) {
  // No wrapper at all for a control that holds nothing.
  if (control.tabInside.empty()) return {};
  // Side by side (a navigation bar's items), without titles of their own.
  const bool across = (LookOf(control.eLook).nFlags & kLookAcross) != 0;
  std::string html = across ? "<div class=\"qz-inside qz-across\" role=\"navigation\">" : "<div class=\"qz-inside\">";
  // One level only: each held control is drawn by Element, not by Inside, so what it holds in turn
  // appears only if its own look draws it.
  for (const CControlView& inside : control.tabInside) {
    html += "<div class=\"qz-control qz-inner\"" + Attribute("data-alias", inside.sAlias) +
            Attribute("data-type", std::to_string(inside.nType)) + Attribute("data-shown", std::to_string(inside.nShown)) +
            Attribute("data-look", kLookNames[static_cast<size_t>(inside.eLook)]) + ">" + (across ? std::string() : "<p class=\"qz-label\">" + HtmlEscape(inside.sHeading) + "</p>") +
            "<div class=\"qz-element\">" + Element(inside, charset) +
            "</div><p class=\"qz-message\" role=\"status\"></p><p class=\"qz-effect\" role=\"status\"></p><div "
            "class=\"qz-props\" hidden></div></div><!--/qz-inner-->";
  }
  return html + "</div>\n";
}

// The page's style sheet: the page's own rules, then every look's.
std::string StyleSheet() {
  std::string css =
      "body{font-family:sans-serif;margin:1.5em auto;max-width:78em;padding:0 1em;color:#222;background:#f6f7f9}"
      "header p{color:#444;max-width:60em}"
      "#qz-page{display:grid;grid-template-columns:repeat(auto-fill,minmax(21em,1fr));gap:.9em}"
      ".qz-control{background:#fff;border:1px solid #d5d9e0;border-radius:6px;padding:.6em .9em;min-width:0;"
      "overflow:hidden;display:flex;flex-direction:column}"
      ".qz-control h2{font-size:1.05em;margin:.1em 0}"
      ".qz-hint{color:#555;font-size:.85em;margin:.15em 0 .5em}"
      ".qz-element{overflow:auto;max-width:100%;flex:1}"
      ".qz-message{color:#a30;font-size:.85em;margin:.3em 0 0}.qz-message:empty,.qz-effect:empty{display:none}"
      ".qz-effect{color:#164;font-size:.85em;margin:.3em 0 0;overflow-wrap:anywhere}"
      "ol.qz-answered{margin:.2em 0;padding-left:1.4em;font-family:monospace;overflow-wrap:anywhere}"
      "details.qz-answer{margin-top:.5em;font-size:.8em;color:#555}details.qz-answer summary{cursor:pointer}"
      ".qz-props{font-family:monospace;white-space:pre-wrap;word-break:break-all;color:#036;max-height:12em;"
      "overflow:auto}.qz-post{margin-top:.3em}"
      "#qz-log{margin-top:1em;font-size:.8em;color:#555}"
      ".qz-inside{border:1px dashed #99b;border-radius:4px;padding:.3em .5em;margin:.3em 0;display:flex;"
      "flex-direction:column;gap:.4em;background:#fafbfe}.qz-label{font-size:.85em;color:#445;margin:0 0 .1em}";
  // Coming after the general rules, a look's rule wins over one of equal specificity. The text
  // goes into the style element unescaped.
  for (const CLook& look : kLooks) css += look.szStyle;
  return css;
}

}  // namespace

// Gives other files the flags, since kLooks is local to this one; the session uses it to see
// whether an empty shown value should be read as an image.
uint32_t LookFlags(ELook look) { return LookOf(look).nFlags; }

std::string LookPart(const CControlView& control, std::string_view part) {
  for (const CLookPart& each : kLookParts) {
    // The null test must come first: comparing a string_view with a null pointer would read
    // through it.
    if (each.szPart && each.eLook == control.eLook && part == each.szPart) return each.fnPart(control);
  }
  return {};
}

// What the page's code said at the control after its last use, for the client to show
// (hidden here): its effect, or why the control did not take the use.
std::string Said(const CControlView& control) {
  // The session's Controls fills sAnswered from the last use of a control; until there is one, no
  // paragraph is written.
  if (control.sAnswered.empty()) return {};
  return "<p class=\"qz-said\" hidden" + Attribute("data-refused", control.bRefused ? "1" : "0") + ">" +
         HtmlEscape(control.sAnswered) + "</p>";
}

// One reply carries the element and, right after it, the hidden answer, which RenderPage instead
// writes into the message and effect paragraphs. The controls that Inside adds are not included.
std::string ElementHtml(const CControlView& control) {
  return Element(control, CharsetName(ECharset::kUtf8)) + Said(control);
}

// A null run leaves out both the qz-run list and its script; an empty one still writes both.
std::string RenderPage(const std::vector<CControlView>& controls, ECharset charset,
                       const std::vector<std::pair<std::string, std::string>>* run) {
  const std::string name = CharsetName(charset);
  const std::string other = CharsetName(charset == ECharset::kUtf8 ? ECharset::kLatin1 : ECharset::kUtf8);
  // The document is declared UTF-8 whichever charset is asked for, because the session converts
  // the module's texts to UTF-8 first. The charset only names the addresses: for kLatin1 the body
  // posts to /ajax/iso-8859-1 and the link leads to /page/utf-8.
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><link rel=\"icon\" href=\"data:,\"><title>The shop: "
      "demonstration</title>\n<style>" +
      StyleSheet() + "</style></head>\n<body data-ajax=\"/ajax/" +
      name + "\" data-charset=\"" + name + "\">\n<header><h1>The shop</h1>\n<p>Every kind of control the " +
      "framework has, on one page of a small shop. Use them: each click or change goes to the page\u2019s " +
      "module, and the control shows what the module answers; a line under it says what the page\u2019s " +
      "code made of the use. Under each control, \u201cwhat the module answered\u201d unfolds the parts " +
      "of the answer, and sends a text to the control. The module answers this page in " + name + " (<a href=\"/page/" +
      other + "\">the same page in " + other + "</a>).</p></header>\n<main id=\"qz-page\">\n";
  for (const CControlView& control : controls) {
    // Escaped once here and used both in the attribute and in the text below; escaping it again
    // would show the entities.
    const std::string alias = HtmlEscape(control.sAlias);
    // A refused answer goes into qz-message and an accepted one into qz-effect, leaving the other
    // paragraph without content. The style sheet hides these by :empty, so not even a space may be
    // written between their tags. The held controls follow outside qz-element.
    html += "<section class=\"qz-control\" data-alias=\"" + alias + "\" data-type=\"" + std::to_string(control.nType) +
            "\" data-shown=\"" + std::to_string(control.nShown) + "\"" +
            Attribute("data-look", kLookNames[static_cast<size_t>(control.eLook)]) +
            ((LookOf(control.eLook).nFlags & kLookRefreshed) != 0 ? " data-refresh=\"1\"" : "") +
            (control.sAlso.empty() ? "" : Attribute("data-also", control.sAlso)) + "><h2>" + HtmlEscape(control.sHeading) +
            "</h2>\n<p class=\"qz-hint\">" + HtmlEscape(control.sHint) + "</p>\n<div class=\"qz-element\">" +
            Element(control, name) + "</div>\n<p class=\"qz-message\" role=\"status\">" +
            (control.bRefused ? HtmlEscape(control.sAnswered) : std::string()) +
            "</p>\n<p class=\"qz-effect\" role=\"status\">" +
            (control.bRefused ? std::string() : HtmlEscape(control.sAnswered)) + "</p>\n" + Inside(control, name) +
            "<details class=\"qz-answer\"><summary>What the "
            "module answered</summary><p>" + alias + ", type " + std::to_string(control.nType) +
            ": the parts of the module\u2019s last answer for it.</p><ol class=\"qz-answered\"></ol><div "
            "class=\"qz-props\" hidden></div><form class=\"qz-post\"><input name=\"value\" size=\"16\" "
            "aria-label=\"a text\"> <button>send as property " + std::to_string(control.nShown) +
            "</button></form></details></section>\n";
  }
  html += "</main>\n<details id=\"qz-log\"><summary>The last exchange</summary><p id=\"qz-status\">ready</p>"
          "</details>\n";
  if (run) {
    html += "<ol id=\"qz-run\" hidden>\n";
    for (const auto& [alias, value] : *run) {
      // The pairs travel as escaped attributes of empty items, in the order given.
      html += "<li data-alias=\"" + HtmlEscape(alias) + "\" data-value=\"" + HtmlEscape(value) + "\"></li>\n";
    }
    html += "</ol>\n";
  }
  html += "<script src=\"/qzclient.js\"></script>\n";
  // Plain scripts run in document order, so qzclient.js has run before this one starts, and both
  // find the page's elements already parsed.
  if (run) html += "<script src=\"/qzrun.js\"></script>\n";
  html += "</body></html>\n";
  return html;
}

}  // namespace qz::httphost
