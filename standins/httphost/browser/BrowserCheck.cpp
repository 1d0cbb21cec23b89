#include "standins/httphost/browser/BrowserCheck.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

#include "platform/CodePage1252.h"
#include "platform/TextCodec.h"

namespace qz::httphost {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The charset parameter of a content type, in lower case (empty when none).
std::string CharsetOf(const std::string& contentType) {
  const std::string lower = Lower(contentType);
  const size_t at = lower.find("charset=");
  if (at == std::string::npos) return {};
  std::string charset = lower.substr(at + 8);
  const size_t end = charset.find_first_of("; ");
  return end == std::string::npos ? charset : charset.substr(0, end);
}

// The text of a node as a browser's textContent gives it: every text and CDATA part
// beneath it, in order.
void AppendText(const pugi::xml_node& node, std::string& out) {
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      out += child.value();
    } else if (child.type() == pugi::node_element) {
      AppendText(child, out);
    }
  }
}

// What the XML parser below lets pass but a browser's parser refuses: a '&' that
// starts no reference, and "]]>" in text (outside a CDATA section).
bool IsStrictXmlText(std::string_view text, std::string& why) {
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 9, "<![CDATA[") == 0) {
      const size_t end = text.find("]]>", i + 9);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    if (text[i] == '<') {
      // Inside a tag only the references of attribute values are looked at.
      const size_t end = text.find('>', i);
      const std::string_view tag = text.substr(i, end == std::string_view::npos ? end : end - i);
      if (tag.find('&') != std::string_view::npos && !IsStrictXmlText(tag.substr(1), why)) return false;
      if (end == std::string_view::npos) break;
      i = end + 1;
      continue;
    }
    if (text.compare(i, 3, "]]>") == 0) {
      why = "the answer holds \"]]>\" in a text";
      return false;
    }
    if (text[i] == '&') {
      const size_t end = text.find(';', i);
      const std::string_view name = text.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1);
      const bool named = name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos";
      const bool numeric = name.size() > 1 && name[0] == '#' &&
                           name.find_first_not_of(name[1] == 'x' ? "0123456789abcdefABCDEF" : "0123456789",
                                                  name[1] == 'x' ? 2 : 1) == std::string_view::npos &&
                           name.size() > (name[1] == 'x' ? 2u : 1u);
      if (!named && !numeric) {
        why = "the answer holds a '&' that starts no reference";
        return false;
      }
    }
    ++i;
  }
  return true;
}

bool ReadAnswer(const CModuleAnswer& answer, CShownValues& values, std::string& why) {
  if (Lower(answer.sContentType).rfind("text/xml", 0) != 0) {
    why = "the answer's content type is not XML: " + answer.sContentType;
    return false;
  }
  const std::string charset = CharsetOf(answer.sContentType);
  std::string text;
  if (charset == "utf-8") {
    if (!platform::IsValidUtf8(answer.sBody.data(), answer.sBody.size())) {
      why = "the answer is no UTF-8 text";
      return false;
    }
    text = answer.sBody;
  } else if (charset == "iso-8859-1") {
    std::u16string wide;
    for (char byte : answer.sBody) wide.push_back(platform::Cp1252ToUtf16(static_cast<unsigned char>(byte)));
    text = platform::Utf16ToUtf8(wide);
  } else {
    why = "the answer's charset is neither utf-8 nor iso-8859-1: " + answer.sContentType;
    return false;
  }
  if (!IsStrictXmlText(text, why)) return false;
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
  if (!parsed) {
    why = std::string("the answer is not well-formed XML (") + parsed.description() + " at byte " +
          std::to_string(parsed.offset) + ")";
    return false;
  }
  const pugi::xml_node declaration = document.first_child();
  if (declaration.type() == pugi::node_declaration && Lower(declaration.attribute("encoding").value()) != charset) {
    why = "the answer's XML declaration names another encoding than its content type";
    return false;
  }
  const pugi::xml_node root = document.document_element();
  if (std::string_view(root.name()) != "ZAJAX") {
    why = std::string("the answer's root is not ZAJAX: ") + root.name();
    return false;
  }
  for (const pugi::xml_node& part : root.children("CHAMP")) {
    for (const pugi::xml_node& property : part.children("PROP")) {
      std::string shown;
      AppendText(property, shown);
      values[{part.attribute("ALIAS").value(), property.attribute("NUM").value()}] = shown;
    }
  }
  return true;
}

