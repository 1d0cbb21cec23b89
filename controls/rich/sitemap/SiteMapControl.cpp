/*
 * Writes two controls as HTML from one shared site map document: a tree of links in nested tables,
 * and the chain of links leading to the current page. Preparing the output fetches the document
 * and, under its lock, picks the nodes to show or copies the page's chain into items. Building the
 * HTML then writes each entry through the link writer of the shared base and gives it a number. A
 * link that cannot go straight to its target carries the control's alias and that number, which
 * the click function takes apart to find the control and run its click event. Node pointers belong
 * to the document's tree, so the tree is walked with the document held and locked.
 */
#include "controls/rich/sitemap/SiteMapControl.h"

#include <algorithm>
#include <new>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "foundation/core/Holders.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/sitemap/SiteMapFacade.h"
#include "foundation/files/SiteAddress.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/ReadTextAsUtf8.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/HtmlText.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/PostedInteger.h"
#include "foundation/text/TextCompare.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// The deepest level written as a nested table; deeper configured levels are counted as
// the last one (the writer nests once per level).
constexpr int32_t kMostLevelsWritten = 64;
// The host flag read at preparation: the links of a path go straight to their pages.
constexpr int32_t kServerClickFlag = 16;
// A level's sub-block holds at least its length, columns, a one-byte class and the
// indentation.
constexpr uint32_t kLeastLevelBytes = 13;
// Texts of a site map path's entries, by the property that reads them.
constexpr int32_t kPathItemCaption = 3;
constexpr int32_t kPathItemLink = 38;
constexpr int32_t kPathItemTooltip = 39;
// The least bytes of a saved item: its data block and its texts block.
constexpr uint32_t kLeastItemBytes = 8;

// Null and empty text both give an empty string, so a missing name or caption can be passed
// straight in.
std::string Utf8Of(const char16_t* text) { return text && *text ? platform::Utf16ToUtf8(text) : std::string(); }

// An attribute value inside double quotes, from UTF-8.
void AppendAttribute(std::string& out, std::string_view utf8) {
  // The copy supplies the terminating NUL that a view does not promise and that ends the loop. The
  // loop has no step of its own: HtmlEncodeUtf8Char must move the cursor past each character it
  // encodes.
  const std::string text(utf8);
  CRefBuffer encoded;
  for (const char* cursor = text.c_str(); *cursor;) HtmlEncodeUtf8Char(cursor, encoded, false);
  out.append(encoded.GetText() ? encoded.GetText() : "", size_t(encoded.GetLength()));
}

