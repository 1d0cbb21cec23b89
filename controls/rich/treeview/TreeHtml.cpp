/*
 * Turns a tree of nodes into HTML in two steps. WriteTreeNodesHtml walks the nodes depth first
 * with CNodeWriter, which adds each node's table to a CHtmlPieces buffer and each expanded
 * parent's encoded path to two lists. BuildTreeHtml then fills the template with those results and
 * puts the nodes inside its last division. The context needs its image and click addresses before
 * the nodes are written, as the writer escapes them once in its constructor. The handlers written
 * per node call functions and use element ids that the template's script shares, so both sides
 * must change together.
 */
#include "controls/rich/treeview/TreeHtml.h"

#include <algorithm>
#include <cstring>

#include "controls/rich/treeview/TreeNodes.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/files/SiteAddress.h"
#include "foundation/text/Base64.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

constexpr size_t kMinimumPiece = 4096;
// Bounds only the directory text compared with the web folder; the image itself is kept whole in
// the result.
constexpr size_t kMaxImageDirectory = 260;

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

// Replaces after the conversion: in UTF-8 every byte of a longer character is 0x80 or above, so no
// part of one can be taken for a backslash.
std::string SlashedUtf8(std::u16string_view text) {
  std::string out = platform::Utf16ToUtf8(text);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// The escaped form of one ASCII byte in a mode, or null when it stands as itself.
const char* EscapeOf(unsigned char c, int mode) {
  // mode 0 text, 1 attribute, 2 JavaScript inside an attribute, 3 JavaScript.
  switch (c) {
    // A script element's text is not decoded for entities, so in mode 3 the ampersand stays as it
    // is.
    case '&': return mode == 3 ? nullptr : "&amp;";
    // The hexadecimal form keeps a closing script tag inside a value from ending the element,
    // while the string still reads the same character.
    case '<': return mode >= 2 ? "\\x3C" : "&lt;";
    case '>': return mode == 3 ? "\\x3E" : "&gt;";
    // Mode 2 is decoded twice: the HTML parser turns \&quot; into \" and the script parser then
    // reads a plain quote, so neither the attribute nor the string ends early. At 7 bytes this is
    // the longest escape, which the buffer sizes below count on.
    case '"': return mode == 2 ? "\\&quot;" : mode == 3 ? "\\\"" : "&quot;";
    case '\'': return mode >= 2 ? "\\'" : "&#39;";
    case '\\': return mode >= 2 ? "\\\\" : nullptr;
    case '\n': return mode >= 2 ? "\\n" : nullptr;
    case '\r': return mode >= 2 ? "\\r" : nullptr;
    default: break;
  }
  if (c < 0x20 && mode >= 2) {
    // Indexed by the byte itself, so the 32 entries must keep their places; newline and return are
    // answered by the switch above but still fill slots 10 and 13.
    static const char* const kControls[32] = {
        "\\x00", "\\x01", "\\x02", "\\x03", "\\x04", "\\x05", "\\x06", "\\x07", "\\x08", "\\t",   "\\n",
        "\\x0B", "\\x0C", "\\r",   "\\x0E", "\\x0F", "\\x10", "\\x11", "\\x12", "\\x13", "\\x14", "\\x15",
        "\\x16", "\\x17", "\\x18", "\\x19", "\\x1A", "\\x1B", "\\x1C", "\\x1D", "\\x1E", "\\x1F"};
    return kControls[c];
  }
  return nullptr;
}

// Tells for each mode and ASCII character whether it is written unchanged, which saves ordinary
// text the call of EscapeOf. A character marked true is never looked up, so a new escape in
// EscapeOf needs its entry false here; one marked false without an escape is still written as
// itself.
struct CEscapeTable {
  bool abSafe[4][128];
  constexpr CEscapeTable() : abSafe() {
    for (int mode = 0; mode < 4; ++mode) {
      for (int c = 0; c < 128; ++c) abSafe[mode][c] = true;
      for (const char c : {'&', '<', '>', '"', '\''}) abSafe[mode][static_cast<int>(c)] = false;
      if (mode >= 2) {
        for (int c = 0; c < 0x20; ++c) abSafe[mode][c] = false;
        abSafe[mode][static_cast<int>('\\')] = false;
      }
    }
    abSafe[3][static_cast<int>('&')] = true;
  }
};
constexpr CEscapeTable kEscapes;

}  // namespace