// The text of the DOM serialisation decoded (the browser escapes & < > and the
// no-break space in text and & " and the no-break space in attributes).
std::string Unescape(std::string_view text) {
  static constexpr struct {
    std::string_view entity;
    std::string_view text;
  } kEntities[] = {{"&amp;", "&"},   {"&lt;", "<"},  {"&gt;", ">"},
                   {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", "\xC2\xA0"}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& row : kEntities) {
        if (text.substr(i, row.entity.size()) == row.entity) {
          out += row.text;
          i += row.entity.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// The value of attribute `name` in the start tag text (empty when absent).
std::string AttributeOf(std::string_view tag, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const size_t at = tag.find(key);
  if (at == std::string_view::npos) return {};
  const size_t start = at + key.size();
  const size_t end = tag.find('"', start);
  return end == std::string_view::npos ? std::string() : Unescape(tag.substr(start, end - start));
}

// The elements of the host's page and of what the client script adds to it.
constexpr std::string_view kPageTags[] = {
    "html",   "head",  "meta",     "title", "style",  "body",   "h1",     "h2",   "p",     "b",
    "a",      "div",   "section",  "span",  "form",   "input",  "button", "label", "fieldset", "select",
    "option", "table", "thead",    "tbody", "tr",     "th",     "td",     "img",  "map",   "area",
    "iframe", "hr",    "textarea", "object", "script", "li",    "ol",     "header", "main", "details", "summary", "nav", "ul", "progress", "output", "video", "source", "br", "figure", "figcaption", "link"};

size_t Count(std::string_view text, std::string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

}  // namespace

bool ValuesFromAnswers(const std::vector<CModuleAnswer>& answers, CShownValues& values, std::string& why) {
  for (const CModuleAnswer& answer : answers) {
    if (!ReadAnswer(answer, values, why)) return false;
  }
  return true;
}

CDumpedPage ReadDumpedPage(const std::string& full) {
  CDumpedPage page;
  // The run list holds the posted texts in its attributes: it is the test's input,
  // not what the page shows, and is left out.
  // The list of uses likewise holds the test's scripts.
  std::string dom = full;
  for (const char* list : {"<ol id=\"qz-run\"", "<ol id=\"qz-uses\""}) {
    const size_t run = dom.find(list);
    if (run == std::string::npos) continue;
    const size_t end = dom.find("</ol>", run);
    dom.erase(run, end == std::string::npos ? std::string::npos : end + 5 - run);
  }
  page.nScripts = Count(dom, "<script");
  // Inside a tree view's nodes the module's handlers hold the nodes' paths as script
  // strings, texts that may name what an injection would: what the check reads of a tag
  // there leaves their values out (a handler a text made has a name of its own, and a
  // handler that runs shows on the body).
  std::vector<std::pair<size_t, size_t>> trees;
  for (size_t at = dom.find("<div class=\"qz-tree\""); at != std::string::npos;
       at = dom.find("<div class=\"qz-tree\"", at + 1)) {
    trees.emplace_back(at, std::min(dom.find("</section>", at), dom.size()));
  }
  const auto inTree = [&](size_t at) {
    return std::any_of(trees.begin(), trees.end(), [at](const auto& r) { return at >= r.first && at < r.second; });
  };
  // Every '<' of the serialisation opens a tag (a '<' in text is written "&lt;"): each
  // must be one the host's page is made of, and carry no attribute a value brought.
  for (size_t at = dom.find('<'); at != std::string::npos; at = dom.find('<', at + 1)) {
    const size_t end = dom.find('>', at);
    std::string_view tag = std::string_view(dom).substr(at, end == std::string::npos ? end : end - at);
    std::string withoutHandlers;
    if (inTree(at)) {
      withoutHandlers = tag;
      for (const std::string_view handler : {" onclick=\"", " ondblclick=\"", " data-onclick=\"", " data-ondblclick=\""}) {
        const size_t from = withoutHandlers.find(handler);
        if (from == std::string::npos) continue;
        const size_t value = from + handler.size();
        const size_t close = withoutHandlers.find('"', value);
        withoutHandlers.erase(value, close == std::string::npos ? std::string::npos : close - value);
      }
      tag = withoutHandlers;
    }
    if (tag.rfind("<!", 0) == 0) continue;
    // A field's value the run wrote back into its attribute is a text, not an element.
    std::string withoutValue;
    if (tag.rfind("<input", 0) == 0 && tag.find(" value=\"") != std::string_view::npos) {
      withoutValue = tag;
      const size_t value = withoutValue.find(" value=\"") + 8;
      withoutValue.erase(value, withoutValue.find('"', value) - value);
      tag = withoutValue;
    }
    const size_t nameStart = tag.size() > 1 && tag[1] == '/' ? 2 : 1;
    const std::string name(tag.substr(nameStart, tag.find_first_of(" />", nameStart) - nameStart));
    if (std::find(std::begin(kPageTags), std::end(kPageTags), name) == std::end(kPageTags)) {
      page.tabProblems.push_back("an element the page does not make: <" + name + ">");
    } else if (tag.find("qz-injected") != std::string_view::npos || tag.find("pwned") != std::string_view::npos) {
      page.tabProblems.push_back("an element a value made: " + std::string(tag) + ">");
    }
  }
  const size_t body = dom.find("<body");
  if (body != std::string::npos)
    page.sRun = AttributeOf(std::string_view(dom).substr(body, dom.find('>', body) - body), "data-run");
  const size_t status = dom.find("<p id=\"qz-status\">");
  if (status != std::string::npos) {
    const size_t start = dom.find('>', status) + 1;
    page.sStatus = Unescape(std::string_view(dom).substr(start, dom.find("</p>", start) - start));
  }
  // Each control's section and the property slots in it: an element of the class
  // "qz-prop" shows its text, a field its value attribute.
  constexpr std::string_view kSection = "<section class=\"qz-control\"";
  constexpr std::string_view kSlotClass = " class=\"qz-prop\"";
  constexpr std::string_view kInner = "<div class=\"qz-control qz-inner\"";
  constexpr std::string_view kInnerEnd = "<!--/qz-inner-->";
  for (size_t section = dom.find(kSection); section != std::string::npos; section = dom.find(kSection, section + 1)) {
    const size_t sectionEnd = std::min(dom.find("</section>", section), dom.size());
    const std::string_view text = std::string_view(dom).substr(section, sectionEnd - section);
    const std::string sectionAlias = AttributeOf(text.substr(0, text.find('>')), "data-alias");
    for (size_t slot = text.find(kSlotClass); slot != std::string_view::npos; slot = text.find(kSlotClass, slot + 1)) {
      const size_t start = text.rfind('<', slot);
      const size_t open = text.find('>', slot);
      if (start == std::string_view::npos || open == std::string_view::npos) break;
      const std::string_view tag = text.substr(start, open - start);
      const std::string name(tag.substr(1, tag.find(' ') - 1));
      const std::string property = AttributeOf(tag, "data-prop");
      // A slot of a control inside the section's control (up to the comment that ends it)
      // is that control's.
      std::string alias = sectionAlias;
      const size_t held = text.rfind(kInner, slot);
      const size_t heldEnd = text.rfind(kInnerEnd, slot);
      if (held != std::string_view::npos && (heldEnd == std::string_view::npos || heldEnd < held)) {
        alias = AttributeOf(text.substr(held, text.find('>', held) - held), "data-alias");
      }
      if (name == "input") {
        page.values[{alias, property}] = AttributeOf(tag, "value");
        continue;
      }
      const size_t close = text.find("</" + name + ">", open);
      if (close == std::string_view::npos) break;
      const std::string_view inner = text.substr(open + 1, close - open - 1);
      if (inner.find('<') != std::string_view::npos) {
        page.tabProblems.push_back("markup inside the value of " + alias + " property " + property);
      }
      page.values[{alias, property}] = Unescape(inner);
    }
  }
  return page;
}

std::vector<std::string> CheckPage(const std::vector<CModuleAnswer>& answers, const std::string& dom,
                                   size_t expectedScripts) {
  std::vector<std::string> problems;
  CShownValues expected;
  std::string why;
  if (!ValuesFromAnswers(answers, expected, why)) problems.push_back(why);
  const CDumpedPage page = ReadDumpedPage(dom);
  problems.insert(problems.end(), page.tabProblems.begin(), page.tabProblems.end());
  if (page.sRun != "done") problems.push_back("the client's run did not end well: " + page.sStatus);
  if (page.nScripts != expectedScripts) {
    problems.push_back("the page holds " + std::to_string(page.nScripts) + " scripts, not " +
                       std::to_string(expectedScripts));
  }
  for (const auto& [key, value] : expected) {
    const auto shown = page.values.find(key);
    if (shown == page.values.end()) {
      problems.push_back(key.first + " property " + key.second + " is not shown");
    } else if (shown->second != value) {
      problems.push_back(key.first + " property " + key.second + " shows \"" + shown->second + "\", answered \"" +
                         value + "\"");
    }
  }
  return problems;
}

}  // namespace qz::httphost
