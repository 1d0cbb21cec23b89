#pragma once
// CPage: the control of kind PAGE, the root of a page's control tree and the owner of
// what belongs to one page: the list of its controls, the cache of elements by alias,
// the control groups, the option and state words, the description format and the
// generation derived from it, the synchronised variables, the host objects registered
// by its controls, and the change tracking of AJAX requests.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/control/PageEngineLink.h"
#include "controls/framework/control/VisualElement.h"
#include "controls/framework/element/ElementArena.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageAliases.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/PlaneState.h"
#include "controls/framework/proxies/AttributeProxies.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "engine/host/EnginePage.h"
#include "engine/browser/ImageInfoCache.h"
#include "engine/page/AliasCache.h"
#include "engine/page/ElementList.h"
#include "engine/page/PageGroups.h"
#include "engine/page/PageJson.h"
#include "engine/page/PageTracking.h"
#include "engine/page/PageHost.h"
#include "engine/host/PageOpening.h"
#include "engine/tracking/PropertyRef.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/serial/StreamBytes.h"
#include "foundation/strings/UrlParts.h"
#include "foundation/values/Value.h"

namespace qz {

class CControl;
class CControlGroup;
class CElementVisitHelper;
class CJsObjectWriter;
class CRefString;
class CSerialStream;
class CXError;
struct CSerialOptions;

// The page's texts and words that come from its description or that the host keeps
// on it: most are saved with the page state, all are read and written through the
// page facade.
struct CPageSettings {
  int32_t m_nLayoutMode = 0;          // saved
  int32_t m_nHostWord = 0;            // not saved
  std::u16string m_sFrameList;        // comma-separated frame sub-page names; saved
  std::u16string m_sTitle;            // property 17; saved
  std::u16string m_sHostTextA;        // saved
  std::u16string m_sCallAlias;        // alias given by the opening call
  std::u16string m_sParamName;        // property 22; saved
  std::u16string m_sParamValue;       // property 23 without a leading "-"; saved
  std::u16string m_sHostTextB;        // saved
  std::u16string m_sVirtualPath;      // saved
  std::u16string m_sPhysicalPath;     // set by the page loader; not saved
  std::u16string m_sRightsPages;      // CR LF list; saved
  int32_t m_nHostPageValue = 0;       // answered by the host when the page is loaded
  int32_t m_nLoadMode = 0;            // 65538, 65541, 65542 or 65543
  int32_t m_nLoadWord = 0;            // stored by the page loader, handed to the host by Open
  std::u16string m_sLoadedDescription;
  CByteBuffer m_oDescriptionSlot;     // bytes the request gave while loading the description
  std::u16string m_sKeywords;         // property 59; saved
  std::u16string m_sDescription;      // property 60; saved
  int64_t m_llDeadline = 0;           // saved as two int32
  std::u16string m_sDeadlineText1;    // saved
  std::u16string m_sDeadlineText2;    // saved
  int32_t m_nDeadlineFlags = 5;       // saved
  std::u16string m_sHostTextC;        // saved
  std::u16string m_sHtmlHeader;       // property 85; saved
  std::u16string m_sHtmlFooter;       // property 86; saved
  // Two words of the visual part saved in the page block's word-pair block (tag
  // 15101); nothing names them, so they are kept and saved as they were read.
  int32_t m_anVisualPair[2] = {-1, -1};
  // The link word a page keeps across its reopening: a page a display reopens takes its
  // closed predecessor's when it has none of its own (0). Not saved.
  int32_t m_nRetainedLinkWord = 0;
  // The name of the page that was current when a display opened this one; closing this
  // page by function 348 makes that page current again. Not saved.
  std::u16string m_sPreviousPageName;
  // The title the page had when it was first loaded (from its description, or from the
  // state a page is made of): the base text of a title given with a leading U+0004.
  // Later restores of the page's state leave it as it is. Not saved. While the title
  // has not changed since, the title itself is the base (state 1) and no copy is made;
  // the copy (state 2) is taken just before the title first changes.
  std::u16string m_sBaseTitle;
  uint8_t m_nBaseTitleState = 0;  // 0: not loaded yet
};

// A host object registered by a control of the page.
class IRegisteredHostObject {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual int32_t GetObjectType() = 0;
  virtual int32_t GetObjectKind() = 0;
  // The object takes over what the other one carries (registration mode 2).
  virtual void Absorb(IRegisteredHostObject* other) = 0;

