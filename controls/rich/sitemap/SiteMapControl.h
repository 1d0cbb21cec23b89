#pragma once
// The site map controls: CSiteMapControl (SM) writes the project's site map, or
// configured branches of it, as nested tables level by level; CSiteMapPathControl (SMP)
// writes the breadcrumb from the top of the site map down to the node of its page,
// its items joined by a text or image separator, the last one as text or as a link.
//
// Both read the site map through CSiteMapDocument and write their links with one link
// writer: a link goes straight to the page its node names, or posts the page back with
// the action "CLICSMP", the control's alias and the link's number.
//
// Every outside text is escaped where it lands: titles and separators as HTML text,
// descriptions, classes, addresses and the separator image's path as attribute values.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/rich/sitemap/SiteMapDocument.h"

namespace qz {

class COwnedString;

inline constexpr int32_t kSiteMapVersion = 12203;
inline constexpr int32_t kSiteMapOldestVersion = 12200;
inline constexpr int32_t kSiteMapNewestVersion = 12299;
inline constexpr int32_t kSiteMapPathVersion = 4202;
inline constexpr int32_t kSiteMapPathOldestVersion = 4201;
inline constexpr int32_t kSiteMapPathNewestVersion = 4299;

// The class texts of a site map path.
inline constexpr int32_t kPathClassLinks = 0;
inline constexpr int32_t kPathClassSeparator = 1;
inline constexpr int32_t kPathClassLast = 2;
inline constexpr int32_t kPathClassCount = 3;

// What the two controls share: the site map in use and the link writer.
class CSiteMapControlBase : public CControl {
 public:
  explicit CSiteMapControlBase(CElement* owner);
  ~CSiteMapControlBase() override;

  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;
  CControlEventHelperBase* CreateDefaultEventHelper() override;

  // Whether a link to a page of the site map goes straight to it.
  virtual bool IsDirectLink() = 0;
  // Builds the fragment for the present state; false when there is no site map.
  virtual bool BuildHtml() = 0;
  // Takes the click on the post-back link of that number (as the fragment last built
  // numbers them, from 0 up to the link count): false, nothing changed, when the
  // control writes no such link.
  virtual bool TakeLinkClick(int32_t number) = 0;
  virtual int32_t GetLinkCount() = 0;
  const std::string& GetHtml() const { return m_sHtml; }
  CSiteMapDocument* GetDocument() const { return m_oDocument.Get(); }
  int32_t GetLanguage() const { return m_nLanguage; }

  // Answers an `<a>` link to the node (the target its link text names, else its name)
  // with the link's number and class; a post-back link is relative to the current page when
  // the page's address cannot be built.
  void WriteLink(std::string& out, const CSiteMapItem* item, const CNamedNode& node, int32_t number,
                 const std::string& linkClass);
  // A text as the site map writes it in HTML: UTF-8 with the markup characters as
  // entities when the control has a code page, else every character of its code page
  // 1252 form as its entity.
  std::string EscapeForHtml(const char16_t* text);
  // Whether the item designates the control's page (its name, ignoring case) or a node
  // of the site map in use that has children.
  bool IsPageOrBranch(const CSiteMapItem& item);

 protected:
  // The site map of the page's project, kept while it is the one the host's cache
  // holds; thrown as the host's error when the host cannot deliver it. False (nothing
  // kept) without a host or a site map service.
  bool FetchDocument();
  // The texts of the language loaded (under the document's lock).
  CNamedNodeTree* Tree();

  // The address of the control's page and its parameter text; false when they cannot
  // be built (the engine side answers them).
  virtual bool GetPageUrl(std::string& /*address*/, std::string& /*parameters*/) { return false; }
  // The page a target names, as the page-engine manager resolves it: 1 when the link
  // must post back, else the address (with the parameters in it) of a direct link.
  virtual int32_t ResolveTarget(const char16_t* /*target*/, const CNamedNode& /*node*/, std::string& /*address*/) {
    return 1;
  }
  // A parameter of the current request (the page lookup's conditions); false when absent.
  bool GetRequestParameter(const char16_t* name, COwnedString& value);