// ---- Context ---------------------------------------------------------------------------

void CTreeRenderContext::SetImages() {
  // sWebFolderUrl must be filled before this call: the five addresses are built from it and do not
  // follow later changes.
  const std::string folder = SlashedUtf8(JoinSiteAddress(sWebFolderUrl, u"res/"));
  sPlusImage = folder + "plus.gif";
  sMinusImage = folder + "moins.gif";
  sSpacer = folder + "vide.gif";
  sDefaultCollapsed = folder + "d_closed.gif";
  sDefaultExpanded = folder + "d_open.gif";
}

void CTreeRenderContext::SetClickHref() {
  if (bServerClick && !bAjaxClick) {
    // Names the function the template defines under this alias, which runs the browser click code
    // itself before it submits the form.
    sClickHref = "javascript:_TVCSMB_" + sAlias + "();";
  } else {
    sClickHref = "javascript:" + sBrowserClickCode + "();";
  }
}

std::string ResolveTreeImage(const CTreeRenderContext& context, std::u16string_view image,
                             const std::string& defaultUrl) {
  if (image == kTreeDefaultImage) return defaultUrl;
  if (image.empty()) return context.sSpacer;
  const std::u16string_view folderUrl = context.sWebFolderUrl;
  for (const std::u16string_view folder : {std::u16string_view(context.sWebFolderName), folderUrl}) {
    if (folder.empty()) continue;
    // Needs a slash on both sides of the folder: with folder app, /app/img/a.gif passes and
    // /apple/a.gif does not. The size check comes first so that the index behind the name stays in
    // range.
    if (image.size() > folder.size() + 1 && image[0] == u'/' && image.substr(1, folder.size()) == folder &&
        image[folder.size() + 1] == u'/') {
      // Keeps the slash behind the folder: /app/img/a.gif leaves /img/a.gif, which an AJAX answer
      // gets as ../img/a.gif.
      const std::u16string_view rest = image.substr(folder.size() + 1);
      if (context.bAjaxAnswer) return ".." + SlashedUtf8(rest);
      return SlashedUtf8(JoinSiteAddress(folderUrl, rest));
    }
  }
  // The directory part, without its leading and trailing separators.
  size_t end = image.size();
  while (end > 0 && !IsSeparator(image[end - 1])) --end;
  // For /img/sub/a.gif the trims below leave img/sub; a bare file name has no separator and leaves
  // an empty directory.
  std::u16string_view directory = image.substr(0, std::min(end, kMaxImageDirectory));
  while (!directory.empty() && IsSeparator(directory.back())) directory.remove_suffix(1);
  while (!directory.empty() && IsSeparator(directory.front())) directory.remove_prefix(1);
  // An empty folder address would be a prefix of every directory, so it is excluded.
  if (StartsWithNoCase(directory, folderUrl) && !folderUrl.empty()) {
    // The folder itself or one below it: the image is an address of the site already
    // (with one slash in front, never two).
    return SlashedUtf8(JoinSiteAddress(u"", image));
  }
  return SlashedUtf8(JoinSiteAddress(folderUrl, image));
}

// ---- Pieces ----------------------------------------------------------------------------

CHtmlPieces::CHtmlPieces(size_t firstPiece) { m_sCurrent.reserve(std::max(firstPiece, kMinimumPiece)); }

// Closes the current piece and opens one at least as roomy. Size and capacity are read before the
// move, since a moved-from string promises neither.
void CHtmlPieces::NewPiece(size_t atLeast) {
  const size_t size = std::max({atLeast, kMinimumPiece, m_sCurrent.capacity()});
  m_nDone += m_sCurrent.size();
  m_tabDone.push_back(std::move(m_sCurrent));
  m_sCurrent = std::string();
  m_sCurrent.reserve(size);
}

