#pragma once
// CTreeControl: the tree view (TREE), a static text whose content is a tree of text
// nodes (TreeNodes.h) that the page's code builds through the tree-view functions.
// The browser shows it as nested tables (TreeHtml.h) and posts back the expanded
// nodes as the control's value; a click on a node posts the node's path.
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/basic/static/StaticControl.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/rich/treeview/TreeHtml.h"
#include "controls/rich/treeview/TreeNodes.h"

namespace qz {

inline constexpr int32_t kTreeVersion = 3;
inline constexpr int32_t kTreeOldestVersion = 0;
inline constexpr int32_t kTreeNewestVersion = 99;

// Bits of the option word.
inline constexpr uint32_t kTreeKeepExpansion = 0x1;
inline constexpr uint32_t kTreeReserveImageCell = 0x2;

#define QZ_TREE_PROPERTIES(X)     \
  X(1, Value, GetSet, 15)         \
  X(14, Occurrence, Get, 15)      \
  X(16, PendingValue, Get, 0)     \
  X(20, Binding, GetSet, 0)       \
  X(21, DisplayedValue, Get, 15)  \
  X(53, HorizontalAlignment, Base, 15) \
  X(54, VerticalAlignment, Base, 15)

class CTreeControl : public CStaticControl, public ITreeNodes {
 public:
  explicit CTreeControl(CElement* owner);
  ~CTreeControl() override;

  int32_t GetTypeCode() const override { return kTypeTreeView; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  uint32_t GetMemoryFootprint(int32_t unused) override;
  // The link colours (text red, background white) after the static control's.
  int32_t AfterCreate() override;
  // A numeric key is a 1-based position among the visible nodes; any other key a
  // path. The facade of a node element; 310098 when no node is found.
  CElementFacade* GetItemByKey(const CValue& key, CXError* error) override;
  // A change of the whole control when the flags ask for one.
  int32_t ApplyPendingValue(int32_t flags) override;

  QZ_KIND_ACCESSORS(QZ_TREE_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  // This level's block alone (after the levels below). The older form (load option
  // bit 1) reads the flags by version: from 1 the keep-expansion word, from 2 the
  // reserve-image-cell word (set before), and below 3 a target in code page 1252.
  void LoadTreeLevel(CSerialStream& stream, const CSerialOptions& options);

  CTreeNodes& Nodes() { return m_oNodes; }
  const std::string& GetTarget() const { return m_sTarget; }
  void SetTarget(std::string target) { m_sTarget = std::move(target); }
  uint32_t GetOptions() const { return m_nOptions; }
  bool KeepsExpansion() const { return (m_nOptions & kTreeKeepExpansion) != 0; }
  bool ReservesImageCell() const { return (m_nOptions & kTreeReserveImageCell) != 0; }
  void SetOption(uint32_t bit, bool on) { m_nOptions = on ? (m_nOptions | bit) : (m_nOptions & ~bit); }

  // The posted expanded list (the value); only with the keep-expansion flag.
  void ApplyExpandedList(std::string_view list);
  // The nodes' HTML and both expanded lists for the current request.
  void WriteNodesHtml(std::string& html, std::string& expanded, std::string& script);
  // The whole control's HTML.
  std::string BuildHtml();
  // The selected path, with or without its hidden values (UTF-8).
  std::string GetSelectedPath(bool withHiddenValues) const;
  // Hands every node below the node of the path to a procedure of the language, depth
  // first, with (control name, parent's path and TAB, text, level, user value), until
  // the procedure answers false. Answers the nodes handed over (0 without node or
  // host).
  int32_t ExportSubtree(std::u16string_view path, void* procedure, const CValue& user, CXError* error,
                        bool withHiddenValues);
  // Whether a server click process runs for the control (and whether through AJAX).
  bool HasServerClick(bool& ajax);

  // The page records a change of the whole control.
  void MarkChanged();

  // The node elements' questions. A node element holds the node's identifier, so that
  // one kept after its node went finds nothing.
  static const void* HandleOf(const CTreeViewNode& node);
  CTreeViewNode* NodeOf(const void* handle);
  void GetNodeColour(const void* node, int32_t property, uint32_t& colour) override;
  void SetNodeColour(const void* node, int32_t property, uint32_t colour) override;
  const char16_t* GetNodeText(const void* node) override;
  const void* GetNodeParent(const void* node) override;
  const char16_t* GetNodeLink(const void* node) override;
  void SetNodeLink(const void* node, const char16_t* link) override;

 protected:
  // What the page says about the rendering; the engine's side answers for its page.
  virtual void FillRenderContext(CTreeRenderContext& context);
  // Page option 5 (clicks through AJAX).
  virtual bool HasAjaxClickOption() { return false; }

 private:
  CTreeNodes m_oNodes;
  std::string m_sTarget = "_self";
  uint32_t m_nOptions = kTreeKeepExpansion;
  size_t m_nLastHtmlSize = 0;
};

}  // namespace qz