  // The node of the control's page: the one of the page's name whose conditions the
  // request meets best; null when none.
  CNamedNode* FindPageNode(CNamedNodeTree& tree);

  std::string m_sHtml;
  CSiteMapDocumentRef m_oDocument;
  int32_t m_nLanguage = 0;
};

// A level of the site map: its columns, class and indentation in pixels.
struct CSiteMapLevel {
  int32_t nColumns = 1;
  std::string sClass;
  int32_t nIndent = 20;
};

#define QZ_SITE_MAP_PROPERTIES(X) \
  X(3, Caption, GetSet, 0)        \
  X(16, PendingValue, GetSet, 0)  \
  X(20, Binding, GetSet, 0)       \
  X(21, DisplayedValue, GetSet, 0) \
  X(96, HtmlCaption, GetSet, 0)

class CSiteMapControl : public CSiteMapControlBase {
 public:
  explicit CSiteMapControl(CElement* owner);
  ~CSiteMapControl() override;

  int32_t GetTypeCode() const override { return kTypeSiteMap; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  void PrepareOutput(int32_t argument) override;
  bool IsDirectLink() override { return true; }
  bool BuildHtml() override;
  // A link the fragment last built writes (numbered depth first).
  bool TakeLinkClick(int32_t number) override { return number >= 0 && number < m_nLinks; }
  int32_t GetLinkCount() override { return m_nLinks; }

  QZ_KIND_ACCESSORS(QZ_SITE_MAP_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // --- Levels and configured items (the facade's operations) ---
  int32_t GetLevelCount() const { return int32_t(m_levels.size()); }
  // Growing adds default levels, shrinking drops the last ones; below 0 does nothing.
  void SetLevelCount(int32_t count);
  // Level n (from 0), null outside the levels.
  CSiteMapLevel* Level(int32_t n);
  int32_t GetItemCount() const { return int32_t(m_items.size()); }
  CSiteMapItem* Item(int32_t n) const;
  // Inserts an item for the node at the index (-1 or past the end: at the end).
  void InsertItem(const CNamedNode& node, int32_t language, int32_t index);
  void RemoveItem(int32_t n);
  void RemoveItemOf(const CNamedNode& node);
  void RemoveAllItems() { m_items.clear(); }
  // The index of the item that designates the node, -1 when none.
  int32_t FindItem(const CNamedNode& node) const;
  // A new item for the node reached by walking the indexes level by level through
  // what the control shows (its display list, then children), with IsPageOrBranch;
  // null when an index leads nowhere.
  std::unique_ptr<CSiteMapItem> NewItemAt(const std::vector<int32_t>& path, bool& flag);
  // The nodes written at the top level (rebuilt by the output preparation).
  const std::vector<CNamedNode*>& GetDisplayList() const { return m_display; }
  // The display list rebuilt from the site map in use (under its lock).
  void RebuildDisplayList();

 private:
  void WriteLevel(std::string& out, const std::vector<CNamedNode*>& nodes, int32_t level, int32_t& number);
  void WriteNode(std::string& out, CNamedNode& node, int32_t level, int32_t& number);
  void LoadLevel(CSerialStream& stream);
  // The level written last: the last configured one, within the depth written.
  int32_t LastLevel() const;
  std::string TableOpening() const;

  std::vector<std::unique_ptr<CSiteMapItem>> m_items;
  std::vector<CSiteMapLevel> m_levels;
  std::vector<CNamedNode*> m_display;
  std::string m_sSpacerUrl;
  bool m_bTableStyle = false;
  int32_t m_nLinks = 0;  // the links the fragment last built numbers
};

#define QZ_SITE_MAP_PATH_PROPERTIES(X) \
  X(1, Value, Get, 0)                  \
  X(3, Caption, GetSet, 0)             \
  X(14, Occurrence, Get, 0)            \
  X(15, Empty, Get, 0)                 \
  X(16, PendingValue, GetSet, 0)       \
  X(20, Binding, GetSet, 0)            \
  X(21, DisplayedValue, GetSet, 0)     \
  X(96, HtmlCaption, GetSet, 0)

class CSiteMapPathControl : public CSiteMapControlBase, public ISiteMapPath {
 public:
  explicit CSiteMapPathControl(CElement* owner);
  ~CSiteMapPathControl() override;

  int32_t GetTypeCode() const override { return kTypeSiteMapPath; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  // Item n (from 1) as an element; 310038 outside 1..count.
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override;
  void PrepareOutput(int32_t argument) override;
  bool IsDirectLink() override { return m_bServerClick; }
  bool BuildHtml() override;
  // Selects the item (see SelectItem).
  bool TakeLinkClick(int32_t number) override;
  int32_t GetLinkCount() override { return GetItemCount(); }

  QZ_KIND_ACCESSORS(QZ_SITE_MAP_PATH_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // --- The entries (the items' elements and the language functions) ---
  int32_t GetItemCount() override { return int32_t(m_items.size()); }
  const char16_t* GetItemText(int32_t item, int32_t property) override;
  void SetItemText(int32_t item, int32_t property, const char16_t* text) override;
  CSiteMapItem* Item(int32_t n) const;
  // A new entry with its caption, link and tooltip at the 0-based position (0 to
  // count); false, nothing changed, outside that range.
  bool InsertEntry(int32_t position, std::u16string_view caption, std::u16string_view link,
                   std::u16string_view tooltip);
  // The three texts of the entry at the 0-based position; false outside the entries.
  bool ModifyEntry(int32_t position, std::u16string_view caption, std::u16string_view link,
                   std::u16string_view tooltip);
  // Removes the entry at the 0-based position; false outside the entries.
  bool RemoveEntry(int32_t position);
  void RemoveAllEntries() { m_items.clear(); }

  // --- Settings (the facade's operations) ---
  const std::u16string& GetSeparator() const { return m_sSeparator; }
  void SetSeparator(std::u16string_view text) { m_sSeparator.assign(text); }
  bool IsSeparatorImage() const { return m_bSeparatorImage; }
  void SetSeparatorImage(bool on) { m_bSeparatorImage = on; }
  bool IsLastLink() const { return m_bLastIsLink; }
  void SetLastLink(bool on) { m_bLastIsLink = on; }
  // Class texts 0 to 2; other numbers do nothing (an empty text).
  const std::string& GetClassText(int32_t n) const;
  void SetClassText(int32_t n, std::string_view text);
  int32_t GetClickedItem() const { return m_nClicked; }
  void SetClickedItem(int32_t clicked) { m_nClicked = clicked; }
  // Selects item n (from 0): the clicked number becomes n + 1; a new item for its
  // node, with IsPageOrBranch; null outside the items.
  std::unique_ptr<CSiteMapItem> SelectItem(int32_t n, bool& flag);

 private:
  std::u16string m_sSeparator = u" > ";
  bool m_bSeparatorImage = false;
  bool m_bLastIsLink = false;
  std::vector<std::unique_ptr<CSiteMapItem>> m_items;
  int32_t m_nClicked = 0;
  bool m_bServerClick = false;
  std::array<std::string, kPathClassCount> m_tabClasses;
};

// The page's side of a site map's post-back link, whose address carries the action
// "CLICSMP;" + alias + ";" + link number: the site map of that alias on the page takes
// the click on that link, then its click event runs through its browser helper (which
// takes it only from a control in state 0: 310165 otherwise). Answers 1 when the click
// was taken; 0 when the helper refused it (error set), when the link number is not
// exactly one of the links the control writes (error 310015), or when the text is no
// such action or names no site map of the page (nothing changed).
int32_t ApplySiteMapClick(CElement& page, std::string_view action, CXError* error);

// Identifier-safe names joined by single spaces (a class attribute made of names).
std::string JoinAsIdentifiers(const std::vector<std::u16string>& names);

}  // namespace qz
