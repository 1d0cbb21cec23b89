#pragma once
// The internal page (IPAGE, kind 31): shows another page of the project inside a page.
// It is a composite (its code runs in a context of its own); the controls of the page
// it hosts become its children, named in its own name index. The page it shows is a
// page file holding exactly one element of kind 32, the same class as its description
// variant, whose children and events the internal page takes over while keeping its
// own identity and placement.
//
// The class serves as an owned element too (a dashboard's widget pages): OpenPage,
// UnloadPage and CreatePageObject are its operations for them.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/framework/element/ElementMap.h"
#include "controls/framework/element/PageAliases.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "controls/rich/composite/CompositeControl.h"

namespace qz {

class IHostDataContext;

// Saved blocks.
inline constexpr int32_t kInternalPageVersion = 902;
inline constexpr int32_t kInternalPageOldestVersion = 900;
inline constexpr int32_t kInternalPageNewestVersion = 999;
// The internal page's flag word.
inline constexpr uint32_t kInternalPageDescription = 0x1;   // the description element (kind 32)
inline constexpr uint32_t kInternalPageOwnDataContext = 0x2;  // the hosted page copies the data context
// Events.
inline constexpr int32_t kEventInternalPageClose = 2;

// The properties CInternalPageControl implements: number, name, accessors, capability
// cell (controls/framework/registry/KindProperties.h).
#define QZ_INTERNAL_PAGE_PROPERTIES(X) X(106, MapMode, Get, 0)

class CInternalPageControl : public CCompositeControl, public IVisitedDataContext, private IAliasMap {
 public:
  explicit CInternalPageControl(CElement* owner) : CCompositeControl(owner) {}
  ~CInternalPageControl() override;

  // The description variant is the content kind of an internal page.
  int32_t GetTypeCode() const override {
    if (IsDescription()) return kTypeInternalPageContent;
    return kTypeInternalPage;
  }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  IHostDataContext* GetDataContext() override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;
  int32_t MatchesName(const char16_t* name, const char* alias) override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  // The control's background colour; a description element gives the value to its page
  // too, with no default colour of the page's (-3 reaches the page as it is).
  void SetProperty11(const CValue& value) override;
  // The cell's property 96 again.
  void SetProperty96(const CValue& value) override { CCellControl::SetProperty96(value); }
  void GetProperty96(CValue& result) override { CCellControl::GetProperty96(result); }
  QZ_KIND_ACCESSORS(QZ_INTERNAL_PAGE_PROPERTIES)
  void Refresh(int32_t first, int32_t second) override;
  void PrepareOutput(int32_t argument) override;
  void Detach(void* record) override;
  void CollectChildren(std::vector<CElement*>& out, int32_t mode) override;
  void RemoveAllChildren() override;
  // The composite's notice, then the name index lets go of what changed: everything
  // when no element is named or the control itself is the other element.
  void OnTreeChanged(CElement* changed, CElement* other) override;
  // The tree walk shows the independent data context of the hosted page (the host's
  // copy), after the children; none when the hosted page shares the enclosing one.
  IHostDataContext* GetVisitedDataContext() override;

  // --- Operations of the control variant (each answers false, or does nothing, on the
  // description variant) ---
  // Shows the named page with the parameters its declaration event receives (null:
  // none). False when the current page refuses to go, the name is empty (310197 in
  // the error object), no page is shown or its initialisation does not complete.
  bool OpenPage(const char16_t* name, const std::vector<CValue>* parameters, CXError* error);
  // Stops showing the hosted page: false when its closing event refuses (the page
  // stays).
  bool UnloadPage(CXError* error);
  // Makes the page object of the page name and takes over its content; false without
  // an enclosing page or when the page file does not hold one description element.
  // An error of the page's loading or of the adoption is in `error` and leaves the
  // control as it was.
  bool LoadHostedPage(CXError* error);
  // The page object of a name, loaded in the context given (own, else enclosing) for
  // the enclosing page; null for an empty name or when nothing loads.
  CElement* CreatePageObject(CElement* enclosingPage, const char16_t* name, IHostExecution* ownContext,
                             IHostExecution* enclosingContext, CXError* error);

  bool IsDescription() const { return (m_nPageFlags & kInternalPageDescription) != 0; }
  void SetDescription(bool on) { SetFlagBit(kInternalPageDescription, on); }
  bool HasOwnDataContext() const { return (m_nPageFlags & kInternalPageOwnDataContext) != 0; }
  void SetOwnDataContext(bool on) { SetFlagBit(kInternalPageOwnDataContext, on); }
  const std::u16string& GetPageName() const { return m_sPageName; }
  // Stores the name; unless this is the description variant or host flag 4 is set,
  // loads it at once (an error of that load is dropped).
  void SetPageName(const char16_t* name);
  CElement* GetHostedPage() const { return m_pHostedPage; }
  const std::u16string& GetOriginName() const { return m_sOriginName; }
  // An element inside, by its name in the internal page's own index (no reference).
  CElement* FindInside(const char16_t* name) const { return m_oNameIndex.Find(name); }

 protected:
  uint64_t GetContextParentId(IHostExecution& enclosing) override;
  // The groupware rights of the hosted page on the controls taken over from it.
  void OnContextAttached() override;

 private:
  void SetFlagBit(uint32_t bit, bool on) { m_nPageFlags = on ? (m_nPageFlags | bit) : (m_nPageFlags & ~bit); }
  // Takes over the description element's content, keeping the control's identity, and
  // registers the names inside: whole or not at all (an error leaves the control as it
  // was and is thrown on).
  void AdoptDescription(CElement& description);
  // The controls taken over register in the enclosing page as the page's own do, so
  // that their aliases are unique there (a second internal page showing the same page
  // gives its controls new ones), and enter the control's own name index.
  void RegisterInsideNames();
  void EnterAlias(const char* key, CElement* element) override;
  // The hosted page's data context, shared with the code context, or (independent
  // data context) the copy the host makes for it; an error of this step is dropped.
  void AttachDataContext();
  // The data context stops serving the code context and is forgotten.
  void DropDataContext();
  // The code context the hosted page's code runs in: the hosted page's own, else the
  // control's.
  IHostExecution* HostedCodeContext();
  void ReleaseHostedPage();
  bool RunClosingEvent(CXError* error);
  void LoadDescriptionForm(CSerialStream& stream, const CSerialOptions& options);

  CElementNameIndex m_oNameIndex;
  std::u16string m_sPageName;
  uint32_t m_nPageFlags = 0;
  std::u16string m_sOriginName;
  IHostDataContext* m_pDataContext = nullptr;  // the hosted page's, not counted
  IHostExecution* m_pDataCodeContext = nullptr;  // the code context it serves, counted
  CElement* m_pHostedPage = nullptr;           // counted
  // The hosted page's option differs from the enclosing page's: the warning is still to
  // be reported, once the control has a code context.
  bool m_bOptionWarningWaits = false;
  std::string m_sOriginAlias;
};

}  // namespace qz