 protected:
  ~IRegisteredHostObject() = default;
};

// The page's plane state: planes are usable once option bit 0 is set.
class CPagePlaneState final : public CPlaneState {
 public:
  int32_t GetKind() const override { return 1; }
};

// The properties CPage implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_PAGE_PROPERTIES(X)   \
  X(0, Name, Base, 7)           \
  X(1, Value, Base, 15)         \
  X(3, Caption, Base, 15)       \
  X(11, BackColour, GetSet, 0)  \
  X(17, Title, GetSet, 0)       \
  X(22, SourceName, GetSet, 0)  \
  X(23, BrowseItem, GetSet, 0)  \
  X(33, Groups, Get, 0)         \
  X(59, Keywords, GetSet, 0)    \
  X(60, Description, GetSet, 0) \
  X(61, ReturnValue, GetSet, 0) \
  X(85, HtmlHeader, GetSet, 0)  \
  X(86, HtmlFooter, GetSet, 0)  \
  X(96, HtmlCaption, GetSet, 0) \
  X(118, Plane, GetSet, 0)

class CPage : public CVisualElement,
              public IPageSite,
              public IPageAliases,
              public IVisitedDataContext,
              public IEnginePage,
              private IProxyElementLookup {
 public:
  static constexpr int32_t kTypeCode = kTypePage;
  static constexpr uint32_t kDefaultFormat = 7158;

  // State flags.
  static constexpr uint32_t kFlagOpen = 1u << 0;
  static constexpr uint32_t kFlagContextKept = 1u << 1;
  static constexpr uint32_t kFlagOpening = 1u << 2;
  static constexpr uint32_t kFlagPositiveParam = 1u << 4;
  static constexpr uint32_t kFlagRemoveWhenClosed = 1u << 5;
  static constexpr uint32_t kFlagConstructed = 1u << 6;
  static constexpr uint32_t kFlagUnicode = 1u << 7;
  static constexpr uint32_t kFlagUnicodeKnown = 1u << 8;
  static constexpr uint32_t kFlagNoLinkRecord = 1u << 10;

  // Page events.
  static constexpr int32_t kEventClose = 2;
  static constexpr int32_t kEventLoadA = 234;
  static constexpr int32_t kEventLoadB = 28;
  static constexpr int32_t kEventLoadC = 151;

  // Tracking states.
  static constexpr int32_t kTrackIdle = CPageTracking::kIdle;
  static constexpr int32_t kTrackPage = CPageTracking::kPage;
  static constexpr int32_t kTrackProcedure = CPageTracking::kProcedure;
  static constexpr int32_t kTrackSyncOnly = CPageTracking::kSyncOnly;

  // Flag bit 6 from the flag; the target, when given, is copied into the page's target.
  CPage(CElement* owner, int32_t flag, const CUrlParts* target = nullptr);
  ~CPage() override;
  // The proxy table's lookup: the control of that name among the page's descendants.
  CElement* FindProxyControl(const char16_t* name) override;

  // --- Element interface ---
  int32_t GetTypeCode() const override { return kTypeCode; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  IPageSite* GetPage() override { return this; }
  CHostObjectHolder* GetContextHolder() override { return &m_oContextHolder; }
  // The record of the scopes in which the page's code runs in its language context.
  CPageContextRecord* GetContextRecord() { return &m_oContextRecord; }
  IHostDataContext* GetDataContext() override;
  int32_t IsUnicodeElement() override;
  CPlaneState* GetPlaneState() override { return &m_oPlaneState; }
  // The page's facade (CPageFacade).
  CElementFacade* CreateFacade() override;
  // The page block of the saved page state, after the element blocks.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  void Detach(void* record) override;

  // --- IPageSite ---
  uint32_t GetFlagsWord() override { return m_nPageFlags; }
  void SetFlagsBits(uint32_t bits) override { m_nPageFlags |= bits; }
  int32_t GetRunMode() override { return m_oTracking.State(); }
  void RecordPropertyChange(CElement* element, const CPropertyChange& change) override;
  int32_t GetCreatorVersion() override;
  bool EnterEventContext() override;
  void LeaveEventContext() override;
  // During an AJAX request, the sort item of the table that the page's parameter name
  // (property 22) designates becomes the page's parameter value (property 23).
  void NoteTableSortItem(CElement* table, const CValue& value) override;
  uint32_t GetPageFormat() override { return m_nFormat; }
  CHostObjectHolder* GetPageHolder() override { return &m_oContextHolder; }
  CElement* GetPageElement() override { return this; }
  // The manager's side the page joined (the manager that existed when the page was
  // made, or the one that took it in since).
  IBrowserServices* GetBrowserServices() override { return m_pEngineSide ? m_pEngineSide->GetServices() : nullptr; }
  IPageEngineLink* GetPageEngineLink() override { return m_pEngineSide ? m_pEngineSide->GetLink() : nullptr; }
  IRequestHolder* GetRequestHolder() override { return m_pEngineSide ? m_pEngineSide->GetRequestHolder() : nullptr; }
  void AddControl(CControl* control) override;
  void RemoveControl(CControl* control) override;
  uint32_t GetOptions2() override { return m_nOptions2; }
  IPageAliases* GetAliases() override { return this; }
  // The background colour alone: property 11 sets it with the page's default colour,
  // then gives the value to an internal page that fills the page.
  void SetBackColourProperty(const CValue& value, uint32_t defaultColour) override;

  // --- IPageAliases ---
  int32_t GetAliasMode() override { return m_nAliasMode; }
  int32_t TakeAliasCounter() override { return m_nAliasCounter++; }
  void EnterInAliasMap(const char* key, CElement* element) override;
  CPageAliasIndex* GetAliasIndex() override { return &m_oAliasIndex; }
  bool SwapAliasRegistration(int32_t& mode, IAliasMap*& map) override {
    std::swap(m_nAliasMode, mode);
    std::swap(m_pAliasMap, map);
    return true;
  }
  // The tree walk shows the page's own data context after its elements.
  IHostDataContext* GetVisitedDataContext() override { return m_pDataContext; }

  // --- IEnginePage ---
  bool IsActive() override { return (m_nPageFlags & kFlagOpen) != 0; }
  bool IsClosing() override { return m_bClosing != 0; }
  bool IsMarkedForRemoval() override { return (m_nPageFlags & kFlagRemoveWhenClosed) != 0; }
  IHostProject* GetContextProject() override { return m_pContextProject; }
  void Close(void* context, int32_t flags) override { Close(context, flags, 0); }
  void LeaveManager() override {}
  void JoinManager(const std::shared_ptr<CPageEngineSide>& side) override { m_pEngineSide = side; }
  int32_t GetPageMode() override { return m_nPageMode; }
  int32_t GetLanguageNumber() override { return 1; }
  void ForgetElement(CElement* element) override { ElementTreeChanged(element, nullptr); }

  // --- Element list and lookup ---
  // The tree's elements by 8-bit alias: open addressing over (hash, element) pairs, at
  // most half full, so that a name nobody bears costs one probe whatever the page's
  // size. An alias is compared with the element's own text only when the hashes match.
  class CTreeAliases {
   public:
    void Clear();
    // Room for that many aliases without growing (an empty index only).
    void Reserve(size_t aliases);
    // The first element added under an alias keeps it.
    void Add(const char* alias, CElement* element);
    CElement* Find(const char* alias) const;

   private:
    struct CSlot {
      uint64_t nHash = 0;  // 0: free
      CElement* pElement = nullptr;
    };
    // The slot holding the alias, or the free slot where it would go (the table is
    // not empty).
    size_t Probe(const char* alias, uint64_t hash) const;
    size_t FreeSlot(uint64_t hash) const;
    std::vector<CSlot> m_tabSlots;
    size_t m_nUsed = 0;
  };

  // The element bearing the 8-bit alias (or name): the alias cache, else the tree;
  // null when none. The answer holds no reference. The tree is searched through an
  // index of its aliases, made again after an element tree changed.
  // The cache is asked inline: every posted value and every lookup of a language
  // function comes through here.
  CElement* FindElementByName(const char* name, bool allowAttribute) {
    if (name && *name && !HasHostFlag4()) {
      if (CElement* cached = m_oAliasCache.Lookup(name)) return cached;
    }
    return FindElementNotCached(name, allowAttribute);
  }
  // 0 when the element was listed and is removed, -1 when it was not listed.
  int32_t RemoveElement(CElement* element);
  const CElementList& Elements() const { return m_aElements; }
  // The listed pagers attached to the list, in list order.
  std::vector<CElement*> PagersOf(CElement* list);
  // An element was added, removed or renamed: the cache entries it invalidates go.
  void ElementTreeChanged(CElement* element, CElement* other);
  size_t GetAliasCacheSize() const { return static_cast<size_t>(m_oAliasCache.Count()); }

  // --- Options, flags, format ---
  // Bits 0 to 31 fall on the option word, 32 to 63 on the flags word; answers the word index.
  int32_t SetOption(int32_t bit, bool on);
  bool HasOption(int32_t bit) const;
  uint32_t GetPageOptions() const { return m_nPageOptions; }
  uint32_t GetFormat() const { return m_nFormat; }
  void SetFormat(uint32_t format) { m_nFormat = format; }
  void SetPageMode(int32_t mode) { m_nPageMode = mode; }
  void SetDataContext(IHostDataContext* context) { m_pDataContext = context; }
  void SetContextProject(IHostProject* project) { m_pContextProject = project; }

  // --- Groups ---
  bool HasGroupName(const char16_t* name) const;
  void AddGroupName(const char16_t* name);
  void RemoveGroupName(const char16_t* name);
  void RenameGroupName(const char16_t* oldName, const char16_t* newName);
  // The i-th entry (from 0) when it exists and is not empty, else null.
  const char16_t* GetGroupName(int32_t i);
  const std::u16string& GetGroupNames() const { return m_oGroups.Names(); }
  void CollectGroupMembers(const char16_t* name, std::vector<CElement*>& members);
  void SetGroupProperty(int32_t property, const CValue& value, const char16_t* name);
  bool GetGroupProperty(CValue& value, int32_t property, const char16_t* name);
  void SetGroupVisible(const char16_t* name, bool visible) override;
  // The page-site forms of the group properties (the control groups go through them).
  void SetGroupProperty(const char16_t* name, int32_t property, const CValue& value) override {
    SetGroupProperty(property, value, name);
  }
  bool GetGroupProperty(const char16_t* name, int32_t property, CValue& value) override {
    return GetGroupProperty(value, property, name);
  }

  // --- Texts and words of the description and the host ---
  // The base text of the title (CPageSettings::m_sBaseTitle).
  const std::u16string& GetBaseTitle() const;
  CPageSettings& Settings() { return m_oSettings; }
  const CPageSettings& Settings() const { return m_oSettings; }
  CUrlParts& Target() { return m_oTarget; }
  int32_t GetLoadCodePage() const { return m_nLoadCodePage; }
  void SetLoadCodePage(int32_t codePage) { m_nLoadCodePage = codePage; }
  // Keeps the object with a reference, releasing the previous one.
  void SetHostRef(IHostCountedObject* object);
  IHostCountedObject* GetHostRef() const { return m_pHostRef; }
  CPage* GetParentPage() const { return m_pParentPage; }
  void SetParentPage(CPage* page) { m_pParentPage = page; }

  // --- Saved page state ---
  // The saved page state (header, element blocks, page block compressed).
  void SaveToBuffer(CByteBuffer& output);
  // Restores the page from a saved state or a compiled description; throws CXError.
  void LoadFromBuffer(const uint8_t* data, size_t size, bool skipChildren, void* context);
  // Saves this page and loads the bytes into the other page; a CXError is dropped.
  void CopyStateTo(CPage& other);
  // The format word 2, the version 0x60009, then SaveState.
  void WriteHeader(CSerialStream& stream, const CSerialOptions& options);
  // Reads the header and the state (errors 310013, 310014, 310084, 310011, 310012);
  // versions below 0x60009 are read in the older layout, children after the page.
  void ReadHeader(CSerialStream& stream, const CSerialOptions& options);
  // ReadHeader inside a load scope that gives the elements the caller's context.
  void LoadWithContext(CSerialStream& stream, const CSerialOptions& options, void* context);
  // The page block's fields are read and written by the page-state code.
  friend class CPageBlockFields;

  // --- JSON exchange with the browser ---
  // The JSON texts of host queries 41 (host-attached list), 42 (secured properties)
  // and 47 (control groups); false for other queries.
  [[nodiscard]] bool WriteJsonQuery(int32_t query, CRefString& text) { return m_oJson.WriteQuery(query, text); }
  // Applies a posted JSON text: 1 for an empty text, else whether the walk succeeded.
  [[nodiscard]] int32_t ApplyPostedJson(const char* text, CValue* value, CXError* error) {
    return m_oJson.ApplyPosted(text, value, error);
  }

  // --- The page facade reads and writes the page's flag and option words directly ---
  friend class CPageFacade;
  // The page's image-information set: the keys of the images the page shows in this
  // request, whose descriptions go with the AJAX answer. Made at the first call; null
  // when the process keeps no image-information store.
  CImageInfoPageClient* GetImageSet();

  // --- Lifecycle ---
  void Open(const CPageOpenContext* openContext);
  void RunLoadEvents(void* context, bool skipFill);
  // Runs the page's display events again (those of its loading, without filling the
  // controls from their bindings), while the page stays open.
  void Refresh();
  [[nodiscard]] bool FillElementsFromBindings();
  // False when the closing event refused or a close is under way.
  bool Close(void* context, int32_t info, int32_t reason);
  const CValue& GetReturnValue() const { return m_oReturnValue; }
  void SetReturnValue(const CValue& value) { m_oReturnValue = value; }
  // Whether a nested run opened the page (the page that ends the run with a value).
  bool IsOpenedNested() const { return m_bOpenedNested; }
  void SetOpenedNested(bool on) { m_bOpenedNested = on; }

  // --- Host objects and synchronised variables ---
  // Mode 0 answers an object already registered for the element, 1 replaces it, 2 lets
  // it absorb the new one; a new object is appended. Answers the object kept.
  IRegisteredHostObject* RegisterHostObject(IRegisteredHostObject* object, CElement* element, int32_t mode);
  IRegisteredHostObject* FindRegisteredHostObject(int32_t type, int32_t kind, CElement* element);
  void ClearRegisteredHostObjects();
  void AddSyncVariable(IHostCountedObject* variable, const char16_t* parentName, int32_t parentType);
  size_t GetSyncVariableCount() const { return m_aSyncVariables.size(); }

  // --- Request change tracking ---
  void BeginRequestTracking() { m_oTracking.BeginRequest(); }
  // Tracking state 2 (element parts wanted) or 3 (synchronised variables only) for a
  // browser procedure call, when idle.
  void BeginProcedureTracking(bool elementParts) { m_oTracking.BeginProcedure(elementParts); }
  // Records a change for the browser (the decision procedure of change tracking).
  void RecordChange(CElement* element, const CPropertyRef& ref) { m_oTracking.RecordChange(element, ref); }
  // --- The AJAX answer of a tracked request (RequestAnswer.cpp) ---
  // Ends a tracked request by writing its answer (nothing in state 0): escape asks for
  // escaped line breaks; result is the procedure's result body (a CRefBuffer, null for
  // none); request is the request's IAjaxRenderer (null: the answer flags follow the
  // tracking state); output is a CRefBuffer that receives the answer when something was
  // written (null: the answer is sent through the web-server service). Answers 1 when
  // something was written. Whatever happens, the state is 0 afterwards and the access
  // list and the pending list answer are released; a CXError passes to the caller.
  [[nodiscard]] int32_t WriteRequestAnswer(int32_t escape, const void* result, void* request, void* output);
  // The page-site form of a browser procedure call: the answer around the body, in
  // UTF-8, into `answer`; false when the page tracks nothing.
  [[nodiscard]] bool WriteRequestAnswer(const uint8_t* body, int32_t length, CRefBuffer& answer) override;
  // What the answer writer takes of the page: format, generation, mode, variables.
  void FillAjaxPageInfo(struct CAjaxPageInfo& info);
  // The page is the root of its planes: its controls ask it whether they are shown,
  // and it always is (an element without owner answers 0, which would hide every
  // control of every page from the answer).
  int32_t IsInCurrentPlane() override { return 1; }
  void EndRequestTracking() override { m_oTracking.End(); }
  void SetPendingListAnswer(CElement* control, const int32_t (&words)[10], const CXError* error) {
    m_oTracking.SetPendingListAnswer(control, words, error);
  }
  void ClearAccessList() override { m_oTracking.ClearAccessList(); }
  int32_t GetTrackingState() const { return m_oTracking.State(); }
  const CAccessList& AccessList() const { return m_oTracking.AccessList(); }
  CPendingListAnswer* GetPendingListAnswer() const { return m_oTracking.PendingListAnswer(); }

 private:
  // FindElementByName once the cache has no entry for the name (or is not used).
  CElement* FindElementNotCached(const char* name, bool allowAttribute);
  // What the tree search (no name, the alias, children and descendants) finds, from
  // the index of the tree's aliases.
  CElement* FindInTreeIndex(const char* alias);
  // The part of the page's search after its tree: its control groups, itself, then
  // upward the other pages.
  CElement* FindBeyondTree(const char16_t* name, const char* alias, int32_t flags);
  void ReleaseHostObjects();
  // The language context of the page's project (else the manager's current project);
  // null when there is none.
  IHostLanguageContext* GetLanguageContextOfPage();
  void ReleaseSyncVariables();

  struct CSyncVariable {
    IHostCountedObject* pVariable;
    std::u16string sParentName;
    int32_t nParentType;
  };

  uint32_t m_nPageOptions = 0;
  uint32_t m_nPageFlags = 0;
  uint8_t m_bClosing = 0;
  IHostDataContext* m_pDataContext = nullptr;
  IHostProject* m_pContextProject = nullptr;
  CHostObjectHolder m_oContextHolder;
  // The page's context record: the page's code runs in its language context while a
  // scope holds it (nested scopes switch once).
  CPageContextRecord m_oContextRecord{&m_oContextHolder, 0};
  // The scopes entered for the events of the page's controls, innermost last.
  std::vector<std::unique_ptr<CPageContextScope>> m_tabEventScopes;
  CElementList m_aElements;  // not counted
  CPageGroups m_oGroups{*this, m_aElements};
  CPageJsonExchange m_oJson{*this};
  CPageTracking m_oTracking{*this};
  // The tree's elements by alias, each the first the tree search meets, made at an
  // element tree generation (GetElementTreeGeneration); unusable when an element of
  // the tree searches its own way.
  CTreeAliases m_oTreeAliases;
  uint64_t m_nTreeIndexGeneration = UINT64_MAX;
  uint64_t m_nTreeSeenGeneration = UINT64_MAX;  // the generation at the last search
  uint32_t m_nTreeSearchesSeen = 0;              // searches made at that generation
  bool m_bTreeIndexUsable = false;
  CAliasCache m_oAliasCache;           // counted
  CPageAliasIndex m_oAliasIndex;
  // "ATT_" names: the proxies find their control through the page (FindProxyControl).
  CAttributeProxyTable m_oAttributeProxies{this};
  // The page as the image-information store's caller: the store's errors go to the
  // host as the page's reports; its data file lies in the page's site folder.
  class CImageCaller final : public IImageInfoCaller {
   public:
    explicit CImageCaller(CPage& page) : m_page(page) {}
    void ReportError(const CXError& error) override;
    void GetDirectory(CRefString& out) override;

   private:
    CPage& m_page;
  };
  CImageCaller m_oImageCaller{*this};
  std::unique_ptr<CImageInfoPageClient> m_pImageSet;
  // The side of the page-engine manager the page belongs to; null for none.
  std::shared_ptr<CPageEngineSide> m_pEngineSide;
  uint32_t m_nOptions2 = 0x80;
  int32_t m_nPageMode = 0;
  bool m_bOpenedNested = false;
  uint32_t m_nFormat = kDefaultFormat;
  int32_t m_nAliasMode = 0;
  IAliasMap* m_pAliasMap = nullptr;  // where alias mode 1 enters elements, not owned
  int32_t m_nAliasCounter = 0;
  std::vector<IRegisteredHostObject*> m_aRegisteredObjects;  // counted
  std::vector<CElement*> m_aRegisteredOwners;                // counted
  CValue m_oReturnValue;
  const CPageOpenContext* m_pOpenContext = nullptr;
  int32_t m_nCloneListState = 0;
  int32_t m_bOrderDirty = 1;
  std::vector<CSyncVariable> m_aSyncVariables;
  CPageSettings m_oSettings;
  CPagePlaneState m_oPlaneState;
  CUrlParts m_oTarget;
  CPage* m_pParentPage = nullptr;          // not counted
  IHostCountedObject* m_pHostRef = nullptr;  // counted
  int32_t m_nLoadCodePage = -1;

  // --- Page control: properties, lookup, clone list, order, rights, link record ---
 public:
  static constexpr uint32_t kFlagHostObjectsValid = 1u << 11;
  static constexpr uint32_t kFlagSecuredInJson = 1u << 12;
  static constexpr int32_t kLoadModeFirstChild96A = 65542;
  static constexpr int32_t kLoadModeFirstChild96B = 65543;

  // One row of the page's property table: {identifier, parent identifier or -1, flags}.
  struct CPropertyRow {
    uint16_t nIdentifier;
    int16_t nParent;
    uint16_t nFlags;
  };
  static constexpr int32_t kPropertyRows = 38;
  static const CPropertyRow kPropertyTable[kPropertyRows];

  // A record of the clone list: the element and the links of the list's tree.
  struct CCloneEntry {
    CElement* pElement;
    int32_t nFirstChild;  // first record under this one, -1 when none
    int32_t nNext;        // next record of the same level, -1 when last
    int32_t nParent;      // the owner's record, -1 at the top level
    int32_t nSpare;
  };

  // The page's link record (SetLinkRecord).
  struct CLinkRecord {
    int32_t nKind = -1;
    const char16_t* pszText = nullptr;  // points into sText once set
    int32_t nWord1 = 0;
    int32_t nWord2 = 0;
    std::u16string sText;
  };

  // Element operations of the page.
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;
  int32_t MatchesName(const char16_t* name, const char* alias) override;
  const char* GetAlias() const override;
  int32_t GetUnicodeOption() override { return m_oContextHolder.GetTextWidth(); }
  // The page's background colour (property 11) as it is stored: what a control that
  // takes its owners' background finds, and the default a later -3 gives back once
  // the page prepared its output.
  void GetBackColour(uint32_t& colour) override { colour = m_nBackColour; }
  uint32_t GetMemoryFootprint(int32_t unused) override;
  int32_t VisitChildren(CElementVisitHelper& helper, int32_t context) override;
  [[nodiscard]] int32_t ResolveBinding(CXError* error) override;
  int32_t AfterCreate() override;
  // Kinds of the tree walk the page's VisitChildren reads: the control groups are
  // visited, internal page contents and templates are not passed over.
  static constexpr int32_t kVisitKindGroups = 4;
  static constexpr int32_t kVisitKindInternalPages = 6;

  // Property slots of the page.
  QZ_KIND_ACCESSORS(QZ_PAGE_PROPERTIES)

  // Lookup and services of the page.
  // The container part of the element of that name after its two property sets (five
  // words each) were copied in; null when there is no such container.
  CContainerElement* SetElementPropertySets(const char* name, const uint32_t (&setA)[5], const uint32_t (&setB)[5]);
  // The smallest x of the page's direct children; INT32_MAX without children.
  int32_t GetMinChildX();
  // False when either path is empty or both are the same path; else the drive and
  // folder of each.
  bool GetSiteRoots(std::u16string& virtualRoot, std::u16string& physicalRoot) override;
  // The code page of the page's texts while its state is loaded, else -1 (the
  // locale's).
  int32_t GetCodePageWord() override { return m_nLoadCodePage; }
  // The web folder of the page's project, its language code and the site directory
  // of the current request; false when the page knows neither folder.
  bool GetResourceFolders(std::u16string& webFolder, std::u16string& languageFolder,
                          std::u16string& siteDirectory) override;
  // The upload folder of the current request; false when it has none.
  bool GetUploadFolder(std::u16string& folder) override;
  // The first table that answers the text to its inner-part query 0; null when none.
  CElement* FindTableByText(const char16_t* text);
  // The parameter value (property 23) from a text: a leading '-' is kept as the sign.
  void SetParamValueText(std::u16string text);
  // Whether the element's page has a format number below n (false without a page).
  static bool IsPageFormatBefore(CElement* element, uint32_t n);
  // The function called with the element as the given part of itself: the page's first
  // child stands in when it is an internal page content or a template.
  int32_t CallOnPart(PartFunction function, int32_t part, intptr_t a, intptr_t b) override;
  // The control group object of a registered name (kept by the page); null when the
  // name is not registered.
  CControlGroup* GetGroupObject(const char16_t* name);
  [[nodiscard]] int32_t ApplyGroupBindingText(const char16_t* name, const char16_t* text, CXError* error) override;
  int32_t GetGroupMemberCount(const char16_t* group) override;
  CElement* GetGroupMember(const char16_t* group, int32_t i) override;
  void ApplyGroupPendingValues(const char16_t* name, int32_t flags);

  // Bound values: each control whose binding name matches; false at the first failure.
  [[nodiscard]] bool ReadBoundValues(const char16_t* name, CXError* error);
  [[nodiscard]] bool WriteBoundValues(const char16_t* name, CXError* error);

  // The link record: the primary record, else the fallback (flag bit 10 set).
  void SetLinkRecord(const CLinkRecord* primary, const CLinkRecord* fallback);
  // Null under flag bit 10, for kind -1 or an empty text.
  const CLinkRecord* GetLinkRecord() const;

  // The page's clone list, rebuilt when it must be.
  const std::vector<CCloneEntry>& GetCloneList();
  int32_t GetCloneListHead() const { return m_nCloneListHead; }
  int32_t GetCloneListState() const { return m_nCloneListState; }
  // The JSON members of the clone tree (without the outer braces).
  void WriteCloneTree(CJsObjectWriter& writer);

  // The order numbering of the page's controls, when option bit 6 is clear and the
  // numbering is due.
  void PrepareOrder();
  bool IsOrderDirty() const { return m_bOrderDirty != 0; }

  // Applies the groupware rights of the current user to the page's controls.
  void ApplyUserRights();
  // The rights of this page's entries (and of the pages its list names) given to other
  // controls: those an internal page took over from this page.
  void ApplyUserRightsTo(const std::vector<CElement*>& elements);

 private:
  void RebuildCloneList();
  void WriteCloneLevel(CJsObjectWriter& writer, int32_t first, bool& wroteAny);
  void ApplyRightsOf(const char16_t* pageName, IHostGroupwareUser& user, int32_t depth,
                     const std::vector<CElement*>& elements);
  void SettleDataContext();
  std::u16string& TextOfProperty(int32_t property);
  // Before the title changes: the base text takes its own copy while it is the title.
  void KeepBaseTitle();

  std::vector<CCloneEntry> m_aCloneList;
  int32_t m_nCloneListHead = -1;
  CLinkRecord m_oLinkRecord;
  std::string m_sAliasBuffer;

  // --- Kept saved bytes: the page's last state save, as it was answered ---
  // They are kept coded (a tenth or less of their plain size) and decoded by the
  // next save, whose unchanged controls copy their plain bytes.
 public:
  // Forgets them: the next save writes every control.
  void ForgetKeptBytes() { m_nKeptSave = 0; }

 private:
  // The plain bytes of the kept save (empty when they do not decode as kept).
  CStreamBytes PlainOfKeptBytes() const;

  CStreamBytes m_aKeptBytes;  // the last save's answered bytes: plain head, coded region
  uint32_t m_nKeptCodedStart = 0;  // where their coded region starts
  uint32_t m_nKeptPlainSize = 0;   // their plain size
  uint64_t m_nKeptSave = 0;   // the save that wrote them, 0 when none
  uint64_t m_nKeptEpoch = 0;  // the kept-state epoch when that save started
  CElementArenaHold m_pElementArena;  // the memory of the elements the last load made
  uint32_t m_nLoadedPlainSize = 0;  // the plain size of the state last loaded (room for a first save)
};

}  // namespace qz

namespace qz {
// The marking calls of property setters: the change is recorded when the element's
// page tracks changes (state 1 or 2) and host flag 4 is clear. MarkPropertyModified
// also records nothing while the control's refresh record is pending. Both answer 0.
int32_t MarkPropertyModified(CElement* element, int32_t property);
int32_t MarkPropertyRefModified(CElement* element, const CPropertyRef& ref);
}  // namespace qz