// A URL component: letters, digits and "-_.~" as they are, every other UTF-8 byte as %XX.
void AppendUrlComponent(std::string& out, const char16_t* text) {
  static const char kHex[] = "0123456789ABCDEF";
  // The byte has to be unsigned: as a signed char, a byte above 127 would shift to a negative
  // index into kHex. For example U+00E9 is the bytes C3 A9 and comes out as "%C3%A9", since C3 >>
  // 4 is 12 ('C') and C3 & 15 is 3.
  for (const unsigned char c : Utf8Of(text)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '~';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

// The target's own parameters: its conditions that expect a value.
std::string TargetParameters(const CNamedNode& node) {
  std::string parameters;
  for (int32_t i = 0; i < node.ConditionCount(); ++i) {
    const CNodeCondition* condition = node.Condition(i);
    // Only a condition of kind 0 with a definite value can be sent; "*" names no value to put in
    // the address. Conditions id = 5 and lang = * therefore give just "id=5".
    if (condition->Kind() != 0 || std::u16string_view(condition->ExpectedValue()) == u"*") continue;
    if (!parameters.empty()) parameters += '&';
    AppendUrlComponent(parameters, condition->ParameterName());
    parameters += '=';
    AppendUrlComponent(parameters, condition->ExpectedValue());
  }
  return parameters;
}

// The nodes below the node, counted without recursion.
int64_t CountBelow(CNamedNode& node) {
  // The node itself is not counted: two children, one of them with three leaves, make 5. The
  // pending nodes are kept on the heap, so a very deep tree does not exhaust the call stack.
  int64_t count = 0;
  std::vector<CNamedNode*> pending{&node};
  while (!pending.empty()) {
    CNamedNode* next = pending.back();
    pending.pop_back();
    for (CNamedNode* child : next->Children()) {
      ++count;
      pending.push_back(child);
    }
  }
  return count;
}

// Turns a failed read into the stream overrun exception, so a loader stops before it takes over
// anything. The text is assigned with its length, so bytes after a NUL inside it are kept.
void ReadNarrowOrFail(CSerialStream& stream, std::string& out, int32_t mode) {
  CRefBuffer text;
  if (!ReadTextAsUtf8(text, stream, mode)) ThrowModuleError(errors::kErrStreamOverrun);
  out.assign(text.GetText() ? text.GetText() : "", size_t(text.GetLength()));
}

// The site maps' browser-event helper: the click (event 0) is taken only from a control
// in state 0.
class CSiteMapEventHelper final : public CControlEventHelper {
 public:
  CSiteMapEventHelper(CContainerElement& control, bool ownedByHandler)
      : CControlEventHelper(&control, ownedByHandler) {}
  // For event 0 the caller's mode is replaced; for other events it is passed on as given.
  int32_t CheckEvent(int32_t event, int32_t mode, CXError* error) override {
    return CControlEventHelper::CheckEvent(event, event == 0 ? kCheckState0Only : mode, error);
  }
};

}  // namespace

// Makes a class list out of free names: characters outside ASCII letters, digits, '_' and '-' are
// dropped, and a name with nothing left adds neither a word nor a space. "main menu", "!!" and
// "x-1" give "mainmenu x-1". The narrowing to char loses nothing because only ASCII passes the
// test.
std::string JoinAsIdentifiers(const std::vector<std::u16string>& names) {
  std::string joined;
  for (const std::u16string& name : names) {
    std::string word;
    for (const char16_t c : name) {
      const bool keep = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                        c == u'_' || c == u'-';
      if (keep) word += char(c);
    }
    if (word.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

// ---- Shared base ---------------------------------------------------------------------------

CSiteMapControlBase::CSiteMapControlBase(CElement* owner) : CControl(owner, 0) {}

CSiteMapControlBase::~CSiteMapControlBase() = default;

// Null for modes other than kBrowserHelperMode. This helper is built with ownedByHandler false,
// the default one with true.
CControlEventHelperBase* CSiteMapControlBase::CreateEventHelper(int32_t mode) {
  return mode == kBrowserHelperMode ? new CSiteMapEventHelper(*this, false) : nullptr;
}

CControlEventHelperBase* CSiteMapControlBase::CreateDefaultEventHelper() {
  return new CSiteMapEventHelper(*this, true);
}

// Tells two outcomes apart: a lookup that reports an error throws, while a lookup that finds
// nothing without an error answers false and leaves the held document and language as they were.
// It takes no lock, since the lock belongs to the document it is about to find.
bool CSiteMapControlBase::FetchDocument() {
  CXError error;
  CSiteMapDocumentRef document = GetSiteMapDocument(*this, error);
  if (!document) {
    if (error.GetId() != 0) throw _CXErrorModule31(error);
    return false;
  }
  // Node pointers taken from the former document must not be used once it is let go, which is why
  // PrepareOutput rebuilds its list right after a fetch. The language is read again each time,
  // even for the same document, because Tree() depends on it.
  if (document.Get() != m_oDocument.Get()) m_oDocument = std::move(document);
  m_nLanguage = GetCurrentLanguage(*this);
  return true;
}

// Null until a document is held. The callers take the document's lock before they walk the tree.
CNamedNodeTree* CSiteMapControlBase::Tree() { return m_oDocument ? &m_oDocument->Tree(m_nLanguage) : nullptr; }

// When QueryCodePage answers true the text goes out as encoded UTF-8. Otherwise each UTF-16 unit
// is brought to Windows-1252 and written as the entity of that byte, with '?' for what the code
// page lacks, so a surrogate pair becomes two question marks. Null text gives an empty string
// either way.
std::string CSiteMapControlBase::EscapeForHtml(const char16_t* text) {
  uint32_t codePage = 0;
  std::string out;
  if (QueryCodePage(codePage)) {
    AppendAttribute(out, Utf8Of(text));
    return out;
  }
  char entity[16];
  for (const char16_t* c = text; c && *c; ++c) {
    uint8_t byte = '?';
    if (!UnicodeToCp1252Char(*c, &byte)) byte = '?';
    (void)HtmlEntityOfByte(byte, entity);
    out += entity;
  }
  return out;
}

// Writes one anchor, for a tree node (item null) or for an entry of a path, whose own link and
// texts then take precedence over the node's. The caller must hold the document's lock when there
// is a document, because deciding the target may search the tree.
void CSiteMapControlBase::WriteLink(std::string& out, const CSiteMapItem* item, const CNamedNode& node,
                                    int32_t number, const std::string& linkClass) {
  const bool greyed = TestState4() != 0;
  const bool inactive = TestState0() == 0;
  const char16_t* target = item && !item->Link().empty() ? item->Link().c_str() : node.Name();
  std::string address;
  std::string parameters;
  // The link posts back in three cases: there is no target, ResolveTarget answers 1, or the
  // control does not link directly and the tree knows the target by name. In the remaining cases
  // the resolved address is written without the node's own parameters.
  bool postback = !target || !*target;
  if (!postback) {
    std::string direct;
    postback = ResolveTarget(target, node, direct) == 1;
    if (!postback && !IsDirectLink()) {
      CNamedNodeTree* tree = Tree();
      postback = tree && tree->FindByName(target, m_nLanguage) != nullptr;
    }
    if (!postback) address = std::move(direct);
  }
  if (postback) {
    std::string pageParameters;
    // Without the page's address (no request gives it) the link is relative to the
    // page the fragment is shown on.
    if (!GetPageUrl(address, pageParameters)) {
      address.clear();
      pageParameters.clear();
    }
    // ApplySiteMapClick reads this form back, so the two must change together. Alias "A1" and
    // number 4 give "?QZ_ACTION_=CLICSMP;A1;4".
    address += "?QZ_ACTION_=CLICSMP;";
    address += GetAlias();
    address += ';';
    address += std::to_string(number);
    parameters = TargetParameters(node);
    if (!pageParameters.empty()) {
      if (!parameters.empty()) parameters += '&';
      parameters += pageParameters;
    }
  }
  std::string href = address;
  if (!parameters.empty()) {
    // A posting address already has its '?', so its parameters follow with '&', as in
    // "CLICSMP;A1;4&id=5".
    href += address.find('?') != std::string::npos ? '&' : '?';
    href += parameters;
  }
  out += "<a class=\"";
  AppendAttribute(out, linkClass);
  if (greyed) out += " klgrise";
  out += "\" ";
  // The prefix joins the attribute name that follows into "data-href": the address stays in the
  // page, but the browser has no href to follow.
  if (inactive) out += " data-";
  out += "href=\"";
  AppendAttribute(out, href);
  out += '"';
  const char16_t* description = item ? item->Description() : node.SecondText(m_nLanguage);
  if (description && *description) {
    out += " title=\"";
    out += EscapeForHtml(description);
    out += '"';
  }
  out += '>';
  out += EscapeForHtml(item ? item->Title() : node.FirstText(m_nLanguage));
  out += "</a>";
}

namespace {

// Answers the questions the tree's matching asks about the current request. It borrows the name
// and the control without owning them, so it must not outlive the search it is made for.
// Positional parameters are reported as absent, so conditions can be met by named ones only.
class CPageMatch final : public INodeMatchContext {
 public:
  using Parameter = bool (*)(void* control, const char16_t* name, COwnedString& value);
  CPageMatch(const char16_t* name, int32_t language, void* control, Parameter parameter)
      : m_name(name), m_nLanguage(language), m_pControl(control), m_parameter(parameter) {}
  const char16_t* NodeName() override { return m_name; }
  int32_t Language() override { return m_nLanguage; }
  bool GetRequestParameter(const char16_t* name, COwnedString& value) override {
    return m_parameter(m_pControl, name, value);
  }
  bool UsesPositionalParameters() override { return false; }
  int32_t PositionalParameterCount() override { return 0; }
  bool GetPositionalParameter(int32_t, COwnedString&) override { return false; }

 private:
  const char16_t* m_name;
  int32_t m_nLanguage;
  void* m_pControl;
  Parameter m_parameter;
};

}  // namespace

// A parameter the request lacks answers false and leaves the value untouched. Names are sent and
// values read as UTF-8; the value is handed on as terminated text and so ends at its first NUL.
bool CSiteMapControlBase::GetRequestParameter(const char16_t* name, COwnedString& value) {
  CRefBuffer posted;
  if (!BrowserServicesOf(*this).GetRequestParameter(Utf8Of(name).c_str(), posted, nullptr)) return false;
  value.Set(platform::Utf8ToUtf16(std::string(posted.GetText() ? posted.GetText() : "", size_t(posted.GetLength())))
                .c_str());
  return true;
}

// Null without a page or when the page has no name. Several nodes may carry the page's name, and
// the request's parameters help FindBestMatch choose among them. The lambda captures nothing, so
// that it converts to the plain function pointer CPageMatch takes; the control travels as the void
// pointer. The caller holds the document's lock.
CNamedNode* CSiteMapControlBase::FindPageNode(CNamedNodeTree& tree) {
  CElement* page = m_pPage ? m_pPage->GetPageElement() : nullptr;
  if (!page || !page->GetName()) return nullptr;
  auto parameter = [](void* control, const char16_t* name, COwnedString& value) {
    return static_cast<CSiteMapControlBase*>(control)->GetRequestParameter(name, value);
  };
  CPageMatch match(page->GetName(), m_nLanguage, this, parameter);
  return tree.FindBestMatch(match);
}

// True when the item names the page being shown, compared without case, or when its node has
// children. It takes the document's lock itself, so it must not be called with that lock held.
bool CSiteMapControlBase::IsPageOrBranch(const CSiteMapItem& item) {
  CElement* page = m_pPage ? m_pPage->GetPageElement() : nullptr;
  if (page && page->GetName() && item.Name() && CompareTexts(page->GetName(), item.Name(), kStrIgnoreCase) == 0)
    return true;
  if (!m_oDocument) return false;
  const auto lock = m_oDocument->Lock();
  for (CNamedNode* node = Tree()->FindByName(item.Name(), m_nLanguage); node; node = node->NextOfSameName()) {
    // The first attached node equal to the item decides: if it is a leaf the answer is false and
    // later nodes of the same name are not looked at.
    if (node->IsAttached() && item.Equals(*node)) return node->ChildCount() > 0;
  }
  return false;
}

// ---- Site map ------------------------------------------------------------------------------

CSiteMapControl::CSiteMapControl(CElement* owner) : CSiteMapControlBase(owner) { SetLevelCount(3); }

CSiteMapControl::~CSiteMapControl() = default;

CElementFacade* CSiteMapControl::CreateFacade() {
  auto* facade = new CSiteMapFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// A negative count is ignored. Growing from 3 to 5 keeps the first three levels' settings and adds
// two with defaults; shrinking discards the settings cut off. The first level's indentation is
// cleared only when the list was empty, so one configured later survives a change of count.
void CSiteMapControl::SetLevelCount(int32_t count) {
  if (count < 0) return;
  const size_t before = m_levels.size();
  m_levels.resize(size_t(count));
  // The first level is not indented.
  if (before == 0 && count > 0) m_levels[0].nIndent = 0;
}

// The pointer refers into the vector, so a later SetLevelCount or load can leave it dangling.
CSiteMapLevel* CSiteMapControl::Level(int32_t n) {
  return n >= 0 && n < GetLevelCount() ? &m_levels[size_t(n)] : nullptr;
}

// Items are held one by one, so the pointer stays good while others are inserted or removed, until
// this item goes.
CSiteMapItem* CSiteMapControl::Item(int32_t n) const {
  return n >= 0 && n < GetItemCount() ? m_items[size_t(n)].get() : nullptr;
}

// An index outside 0 to the item count, such as -1, appends; the path's InsertEntry refuses it
// instead.
void CSiteMapControl::InsertItem(const CNamedNode& node, int32_t language, int32_t index) {
  auto item = std::make_unique<CSiteMapItem>();
  item->CopyFrom(node, language);
  if (index < 0 || index > GetItemCount()) index = GetItemCount();
  m_items.insert(m_items.begin() + index, std::move(item));
}

void CSiteMapControl::RemoveItem(int32_t n) {
  if (n >= 0 && n < GetItemCount()) m_items.erase(m_items.begin() + n);
}

// A node that no item equals gives -1, which RemoveItem ignores. With equal items only the first
// is removed.
void CSiteMapControl::RemoveItemOf(const CNamedNode& node) { RemoveItem(FindItem(node)); }

int32_t CSiteMapControl::FindItem(const CNamedNode& node) const {
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i]->Equals(node)) return int32_t(i);
  }
  return -1;
}

// Follows child indexes down from the displayed nodes: {1, 0} is the first child of the second
// displayed node. Null without a document, for an empty path, or as soon as an index lies outside
// its level. The result is a new item the caller owns.
std::unique_ptr<CSiteMapItem> CSiteMapControl::NewItemAt(const std::vector<int32_t>& path, bool& flag) {
  flag = false;
  if (!m_oDocument || path.empty()) return nullptr;
  std::unique_ptr<CSiteMapItem> item;
  {
    const auto lock = m_oDocument->Lock();
    // A copy, because the loop replaces it with the children of each node it enters and m_display
    // must stay as it is.
    std::vector<CNamedNode*> level = m_display;
    CNamedNode* node = nullptr;
    for (const int32_t index : path) {
      if (index < 0 || size_t(index) >= level.size()) return nullptr;
      node = level[size_t(index)];
      level = node->Children();
    }
    item = std::make_unique<CSiteMapItem>(*node, m_nLanguage);
  }
  // Runs after the block above has released the lock: IsPageOrBranch takes the same mutex, which
  // is not recursive, and would otherwise block on itself.
  flag = IsPageOrBranch(*item);
  return item;
}

// Without configured items the tree's roots are shown. Otherwise each item stands for the first
// attached node that equals it, and an item without such a node is left out, so positions in
// m_display need not match those in m_items. The caller holds the lock.
void CSiteMapControl::RebuildDisplayList() {
  m_display.clear();
  CNamedNodeTree* tree = Tree();
  if (!tree) return;
  if (m_items.empty()) {
    m_display = tree->Roots();
    return;
  }
  for (const auto& item : m_items) {
    for (CNamedNode* node = tree->FindByName(item->Name(), m_nLanguage); node; node = node->NextOfSameName()) {
      // An item is itself a node, so the first test keeps it from being taken as its own match.
      if (node != item.get() && node->IsAttached() && item->Equals(*node)) {
        m_display.push_back(node);
        break;
      }
    }
  }
}

// Without a document the list is emptied, so that no node pointer of an earlier preparation is
// written. With one, it is rebuilt each time, since the document or the language may have changed.
void CSiteMapControl::PrepareOutput(int32_t argument) {
  CControl::PrepareOutput(argument);
  if (!FetchDocument()) {
    m_display.clear();
    return;
  }
  const auto lock = m_oDocument->Lock();
  RebuildDisplayList();
}

// The index of the deepest level written: 3 levels give 2, 100 give 63, and none give -1, for
// which BuildHtml writes an empty table.
int32_t CSiteMapControl::LastLevel() const { return std::min(GetLevelCount(), kMostLevelsWritten) - 1; }

std::string CSiteMapControl::TableOpening() const {
  return m_bTableStyle ? "<table class=\"cellpadding0\" style=\"width:100%;border-spacing:0;border:0;\">\n"
                       : "<table width=\"100%\" cellspacing=0 cellpadding=0 border=0>\n";
}

// Having no document or no nodes is not a failure: the answer is true and the HTML is empty. The
// text is put together aside and swapped in at the end, so an exception on the way leaves m_sHtml
// empty rather than cut short.
bool CSiteMapControl::BuildHtml() {
  m_sHtml.clear();
  if (!m_oDocument && !FetchDocument()) return true;
  const auto lock = m_oDocument->Lock();
  // Property 21 can ask for the HTML without a preparation before it, in which case the list is
  // made here.
  if (m_display.empty()) RebuildDisplayList();
  int64_t count = int64_t(m_display.size());
  for (CNamedNode* node : m_display) count += CountBelow(*node);
  if (count == 0) return true;
  m_bTableStyle = IsPageOptions2Bit9();
  CRefString folder;
  if (m_pPage) BrowserServicesOf(m_pPage).GetWebFolderUrl(*m_pPage, folder);
  m_sSpacerUrl = platform::Utf16ToUtf8(JoinSiteAddress(folder.GetText() ? folder.GetText() : u"", u"res/vide.gif"));
  std::string out;
  // Reserves 64 bytes a node, counting at most 1048576 nodes, so a huge tree asks for no more than
  // 64 MiB ahead; the text still grows beyond that when needed.
  out.reserve(size_t(std::min<int64_t>(count, 1 << 20)) * 64);
  out += TableOpening();
  int32_t number = 0;
  if (LastLevel() >= 0) WriteLevel(out, m_display, 0, number);
  out += "</table>\n";
  m_sHtml.swap(out);
  // Counts the nodes numbered but not written too. It is the limit ApplySiteMapClick checks a
  // posted number against.
  m_nLinks = number;
  return true;
}

// Lays the nodes out in rows of nColumns and calls WriteNode for each, which comes back here for
// the children. A column count of zero or less is taken as 1, which also keeps it from being a
// zero divisor.
void CSiteMapControl::WriteLevel(std::string& out, const std::vector<CNamedNode*>& nodes, int32_t level,
                                 int32_t& number) {
  const CSiteMapLevel& settings = m_levels[size_t(level)];
  const int64_t columns = std::max(settings.nColumns, 1);
  const int64_t n = int64_t(nodes.size());
  for (int64_t i = 1; i <= n; ++i) {
    // A remainder of 1 opens a row and 0 closes it. With a single column the remainder is always
    // 0, hence the separate test for opening.
    const int64_t rest = i % columns;
    if (rest == 1 || columns == 1) out += "<tr>";
    if (settings.nIndent > 0) {
      const std::string x = std::to_string(settings.nIndent);
      out += "<td style=\"width:" + x + "px\"><img alt=\"\" width=\"" + x + "\" height=\"1\" src=\"";
      AppendAttribute(out, m_sSpacerUrl);
      out += "\"/></td>";
    }
    // The last node of an unfinished row takes over the empty columns. A column is two cells,
    // indentation and text, so with 5 nodes in 3 columns the fifth has rest 2 and spread 1: width
    // 2 * 100 / 3 = 66% and colspan 3, its own text cell plus the two cells of the missing column.
    const int64_t spread = i == n && rest != 0 ? columns - rest : 0;
    out += "<td style=\"width:" + std::to_string((spread + 1) * 100 / columns) + "%\" colspan=\"" +
           std::to_string(2 * spread + 1) + "\">";
    WriteNode(out, *nodes[size_t(i - 1)], level, number);
    out += "</td>";
    if (rest == 0 || i == n) out += "</tr>";
  }
}

// The node takes its number before its children do: A with children B and C, followed by D, are 0,
// 1, 2 and 3. When B and C lie below the last level written, D is still 3, because the skipped
// nodes are added to the number, capped at INT32_MAX. A node's number thus does not depend on how
// many levels are shown.
void CSiteMapControl::WriteNode(std::string& out, CNamedNode& node, int32_t level, int32_t& number) {
  const bool branch = node.ChildCount() > 0;
  const bool deeper = branch && level < LastLevel();
  if (deeper) {
    out += TableOpening();
    // The heading cell spans the child level, two cells for each of its columns: 3 columns make a
    // colspan of 6.
    out += "<tr><td colspan=\"" + std::to_string(2 * int64_t(std::max(m_levels[size_t(level + 1)].nColumns, 1))) +
           "\">\n";
  }
  const CSiteMapLevel& settings = m_levels[size_t(level)];
  // The level's own class comes first, then one made of the alias and the level: "item" on level 1
  // of "A1" gives "item A1_1".
  std::string linkClass = settings.sClass;
  linkClass += ' ';
  linkClass += GetAlias();
  linkClass += '_';
  linkClass += std::to_string(level);
  WriteLink(out, nullptr, node, number, linkClass);
  ++number;
  if (deeper) {
    out += "</td></tr>";
    WriteLevel(out, node.Children(), level + 1, number);
    out += "</table>";
  } else if (branch) {
    // Not written, but counted: numbers follow the whole tree depth first.
    number = int32_t(std::min<int64_t>(number + CountBelow(node), INT32_MAX));
  }
}

void CSiteMapControl::SetProperty21(const CValue& value) {
  CRefBuffer html;
  // 65001 is the UTF-8 code page, the form m_sHtml is kept in.
  if (CValue::CopyAsBuffer(value, 0, 65001, html) != 0) ThrowModuleError(errors::kErrStreamOverrun);
  m_sHtml.assign(html.GetText() ? html.GetText() : "", size_t(html.GetLength()));
}

// Reading builds the HTML afresh unless host flag 4 is set, so a text given through SetProperty21
// is read back only while that flag holds.
void CSiteMapControl::GetProperty21(CValue& result) {
  if (!HasHostFlag4()) (void)BuildHtml();
  SetUtf8Text(result, m_sHtml);
}

void CSiteMapControl::SetProperty3(const CValue&) { throw CXPropNomImplemente(); }
void CSiteMapControl::GetProperty3(CValue&) { throw CXPropNomImplemente(); }
void CSiteMapControl::SetProperty16(const CValue&) { throw CXPropNomImplemente(); }
void CSiteMapControl::GetProperty16(CValue&) { throw CXPropNomImplemente(); }
void CSiteMapControl::SetProperty20(const CValue&) { throw CXPropNomImplemente(); }
void CSiteMapControl::GetProperty20(CValue&) { throw CXPropNomImplemente(); }
void CSiteMapControl::SetProperty96(const CValue&) { throw CXPropNomImplemente(); }
void CSiteMapControl::GetProperty96(CValue&) { throw CXPropNomImplemente(); }

// The fields and their order are what LoadLevel reads back. The nodes shown and the HTML are not
// part of this block, since preparation and building make them again.
void CSiteMapControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeSiteMap)) return;
  CRichBlockWriter block(stream, kSiteMapVersion);
  stream.WriteDword(GetLevelCount());
  for (const CSiteMapLevel& level : m_levels) {
    CRichBlockWriter sub(stream);
    stream.WriteDword(level.nColumns);
    stream.WriteText(level.sClass.c_str());
    stream.WriteDword(level.nIndent);
    sub.End();
  }
  // The items go to a stream of their own first, because their byte length has to stand before
  // them.
  CSerialStream items(0, 4096);
  items.WriteDword(kSiteMapItemsTag);
  items.WriteDword(GetItemCount());
  for (const auto& item : m_items) (void)item->Save(items, 0);
  stream.WriteDword(int32_t(items.GetLength()));
  stream.Write(items.GetData(), items.GetLength());
  block.End();
}

void CSiteMapControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (OwnsLevel(options, kTypeSiteMap)) LoadLevel(stream);
}

// Reads everything into locals and takes it over only after the block has ended, so a damaged
// block throws before any level or item is changed. The levels are replaced, the items appended.
void CSiteMapControl::LoadLevel(CSerialStream& stream) {
  CRichBlockReader block(stream, kSiteMapOldestVersion, kSiteMapNewestVersion);
  // Blocks older than 12202 are skipped whole, leaving the configured levels and items as they
  // are.
  if (block.Version() < 12202) {
    block.End();
    return;
  }
  const int32_t textMode = block.Version() == 12202 ? 1 : 0;
  std::vector<CSiteMapLevel> levels(size_t(block.ReadCount(kLeastLevelBytes)));
  for (CSiteMapLevel& level : levels) {
    CRichBlockReader sub(stream, LengthOnlyBlock{block.Version()});
    level.nColumns = stream.ReadDwordValue();
    ReadNarrowOrFail(stream, level.sClass, textMode);
    level.nIndent = stream.ReadDwordValue();
    sub.End();
  }
  std::vector<std::unique_ptr<CSiteMapItem>> items;
  if (block.Remaining() < 4) ThrowModuleError(errors::kErrStreamOverrun);
  const int32_t length = stream.ReadDwordValue();
  // The sign is tested before the cast, which would turn -1 into 4294967295.
  if (length < 0 || uint32_t(length) > block.Remaining()) ThrowModuleError(errors::kErrStreamOverrun);
  if (length > 0) {
    // The items are read from a copy of exactly their bytes, so a bad item cannot read on into
    // what follows, and the outer stream already stands behind them. Writing leaves the copy's
    // position at its end, hence the seek back to the start.
    CSerialStream embedded(0, 4096);
    embedded.WriteFromStream(stream, uint32_t(length));
    embedded.Seek(0, kSeekFromStart);
    const int32_t tag = embedded.ReadDwordValue();
    const int32_t itemCount = ReadBoundedCount(embedded, kLeastItemBytes);
    items.reserve(size_t(itemCount));
    for (int32_t i = 0; i < itemCount; ++i) {
      auto item = std::make_unique<CSiteMapItem>();
      if (!item->Load(embedded, tag, 0)) ThrowModuleError(errors::kErrStreamOverrun);
      items.push_back(std::move(item));
    }
  }
  block.End();
  m_levels.swap(levels);
  // Loaded items join those configured already.
  for (auto& item : items) m_items.push_back(std::move(item));
}

