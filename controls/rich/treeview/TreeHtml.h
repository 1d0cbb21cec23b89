#pragma once
// The HTML and script a tree view writes: the nodes as nested tables, the lists of
// expanded nodes, and the whole control (hidden inputs, the small script and the
// nodes).
//
// Every value from outside the module is escaped by its context here: node texts as
// HTML text; tooltips, links, targets, image addresses and classes as attribute
// values; a path or an address inside a handler as a JavaScript string inside an
// attribute; the values in the script as JavaScript strings. Aliases are the
// module's own identifiers.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

class CTreeNodes;
class CTreeViewNode;

// The most bytes one rendering of a tree's nodes writes (its HTML and both expanded
// lists together). Every node writes its whole path, so without a bound a deep tree of
// long texts would write nodes x depth x text; past it the rendering stops with error
// 310027, as the answer's other writers stop at theirs, and nothing is handed out.
inline constexpr size_t kTreeHtmlLimit = size_t(64) * 1024 * 1024;

// What one rendering needs of the control and its page (texts in UTF-8 unless wide).
struct CTreeRenderContext {
  std::string sAlias;
  std::u16string sWebFolderName;
  std::u16string sWebFolderUrl;
  std::string sPlusImage;
  std::string sMinusImage;
  std::string sSpacer;
  std::string sDefaultCollapsed;
  std::string sDefaultExpanded;
  std::string sBrowserClickCode;  // the script call of the control's browser click code
  std::string sClickHref;
  std::string sTarget;
  std::string sStyleClass;
  std::string sAlignment;  // " class="aligncenter"" or " align="center""
  std::string sCssClass;   // the style set's class text (empty: none)
  bool bServerClick = false;
  bool bAjaxClick = false;
  bool bAjaxAnswer = false;
  bool bReserveImageCell = false;
  int32_t nState = 0;
  // Image addresses resolved last (one slot for collapsed, one for expanded images).
  std::u16string sCachedImage[2];
  std::string sCachedUrl[2];
  bool bCached[2] = {false, false};
  size_t nHtmlLimit = kTreeHtmlLimit;

  // The image addresses from the web folder's URL part.
  void SetImages();
  // The click address: the submitting script without AJAX for a server click
  // process, else the browser click code.
  void SetClickHref();
};

// An image of a node as the browser's address: "?ADEFAUT?" the default, empty the
// spacer, an image of the web folder under the folder's address, any other image
// placed under the web folder.
std::string ResolveTreeImage(const CTreeRenderContext& context, std::u16string_view image,
                             const std::string& defaultUrl);

// Output collected in pieces of reserved room and joined once: the first piece is
// sized by the caller's hint, so that a rendering of a known size is one allocation
// and its join takes the piece as it is. Small writes gather in a buffer of the
// object's own and reach the piece in blocks.
class CHtmlPieces {
 public:
  explicit CHtmlPieces(size_t firstPiece);
  // Inlined at every call, so that a literal's length and copy are known when compiled.
  [[gnu::always_inline]] void Add(std::string_view bytes) {
    if (bytes.size() <= kStage - m_nStaged) {
      std::memcpy(m_aStage + m_nStaged, bytes.data(), bytes.size());
      m_nStaged += bytes.size();
    } else {
      AddLarge(bytes);
    }
  }
  void AddNumber(int64_t n);
  void AddHex(uint64_t n);
  // HTML text: & < > " ' as entities.
  void AddHtmlText(std::u16string_view text);
  // An attribute value (double quotes): & < > " ' as entities.
  void AddAttribute(std::u16string_view text);
  void AddAttribute(std::string_view utf8);
  // A JavaScript string (either quote) inside an attribute value.
  void AddJsInAttribute(std::string_view utf8);
  void AddJsInAttribute(std::u16string_view text);
  // A JavaScript string (either quote) inside a script element.
  void AddJs(std::string_view utf8);
  size_t Size() const { return m_nDone + m_sCurrent.size() + m_nStaged; }
  size_t PieceCount() const { return m_tabDone.size() + 1; }
  // The whole text; the pieces are left empty.
  std::string Join();

 private:
  static constexpr size_t kStage = 8192;
  enum class EMode { kText, kAttribute, kJsInAttribute, kJs };
  void AddLarge(std::string_view bytes);
  // The buffer's bytes into the current piece.
  void Flush();
  void Commit(std::string_view bytes);
  void NewPiece(size_t atLeast);
  void AddEscaped(std::string_view utf8, EMode mode);
  void AddEscaped(std::u16string_view text, EMode mode);

  std::vector<std::string> m_tabDone;
  std::string m_sCurrent;
  size_t m_nDone = 0;
  size_t m_nStaged = 0;
  char m_aStage[kStage];
};

// The nodes below the root as HTML, with the expanded list ("%26%26" between paths)
// and the script's list ("," between paths; "''" when empty); error 310027 (thrown)
// when they would grow past the context's bound. `sizeHint` sizes the
// output's first piece (0: an estimate from the node count).
// `pieces`, when given, receives the number of pieces the output took (1: the first
// piece held it all and the join took it as it was).
void WriteTreeNodesHtml(CTreeNodes& nodes, CTreeRenderContext& context, std::string& html, std::string& expanded,
                        std::string& script, size_t sizeHint = 0, size_t* pieces = nullptr);

// The whole control: hidden inputs, script, and the nodes inside their division.
// Every placeholder of the template is replaced in one pass, each by its value
// escaped for where it stands.
std::string BuildTreeHtml(const CTreeRenderContext& context, std::string_view selectedPath,
                          std::string_view selectedPlainPath, std::string_view nodesHtml, std::string_view expanded,
                          std::string_view script);

}  // namespace qz