// Starts a new piece rather than letting the string grow, so bytes already written are not copied
// again before Join.
void CHtmlPieces::Commit(std::string_view bytes) {
  if (m_sCurrent.capacity() - m_sCurrent.size() < bytes.size()) NewPiece(bytes.size());
  m_sCurrent.append(bytes.data(), bytes.size());
}

void CHtmlPieces::Flush() {
  Commit(std::string_view(m_aStage, m_nStaged));
  m_nStaged = 0;
}

// Reached from Add when the bytes do not fit the rest of the buffer. The buffer goes out first to
// keep the order; then fewer than 8192 bytes start the emptied buffer, and more go straight to the
// piece. With 8000 bytes staged, adding 300 flushes the 8000 and leaves the 300 staged.
void CHtmlPieces::AddLarge(std::string_view bytes) {
  Flush();
  if (bytes.size() < kStage) {
    std::memcpy(m_aStage, bytes.data(), bytes.size());
    m_nStaged = bytes.size();
  } else {
    Commit(bytes);
  }
}

void CHtmlPieces::AddNumber(int64_t n) {
  char text[24];
  char* end = text + sizeof text;
  char* at = end;
  const bool negative = n < 0;
  // Negates in unsigned arithmetic, so the lowest int64_t, which has no positive counterpart,
  // still gives its digits. The do loop below writes one digit for zero.
  uint64_t u = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  do {
    *--at = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (negative) *--at = '-';
  Add(std::string_view(at, static_cast<size_t>(end - at)));
}

void CHtmlPieces::AddHex(uint64_t n) {
  char text[20];
  char* end = text + sizeof text;
  char* at = end;
  do {
    *--at = "0123456789abcdef"[n & 15];
    n >>= 4;
  } while (n);
  Add(std::string_view(at, static_cast<size_t>(end - at)));
}

// Copies unescaped stretches whole: run marks the first byte not yet written. For a<b as HTML
// text, the escape at index 1 writes a, then &lt;, and sets run to 2, which leaves b for the final
// Add.
void CHtmlPieces::AddEscaped(std::string_view utf8, EMode mode) {
  const int m = static_cast<int>(mode);
  size_t run = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const char* escape = nullptr;
    size_t skip = 1;
    if (c < 0x80) {
      if (kEscapes.abSafe[m][c]) continue;
      escape = EscapeOf(c, m);
    } else if (m >= 2 && c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(utf8[i + 2]) == 0xA8 || static_cast<unsigned char>(utf8[i + 2]) == 0xA9)) {
      // The line terminators U+2028 and U+2029 end no string.
      escape = static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      // The separator takes three UTF-8 bytes, so the loop has to step over the other two.
      skip = 3;
    } else {
      continue;
    }
    if (!escape) continue;
    Add(utf8.substr(run, i - run));
    Add(escape);
    i += skip - 1;
    run = i + 1;
  }
  Add(utf8.substr(run));
}