QZ_KIND_PROPERTY_TABLE(SiteMap, QZ_SITE_MAP_PROPERTIES)

// ---- Site map path -------------------------------------------------------------------------

CSiteMapPathControl::CSiteMapPathControl(CElement* owner) : CSiteMapControlBase(owner) {}

CSiteMapPathControl::~CSiteMapPathControl() = default;

CElementFacade* CSiteMapPathControl::CreateFacade() {
  auto* facade = new CSiteMapPathFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// Two rows of three words, so the stride is 6 bytes. The table is static and the pointer handed
// out stays good.
const uint16_t* CSiteMapPathControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  static const uint16_t kRows[2][3] = {{12, 0xFFFF, 2}, {16, 0xFFFF, 2}};
  count = 2;
  stride = sizeof(kRows[0]);
  return kRows[0];
}

// The caller counts from 1 and the items from 0, so index 1 gives element 0. An index out of range
// gives null, with the error filled in when the caller passed one.
CElementFacade* CSiteMapPathControl::GetItemByIndex(int32_t index, CXError* error) {
  const int32_t count = GetItemCount();
  if (index < 1 || index > count) {
    if (error) error->SetError(errors::kErrRowColumnMissing, index, GetName(), count);
    return nullptr;
  }
  CElementRef item(new CSiteMapPathItemElement(this, index - 1));
  return item->GetFacade();
}