void CHtmlPieces::AddEscaped(std::u16string_view text, EMode mode) {
  // Straight into the buffer, escaped and in UTF-8 on the way; a character takes at
  // most 7 bytes.
  constexpr size_t kWidest = 8;
  const int m = static_cast<int>(mode);
  char* out = m_aStage + m_nStaged;
  for (size_t i = 0; i < text.size(); ++i) {
    // Checked before each character, so at least 8 bytes are free and the writes below need no
    // check of their own. out runs ahead of m_nStaged, which has to be stored before Flush reads
    // it.
    if (static_cast<size_t>(out - m_aStage) > kStage - kWidest) {
      m_nStaged = static_cast<size_t>(out - m_aStage);
      Flush();
      out = m_aStage;
    }
    uint32_t c = text[i];
    if (c < 0x80) {
      if (kEscapes.abSafe[m][c]) {
        *out++ = static_cast<char>(c);
      } else if (const char* escape = EscapeOf(static_cast<unsigned char>(c), m)) {
        const size_t n = std::strlen(escape);
        std::memcpy(out, escape, n);
        out += n;
      } else {
        *out++ = static_cast<char>(c);
      }
      continue;
    }
    if (m >= 2 && (c == 0x2028 || c == 0x2029)) {
      std::memcpy(out, c == 0x2028 ? "\\u2028" : "\\u2029", 6);
      out += 6;
      continue;
    }
    // Joins a surrogate pair and steps over its second half: D83D DE00 gives 10000 + F400 + 200 =
    // 1F600 in hexadecimal. A half without its partner falls to the next branch and becomes
    // U+FFFD, as UTF-8 has no form for it.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // Without this store the characters written since the last flush would be lost.
  m_nStaged = static_cast<size_t>(out - m_aStage);
}

void CHtmlPieces::AddHtmlText(std::u16string_view text) { AddEscaped(text, EMode::kText); }
void CHtmlPieces::AddAttribute(std::u16string_view text) { AddEscaped(text, EMode::kAttribute); }
void CHtmlPieces::AddAttribute(std::string_view utf8) { AddEscaped(utf8, EMode::kAttribute); }
void CHtmlPieces::AddJsInAttribute(std::string_view utf8) { AddEscaped(utf8, EMode::kJsInAttribute); }
void CHtmlPieces::AddJsInAttribute(std::u16string_view text) { AddEscaped(text, EMode::kJsInAttribute); }
void CHtmlPieces::AddJs(std::string_view utf8) { AddEscaped(utf8, EMode::kJs); }

std::string CHtmlPieces::Join() {
  // Flush may itself open another piece, so the test for finished pieces has to come after it.
  Flush();
  if (m_tabDone.empty()) return std::move(m_sCurrent);
  std::string out;
  out.reserve(Size());
  for (const std::string& piece : m_tabDone) out += piece;
  out += m_sCurrent;
  m_tabDone.clear();
  m_sCurrent.clear();
  m_nDone = 0;
  return out;
}

// ---- Nodes -----------------------------------------------------------------------------

namespace {

// Writes nodes recursively, one call per level. The two path strings work as stacks: WriteNode
// appends its own part, its children build on that, and the old lengths are restored at the end.
// The context and the outputs are held by reference and must outlive the writer.
class CNodeWriter {
 public:
  CNodeWriter(CTreeRenderContext& context, CHtmlPieces& out, std::string& expanded, std::string& script)
      : m_context(context), m_out(out), m_expanded(expanded), m_script(script) {
    // What every node writes the same, escaped once for the rendering.
    m_sSpacer = Escaped(context.sSpacer, &CHtmlPieces::AddAttribute);
    m_sPlus = Escaped(context.sPlusImage, &CHtmlPieces::AddAttribute);
    m_sMinus = Escaped(context.sMinusImage, &CHtmlPieces::AddAttribute);
    m_sClickHref = Escaped(context.sClickHref, &CHtmlPieces::AddAttribute);
    // With a server click process the click address stays in the page's own frame; the context's
    // target then serves the form the template's function submits, and the nodes with links of
    // their own.
    m_sClickTarget =
        Escaped(context.bServerClick ? std::string_view("_self") : std::string_view(context.sTarget), &CHtmlPieces::AddAttribute);
    m_sTarget = Escaped(context.sTarget, &CHtmlPieces::AddAttribute);
    m_sStyleClass = Escaped(context.sStyleClass, &CHtmlPieces::AddAttribute);
  }

  void WriteChildren(CTreeViewNode& parent, int32_t level) {
    for (CTreeViewNode* child : parent.Children()) WriteNode(*child, level);
  }

 private:
  // Seven times the length covers the longest escape of a single byte, so the result fits one
  // piece and Join moves it out.
  static std::string Escaped(std::string_view text, void (CHtmlPieces::*add)(std::string_view)) {
    CHtmlPieces out(text.size() * 7);
    (out.*add)(text);
    return out.Join();
  }

  // Stops the rendering once what it wrote, with `coming` bytes more, passes its bound.
  void CheckRoom(size_t coming) const {
    const size_t written = m_out.Size() + m_expanded.size() + m_script.size();
    const size_t limit = m_context.nHtmlLimit;
    // Subtracts only once written is known to be within the limit, so the unsigned difference
    // cannot wrap.
    if (written > limit || coming > limit - written) ThrowModuleError(errors::kErrOutOfMemory, int64_t(limit));
  }

  // An image's address, resolved into its cache slot, with its escaped forms (as an
  // attribute, and as a script's string inside an attribute) made along.
  struct CResolved {
    // These refer to the slot's strings, so a result holds only until the same slot is resolved
    // for another image.
    const std::string& sUrl;
    const std::string& sAttribute;
    const std::string& sJs;
  };
  // Slot 0 takes collapsed images and slot 1 expanded ones, so the two results of one node do not
  // overwrite each other. A run of nodes with the same image is resolved and escaped once.
  CResolved Resolve(int slot, const std::u16string& image, const std::string& defaultUrl) {
    // The context's cache may already be filled when the writer starts, but the escaped forms
    // belong to the writer; m_bEscaped makes the first use of each slot fill both.
    if (!m_context.bCached[slot] || m_context.sCachedImage[slot] != image || !m_bEscaped[slot]) {
      m_context.sCachedUrl[slot] = ResolveTreeImage(m_context, image, defaultUrl);
      m_context.sCachedImage[slot] = image;
      m_context.bCached[slot] = true;
      m_sUrlAttribute[slot] = Escaped(m_context.sCachedUrl[slot], &CHtmlPieces::AddAttribute);
      m_sUrlJs[slot] = Escaped(m_context.sCachedUrl[slot], &CHtmlPieces::AddJsInAttribute);
      m_bEscaped[slot] = true;
    }
    return {m_context.sCachedUrl[slot], m_sUrlAttribute[slot], m_sUrlJs[slot]};
  }

  // Children reuse the image slots and m_encoded, so whatever needs the resolved addresses or p
  // has to be written before WriteChildren runs.
  void WriteNode(CTreeViewNode& node, int32_t level) {
    CHtmlPieces& o = m_out;
    const CTreeRenderContext& c = m_context;
    const CResolved collapsedUrl = Resolve(0, node.m_sCollapsedImage, c.sDefaultCollapsed);
    const CResolved expandedUrl = Resolve(1, node.m_sExpandedImage, c.sDefaultExpanded);
    const bool hasChildren = node.HasChildren();
    // This changes the node itself: a leaf is stored as collapsed, so it shows its collapsed image
    // and stays out of the expanded lists.
    if (!hasChildren) node.SetExpanded(false);
    const bool expanded = node.IsExpanded();
    const CResolved& currentUrl = expanded ? expandedUrl : collapsedUrl;

    // The level's plain and hidden forms on the path stacks.
    const size_t plainMark = m_plain.size();
    const size_t hiddenMark = m_hidden.size();
    // Level 1 has no separator before it, so B below A gives the path A, a tab, B.
    if (level > 1) {
      m_plain += '\t';
      m_hidden += '\t';
    }
    const size_t textStart = m_plain.size();
    platform::AppendUtf16ToUtf8(node.Text(), m_plain);
    // Copies just this level's converted text, as the levels above are already in m_hidden.
    m_hidden.append(m_plain, textStart, std::string::npos);
    if (!node.m_sHidden.empty()) {
      // The mark stands on both sides of the value: text B with hidden value 7 becomes B, ESC I,
      // 7, ESC I.
      m_hidden += "\x1bI";
      platform::AppendUtf16ToUtf8(node.m_sHidden, m_hidden);
      m_hidden += "\x1bI";
    }
    m_encoded.resize(Base64EncodedLength(m_hidden.size()));
    // The first resize gives the encoder room to write; this one cuts the string to the length it
    // reports.
    m_encoded.resize(Base64EncodeTo(m_hidden.data(), m_hidden.size(), m_encoded.data()));
    const std::string_view p = m_encoded;
    // Any state but 0 puts the handlers and the link under data- names, which a browser keeps but
    // does not act on.
    const std::string_view prefix = c.nState != 0 ? "data-" : "";
    // Every node writes its path in both forms: checked before, and the whole node after,
    // so that a rendering passes its bound by one node's table at most.
    CheckRoom(p.size() + m_plain.size());

    const bool withDoubleClick = hasChildren && !(c.bServerClick && node.m_sLink.empty());
    // Both lists take the same paths, parents before their children, and an expanded node below a
    // collapsed one is listed too. Only the separator differs: the template's script splits its
    // list at commas and joins the posted one with %26%26.
    if (hasChildren && expanded) {
      if (!m_expanded.empty()) m_expanded += "%26%26";
      m_expanded += p;
      if (!m_script.empty()) m_script += ',';
      m_script += p;
    }
    const std::string_view toggleImage = !hasChildren ? m_sSpacer : expanded ? m_sMinus : m_sPlus;
    // Compares the unescaped addresses. An empty image resolves to the spacer, so unless the cell
    // is reserved it gets width 0 and no src.
    const bool showImage = c.bReserveImageCell || currentUrl.sUrl != c.sSpacer;
    const std::string_view width = showImage ? "16" : "0";

    o.Add("<table style=\"width:100%;height:16px\"><tr><td style=\"width:");
    o.AddNumber(int64_t(level) * 10);
    o.Add("px\"><img alt=\"\" style=\"width:");
    o.AddNumber(int64_t(level) * 10);
    o.Add("px;height:10px\" src=\"");
    o.Add(m_sSpacer);
    o.Add("\"></td>\n<td style=\"width:16px\"");
    o.Add(c.sAlignment);
    o.Add("><img alt=\"\" id=\"PLS_T");
    o.AddHex(node.Id());
    o.Add("\" width=\"9\" height=\"10\" src=\"");
    o.Add(toggleImage);
    o.Add("\"");
    if (hasChildren) {
      o.Add(" ");
      o.Add(prefix);
      // ChgState_ adds or removes this path in the script's list, then NdExp shows or hides the
      // division named T and the id. The path must be the same string as in m_script, since the
      // script compares them as text.
      o.Add("onclick=\"ChgState_");
      o.Add(c.sAlias);
      o.Add("('");
      o.Add(p);
      o.Add("');NdExp('T");
      o.AddHex(node.Id());
      o.Add("','");
      // NdExp takes the image to show on opening first, then the one to show on closing.
      o.Add(expandedUrl.sJs);
      o.Add("','");
      o.Add(collapsedUrl.sJs);
      o.Add("');\"");
    }
    o.Add(">&nbsp;</td>\n<td style=\"width:");
    o.Add(width);
    o.Add("px\"");
    o.Add(c.sAlignment);
    o.Add("><img alt=\"\" width=\"");
    o.Add(width);
    o.Add("\" height=\"16\" id=\"IMG_T");
    o.AddHex(node.Id());
    o.Add("\"");
    if (showImage) {
      o.Add(" src=\"");
      o.Add(currentUrl.sAttribute);
      o.Add("\"");
    }
    o.Add("></td>\n<td>&nbsp;<a class=\"s-");
    o.Add(m_sStyleClass);
    if (c.nState == 4) o.Add(" klgrise");
    o.Add("\" style=\"");
    char colour[24];
    const uint32_t back = node.GetColour(1);
    // A value above 0xFFFFFF leaves the property out, as does one for which the formatter returns
    // false.
    if (back <= 0xFFFFFF && FormatCssColour(back, colour, 0xFF)) {
      o.Add("background-color:");
      o.Add(colour);
      o.Add(";");
    }
    const uint32_t text = node.GetColour(0);
    if (text <= 0xFFFFFF && FormatCssColour(text, colour, 0xFF)) {
      o.Add("color:");
      o.Add(colour);
      o.Add(";");
    }
    o.Add("\" ");
    o.Add(prefix);
    o.Add("href=\"");
    // A node's own link replaces the click address, so clicking it follows the link instead of the
    // control's click script.
    if (node.m_sLink.empty()) {
      o.Add(m_sClickHref);
      o.Add("\" target=\"");
      o.Add(m_sClickTarget);
    } else {
      o.AddAttribute(std::u16string_view(node.m_sLink));
      o.Add("\" target=\"");
      o.Add(m_sTarget);
    }
    o.Add("\" ");
    o.Add(prefix);
    // A browser runs onclick before it follows href, so both hidden inputs already name this node
    // when a click script submits the form.
    o.Add("onclick=\"_PAGE_.");
    o.Add(c.sAlias);
    o.Add("_AS.value='");
    o.Add(p);
    o.Add("';_PAGE_.");
    o.Add(c.sAlias);
    o.Add("_ASN.value='");
    // Node texts may hold quotes, so the plain path is escaped; the encoded one above is base64,
    // which has no character that needs it.
    o.AddJsInAttribute(std::string_view(m_plain));
    o.Add("';\"");
    if (withDoubleClick) {
      o.Add(" ");
      o.Add(prefix);
      // Calls the toggle image's own handler, so a double click and a click on the image change
      // the same list and division.
      o.Add("ondblclick=\"Obj('PLS_T");
      o.AddHex(node.Id());
      o.Add("').onclick()\"");
    }
    o.Add(" title=\"");
    o.AddAttribute(std::u16string_view(node.m_sTooltip));
    o.Add("\">");
    o.AddHtmlText(node.Text());
    o.Add("</a></td></tr></table>\n");
    CheckRoom(0);
    if (hasChildren) {
      o.Add("<div id=\"T");
      o.AddHex(node.Id());
      // The display value has to be inline, as NdExp reads style.display to learn the present
      // state. The children of a collapsed node are written too, only hidden, so the script can
      // open it by itself.
      o.Add(expanded ? "\" style=\"display:block;\">" : "\" style=\"display:none;\">");
      WriteChildren(node, level + 1);
      o.Add("</div>\n");
    }
    // Drops this level from both paths, so the next sibling starts from the parent's path again.
    m_plain.resize(plainMark);
    m_hidden.resize(hiddenMark);
  }

  CTreeRenderContext& m_context;
  CHtmlPieces& m_out;
  std::string& m_expanded;
  std::string& m_script;
  std::string m_plain;    // the path without hidden values, UTF-8
  std::string m_hidden;   // the path with hidden values, UTF-8
  std::string m_encoded;  // its base64 form
  std::string m_sSpacer, m_sPlus, m_sMinus, m_sClickHref, m_sClickTarget, m_sTarget, m_sStyleClass;
  std::string m_sUrlAttribute[2], m_sUrlJs[2];
  bool m_bEscaped[2] = {false, false};
};

}  // namespace

void WriteTreeNodesHtml(CTreeNodes& nodes, CTreeRenderContext& context, std::string& html, std::string& expanded,
                        std::string& script, size_t sizeHint, size_t* pieces) {
  expanded.clear();
  script.clear();
  // Without a hint, 50 nodes reserve 51200 bytes.
  CHtmlPieces out(sizeHint ? sizeHint : size_t(nodes.Count()) * 1024);
  CNodeWriter writer(context, out, expanded, script);
  // The root itself is not written; its children are level 1, which gives them an indent of 10
  // pixels.
  writer.WriteChildren(nodes.Root(), 1);
  if (pieces) *pieces = out.PieceCount();
  // html is assigned only here, so an error thrown while the nodes are written leaves it as it
  // was.
  html = out.Join();
  if (script.empty()) script = "''";
}

// ---- The whole control -----------------------------------------------------------------

namespace {

// The template, its placeholders written as "%n!s!".
constexpr std::string_view kTreeTemplate =
    "<input type=\"hidden\" name=\"%1!s!_AS\" id=\"%1!s!_AS\" value=\"%2!s!\" /><input type=\"hidden\" "
    "name=\"%1!s!_ASN\" id=\"%1!s!_ASN\" value=\"%6!s!\" /><input type=\"hidden\" name=\"%1!s!\" id=\"%1!s!\" "
    "value=\"%8!s!\" /><input type=\"hidden\" name=\"NEX_%1!s!\" id=\"NEX_%1!s!\" value=\"%9!s!\" /><script "
    "type=\"text/javascript\">\n"
    "var oItems_%1!s!=(String(document.getElementById('NEX_%1!s!').value)).split(',');\n"
    "function NdExp(Nd, ImDe, ImEn){\n"
    "var b = (document.getElementById(Nd).style.display==\"block\");\n"
    "document.getElementById(Nd).style.display = b ? \"none\" : \"block\";\n"
    "document.getElementById(\"IMG_\"+Nd).src = b ? ImEn : ImDe;\n"
    "document.getElementById(\"PLS_\"+Nd).src = b ? '%3!s!' : '%4!s!';\n"
    "}\n"
    "function _TVCSMB_%1!s!()\n"
    "{\n"
    "%7!s!();\n"
    "_PAGE_.target='%5!s!';\n"
    "_PAGE_.QZ_ACTION_.value='TVCLIC_SUBMIT';\n"
    "_PAGE_.QZ_BUTTON_CLICK_.value='%1!s!';\n"
    "_PAGE_.submit();\n"
    "}\n"
    "function ChgState_%1!s!(oItem){\n"
    "var bSplice = false;for (var nItem in oItems_%1!s!){\n"
    "if (oItems_%1!s![nItem] == oItem){\n"
    "oItems_%1!s!.splice(nItem, 1);\n"
    "bSplice = true;\n"
    "break;\n"
    "}\n"
    "}\n"
    "if (!bSplice){\n"
    "oItems_%1!s!.unshift(oItem);\n"
    "}\n"
    "document.getElementById('%1!s!').value = oItems_%1!s!.join('%26%26');\n"
    "}\n"
    "</script><div id=\"%1!s!_\"%10!s!>";

}  // namespace

// rest only moves along the template, so a node text that happens to hold %1!s! comes out as it is
// and is not replaced.
std::string BuildTreeHtml(const CTreeRenderContext& context, std::string_view selectedPath,
                          std::string_view selectedPlainPath, std::string_view nodesHtml, std::string_view expanded,
                          std::string_view script) {
  CHtmlPieces out(kTreeTemplate.size() + nodesHtml.size() + 1024);
  std::string_view rest = kTreeTemplate;
  while (!rest.empty()) {
    // A placeholder is "%", a number and "!s!"; any other "%" is a character.
    const size_t at = rest.find('%');
    if (at == std::string_view::npos) {
      out.Add(rest);
      break;
    }
    size_t digits = at + 1;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    // The script's own %26%26 takes this path: behind the first 26 stands %26 and not !s!, so the
    // text up to the percent sign is written and the search goes on after it.
    if (digits == at + 1 || rest.substr(digits, 3) != "!s!") {
      out.Add(rest.substr(0, at + 1));
      rest = rest.substr(at + 1);
      continue;
    }
    out.Add(rest.substr(0, at));
    // The whole run of digits is compared, so 10 is not mistaken for 1. A number without a branch
    // below writes nothing.
    const std::string_view number = rest.substr(at + 1, digits - at - 1);
    rest = rest.substr(digits + 3);
    // Each value is written once, escaped for its place, and never read again.
    if (number == "1") {
      out.Add(context.sAlias);
    } else if (number == "2") {
      out.AddAttribute(selectedPath);
    } else if (number == "3") {
      out.AddJs(context.sPlusImage);
    } else if (number == "4") {
      out.AddJs(context.sMinusImage);
    } else if (number == "5") {
      out.AddJs(context.sTarget);
    } else if (number == "6") {
      out.AddAttribute(selectedPlainPath);
    } else if (number == "7") {
      // Stands in the script as code, not as a string: the template puts the call's parentheses
      // behind it.
      out.Add(context.sBrowserClickCode);
    } else if (number == "8") {
      out.AddAttribute(expanded);
    } else if (number == "9") {
      // The script reads this list from a hidden input's value, so it needs the attribute form and
      // not the script form.
      out.AddAttribute(script);
    } else if (number == "10") {
      if (!context.sCssClass.empty()) {
        out.Add(" class=\"");
        out.AddAttribute(context.sCssClass);
        out.Add("\"");
      }
    }
  }
  // The nodes were escaped when they were written, so escaping them again would show their tags as
  // text. The template ends with its division open, and the tag after them closes it.
  out.Add(nodesHtml);
  out.Add("</div>");
  return out.Join();
}

}  // namespace qz