CSiteMapItem* CSiteMapPathControl::Item(int32_t n) const {
  return n >= 0 && n < int32_t(m_items.size()) ? m_items[size_t(n)].get() : nullptr;
}

// The text belongs to the entry, so the pointer must not be kept across a change or removal of it.
// An unknown entry or property gives null.
const char16_t* CSiteMapPathControl::GetItemText(int32_t item, int32_t property) {
  const CSiteMapItem* entry = Item(item);
  if (!entry) return nullptr;
  switch (property) {
    case kPathItemCaption: return entry->Title();
    case kPathItemLink: return entry->Link().c_str();
    case kPathItemTooltip: return entry->Description();
    default: return nullptr;
  }
}

void CSiteMapPathControl::SetItemText(int32_t item, int32_t property, const char16_t* text) {
  CSiteMapItem* entry = Item(item);
  if (!entry) return;
  switch (property) {
    case kPathItemCaption: entry->SetFirstText(text); break;
    // Null is stored as an empty link, for which WriteLink falls back to the entry's name.
    case kPathItemLink: entry->SetLink(text ? text : u""); break;
    case kPathItemTooltip: entry->SetSecondText(text); break;
    default: break;
  }
}

// A position equal to the count appends; anything beyond is refused. The views are copied into
// strings because the text setters take terminated text.
bool CSiteMapPathControl::InsertEntry(int32_t position, std::u16string_view caption, std::u16string_view link,
                                      std::u16string_view tooltip) {
  if (position < 0 || position > GetItemCount()) return false;
  auto entry = std::make_unique<CSiteMapItem>();
  entry->SetFirstText(std::u16string(caption).c_str());
  entry->SetLink(link);
  entry->SetSecondText(std::u16string(tooltip).c_str());
  m_items.insert(m_items.begin() + position, std::move(entry));
  return true;
}

// The entry's chain mark is not touched here, so a change to an entry made by PrepareOutput is
// gone after the next preparation, which drops and rebuilds those entries.
bool CSiteMapPathControl::ModifyEntry(int32_t position, std::u16string_view caption, std::u16string_view link,
                                      std::u16string_view tooltip) {
  CSiteMapItem* entry = Item(position);
  if (!entry) return false;
  entry->SetFirstText(std::u16string(caption).c_str());
  entry->SetLink(link);
  entry->SetSecondText(std::u16string(tooltip).c_str());
  return true;
}

bool CSiteMapPathControl::RemoveEntry(int32_t position) {
  if (!Item(position)) return false;
  m_items.erase(m_items.begin() + position);
  return true;
}

// The result is a reference, so a number out of range needs an empty string that lives on after
// the call.
const std::string& CSiteMapPathControl::GetClassText(int32_t n) const {
  static const std::string kNone;
  return n >= 0 && n < kPathClassCount ? m_tabClasses[size_t(n)] : kNone;
}

void CSiteMapPathControl::SetClassText(int32_t n, std::string_view text) {
  if (n >= 0 && n < kPathClassCount) m_tabClasses[size_t(n)].assign(text);
}

// Records the click counted from 1, so n = 2 is read back as 3 through GetProperty1, and n = -1
// records 0. The caller gets a copy it owns; the link is set separately because CopyFrom treats
// the entry as a plain node.
std::unique_ptr<CSiteMapItem> CSiteMapPathControl::SelectItem(int32_t n, bool& flag) {
  m_nClicked = n + 1;
  flag = false;
  const CSiteMapItem* selected = Item(n);
  if (!selected) return nullptr;
  auto item = std::make_unique<CSiteMapItem>();
  item->CopyFrom(*selected, m_nLanguage);
  item->SetLink(selected->Link());
  flag = IsPageOrBranch(*item);
  return item;
}

bool CSiteMapPathControl::TakeLinkClick(int32_t number) {
  // Tested before SelectItem, which records the click even for a number without an entry.
  if (number < 0 || number >= GetItemCount()) return false;
  bool flag = false;
  (void)SelectItem(number, flag);
  return true;
}

// Takes apart an action such as "CLICSMP;A1;4" into the alias "A1" and the link number 4, then
// runs that control's click event. Answers 1 only when the handler accepted the click. An action
// of another form or an alias that is no site map gives 0 without an error, while a bad number is
// reported through RefusePostedIndex.
int32_t ApplySiteMapClick(CElement& page, std::string_view action, CXError* error) {
  static constexpr std::string_view kAction = "CLICSMP;";
  static constexpr int32_t kSiteMapClickEvent = 0;
  if (!action.starts_with(kAction)) return 0;
  action.remove_prefix(kAction.size());
  const size_t split = action.find(';');
  if (split == std::string_view::npos || split == 0) return 0;
  // An alias holding a NUL would be found by the part before it.
  if (action.substr(0, split).find('\0') != std::string_view::npos) return 0;
  const std::string alias(action.substr(0, split));
  CElement* found = page.FindElement(nullptr, alias.c_str(), kFindChildren | kFindDescendants);
  auto* siteMap = dynamic_cast<CSiteMapControlBase*>(found);
  if (!siteMap) return 0;
  // Decimal digits as the links write them: no sign.
  const std::string_view digits = action.substr(split + 1);
  const int32_t links = siteMap->GetLinkCount();
  int64_t read = -1;
  // With no links the upper bound is -1, so no number passes. A number that does pass is below an
  // int32_t count, which makes the cast after it lossless.
  if (!ParsePostedIntegerInRange(digits, 0, int64_t{links} - 1, read)) {
    RefusePostedIndex(error, digits, *siteMap, links);
    return 0;
  }
  const auto number = static_cast<int32_t>(read);
  CIfacePtr<CElementFacade> facade(siteMap->GetFacade());
  auto* handler = facade ? static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler()) : nullptr;
  if (!handler) return 0;
  // The click event's code sees the clicked item; a refused click leaves the one before.
  auto* path = dynamic_cast<CSiteMapPathControl*>(siteMap);
  const int32_t before = path ? path->GetClickedItem() : 0;
  // Starts as refused, so a click the control does not take answers 0 without the handler being
  // called.
  int32_t refused = 1;
  if (siteMap->TakeLinkClick(number)) {
    CValue link;
    (void)link.SetInt(number);
    refused = handler->HandlePosted(kSiteMapClickEvent, &link, error);
    if (refused != 0 && path) path->SetClickedItem(before);
  }
  // Balances the reference GetPostedValueHandler gave; the handler must not be used after it.
  handler->Release();
  return refused == 0 ? 1 : 0;
}

void CSiteMapPathControl::PrepareOutput(int32_t argument) {
  CControl::PrepareOutput(argument);
  // The chain of the last preparation gives way to the present one (what the page's
  // code added stays behind it).
  std::erase_if(m_items, [](const std::unique_ptr<CSiteMapItem>& item) { return item->IsFromChain(); });
  if (!FetchDocument()) return;
  {
    const auto lock = m_oDocument->Lock();
    CNamedNodeTree& tree = *Tree();
    std::vector<std::unique_ptr<CSiteMapItem>> chain;
    // The walk goes from the page up to its root, so the chain is collected backwards and inserted
    // through reverse iterators. For page C under B under A it holds C, B, A and the items become
    // A, B, C, followed by the entries added by code.
    for (CNamedNode* node = FindPageNode(tree); node; node = node->Parent()) {
      chain.push_back(std::make_unique<CSiteMapItem>(*node, m_nLanguage));
      chain.back()->SetFromChain(true);
    }
    m_items.insert(m_items.begin(), std::make_move_iterator(chain.rbegin()), std::make_move_iterator(chain.rend()));
  }
  m_bServerClick = QueryHostFlag(kServerClickFlag, 0) != 0;
}

// Entries added by code can be written without a document, so none is fetched when there are
// items. Only an empty path answers by whether a document can be had, and false then means there
// is none.
bool CSiteMapPathControl::BuildHtml() {
  m_sHtml.clear();
  if (m_items.empty()) return m_oDocument || FetchDocument();
  // Stays empty without a document. With one, it guards the tree search WriteLink may make.
  std::unique_lock<std::mutex> lock;
  if (m_oDocument) lock = m_oDocument->Lock();
  const std::string alias = GetAlias();
  std::string separator;
  if (m_bSeparatorImage) {
    separator = "<img src=\"";
    AppendAttribute(separator, Utf8Of(m_sSeparator.c_str()));
    separator += "\">";
  } else {
    separator = "<span class=\"";
    AppendAttribute(separator, m_tabClasses[kPathClassSeparator]);
    separator += "\">";
    // Entities hold no space: every space left is the separator's own.
    for (const char c : EscapeForHtml(m_sSeparator.c_str())) {
      if (c == ' ') {
        separator += "&nbsp;";
      } else {
        separator += c;
      }
    }
    separator += "</span>";
  }
  std::string out;
  const size_t count = m_items.size();
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += separator;
    const CSiteMapItem& item = *m_items[i];
    const bool last = i + 1 == count;
    const std::string& itemClass = m_tabClasses[last ? kPathClassLast : kPathClassLinks];
    const std::string linkClass = itemClass + " " + alias + "_" + std::to_string(i);
    if (last && !m_bLastIsLink) {
      out += "<span class=\"";
      AppendAttribute(out, linkClass);
      out += "\">";
      out += EscapeForHtml(item.Title());
      out += "</span>";
    } else {
      // The entry is passed twice, as the item with its link and texts and as the node with its
      // name and conditions. Its position is the number posted, which TakeLinkClick uses as an
      // index, so both must count the same way.
      WriteLink(out, &item, item, int32_t(i), linkClass);
    }
  }
  m_sHtml.swap(out);
  return true;
}

void CSiteMapPathControl::GetProperty1(CValue& result) { RequireRefOk(result.SetInt(m_nClicked)); }

// The path as plain text, with neither titles nor separator escaped: separator " > " gives "Home >
// Shop > Cart". An entry without a title still keeps its separator.
void CSiteMapPathControl::GetProperty3(CValue& result) {
  std::u16string joined;
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (i > 0) joined += m_sSeparator;
    if (const char16_t* title = m_items[i]->Title()) joined += title;
  }
  RequireRefOk(result.SetText(joined.c_str()));
}

void CSiteMapPathControl::SetProperty3(const CValue&) { throw CXPropNomImplemente(); }

void CSiteMapPathControl::GetProperty14(CValue& result) { RequireRefOk(result.SetInt(GetItemCount())); }

void CSiteMapPathControl::GetProperty15(CValue& result) { RequireRefOk(result.SetBoolean(m_items.empty() ? 1 : 0)); }

void CSiteMapPathControl::SetProperty16(const CValue&) { throw CXPropNomImplemente(); }
void CSiteMapPathControl::GetProperty16(CValue&) { throw CXPropNomImplemente(); }
void CSiteMapPathControl::SetProperty20(const CValue&) { throw CXPropNomImplemente(); }
void CSiteMapPathControl::GetProperty20(CValue&) { throw CXPropNomImplemente(); }
void CSiteMapPathControl::SetProperty96(const CValue&) { throw CXPropNomImplemente(); }
void CSiteMapPathControl::GetProperty96(CValue&) { throw CXPropNomImplemente(); }

void CSiteMapPathControl::SetProperty21(const CValue& value) {
  CRefBuffer html;
  if (CValue::CopyAsBuffer(value, 0, 65001, html) != 0) ThrowModuleError(errors::kErrStreamOverrun);
  m_sHtml.assign(html.GetText() ? html.GetText() : "", size_t(html.GetLength()));
}

void CSiteMapPathControl::GetProperty21(CValue& result) {
  if (!HasHostFlag4()) (void)BuildHtml();
  SetUtf8Text(result, m_sHtml);
}

// The entries are not part of this block; the chain is made again by PrepareOutput. LoadState must
// read the same fields in the same order.
void CSiteMapPathControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeSiteMapPath)) return;
  CRichBlockWriter block(stream, kSiteMapPathVersion);
  stream.WriteTaggedUtf8(m_sSeparator.c_str(), true);
  stream.WriteFields(int32_t(m_bSeparatorImage), int32_t(m_bLastIsLink));
  for (const std::string& text : m_tabClasses) stream.WriteText(text.c_str());
  block.End();
}

void CSiteMapPathControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeSiteMapPath)) return;
  CRichBlockReader block(stream, kSiteMapPathOldestVersion, kSiteMapPathNewestVersion);
  std::u16string separator;
  if (!stream.ReadText(separator, 0, 1252)) ThrowModuleError(errors::kErrStreamOverrun);
  int32_t image = 0;
  int32_t lastLink = 0;
  // The image flag has to be read to reach the fields behind it, though its value is not used.
  stream.ReadFields(image, lastLink);
  const int32_t textMode = block.Version() == kSiteMapPathOldestVersion ? 1 : 0;
  std::array<std::string, kPathClassCount> classes;
  for (std::string& text : classes) ReadNarrowOrFail(stream, text, textMode);
  block.End();
  m_sSeparator.swap(separator);
  // A loaded path always writes a text separator.
  m_bSeparatorImage = false;
  m_bLastIsLink = lastLink != 0;
  const std::string alias = GetAlias();
  // A class left empty gets a default from the alias and its index, so the third class of "A1"
  // becomes "A1_2".
  for (int32_t n = 0; n < kPathClassCount; ++n) {
    if (classes[size_t(n)].empty()) classes[size_t(n)] = alias + "_" + std::to_string(n);
  }
  m_tabClasses.swap(classes);
}

QZ_KIND_PROPERTY_TABLE(SiteMapPath, QZ_SITE_MAP_PATH_PROPERTIES)

}  // namespace qz
