#pragma once
// CElement: the root of every object a page is made of (the page, controls, groups,
// columns, items, row references, attribute proxies). It holds the reference count,
// the property facade handed to the host, the name, a 64-bit identifier unique in the
// process and the owner link, and declares the interface every element kind
// implements: the general operations, the numbered property accessors
// (CPropertyAccessors) and the dispatch by property number.
//
// Reference counts are plain: one request thread at a time works on a page's
// elements. The owner holds one reference on each child; the owner link is not
// counted. Operations that hand out an element or a facade with a reference expect the
// caller to release it.
//
// Unnamed operations that answer a fixed 0 at this level are not declared; the kinds
// that give them a meaning declare them.
#include <cstdint>
#include <utility>

#include "controls/framework/element/ElementArena.h"
#include "controls/framework/element/PropertyAccessors.h"
#include "drawing/fonts/LogFont.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/values/ElementObject.h"

namespace qz {

class CByteBuffer;
class CContainerElement;
class CControl;
class CSerialStream;
struct CSerialOptions;
class CVisualElement;
class CElementFacade;
class CElementVisitHelper;
class CHostObjectHolder;
class CPlaneState;
class CPropertyRef;
class CRefString;
class CValue;
class CXError;
class IHostCountedObject;
class IHostExecution;
class IHostQuery;
struct CQueryAnswer;
class IPageSite;

// Opaque objects of other subsystems that the interface hands around.
class IElementSite;         // event and binding site of routing containers
class IHostDataContext;     // the host's database context
class IHostContentElement;  // an element of a language variable shown as rows

// The casts of the interface answer these kinds (declared where they are built).
class CTableColumn;
class CControlGroup;
class CMenuOption;
class CImageControl;
class CControlContainer;
class CTableControl;
class CLooperControl;
class CListControl;
class CInternalPageControl;

// Search flags of FindElement.
enum FindFlags : int32_t {
  kFindUpward = 1,       // bit 0: the element again, then the owner with flags 15
  kFindSelf = 2,         // bit 1: the element itself
  kFindChildren = 4,     // bit 2: the direct children
  kFindDescendants = 8,  // bit 3: each child's subtree (flags 12)
};

class CElement : public CPropertyAccessors {
 public:
  explicit CElement(CElement* owner);
  CElement(const CElement&) = delete;
  CElement& operator=(const CElement&) = delete;
  ~CElement() override;
  // The memory of an element: from the arena of the page load under way on this thread,
  // else a block of its own (ElementArena.h).
  static void* operator new(size_t size);
  static void operator delete(void* element) noexcept;

  // --- General operations, in the order of the interface ---
  // The facade, created on first use; every call takes one reference on the element.
  virtual CElementFacade* GetFacade();
  virtual void AddRef() { ++m_nRefCount; }
  // At 0 the element is destroyed and 0 is answered.
  virtual int32_t Release();
  virtual CElementFacade* CreateFacade();
  // The name, the empty text when there is none. (On a null element, see NameOf.)
  virtual const char16_t* GetName() const;
  virtual void SetName(const char16_t* name);
  virtual IHostDataContext* GetDataContext();
  // Indexed access: reports 310016 naming the element and answers null at this level.
  virtual CElementFacade* GetItemByIndex(int32_t index, CXError* error);
  virtual IHostExecution* GetHostContext();
  virtual CElement* FindChildOfKind(const char16_t* name, int32_t kind);
  virtual CElement* Self() { return this; }
  virtual CElementFacade* GetEnclosingFacade();
  virtual void SetUniqueId(uint32_t low, uint32_t high);
  virtual IElementObject* GetElementObject() { return &m_oElementObject; }
  [[nodiscard]] virtual int32_t SetAttachedObject(IHostCountedObject* object);
  virtual IHostCountedObject* GetAttachedObject() { return nullptr; }
  // The clone record's text (containers); null without one.
  virtual const char16_t* GetCloneInfo() const { return nullptr; }
  // The function called with the element as the given part of itself and the two
  // arguments (a page hands its internal content or template instead).
  using PartFunction = int32_t (*)(CElement* element, int32_t part, intptr_t a, intptr_t b);
  virtual int32_t CallOnPart(PartFunction function, int32_t part, intptr_t a, intptr_t b) {
    return function ? function(this, part, a, b) : 0;
  }
  virtual CElementFacade* GetItemByIndex2(int32_t index, CXError* error);
  virtual CElementFacade* GetItemByKey(const CValue& key, CXError* error);
  virtual CElementFacade* GetOwnerFacade();
  // The display-name text of the element's row in the control-type registry.
  virtual void GetTypeDisplayName(COwnedString& out);
  virtual int32_t IsPageFlag3Or0();
  virtual int32_t GetValueType(int32_t kind);
  // True when the identifier is among the 16-bit identifiers of GetPropertyTable.
  virtual int32_t HasProperty(uint16_t identifier);
  virtual const char* GetAlias() const { return ""; }
  virtual CElementFacade* GetColumnOwnerFacade();
  // The internal control-type code (the row of the control-type registry).
  virtual int32_t GetTypeCode() const = 0;
  // The element's table of property descriptors, 16-bit identifier first in each
  // entry of `stride` bytes: none at this level.
  virtual const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride);
  virtual int32_t IsVisibleSelf() { return 1; }
  virtual int32_t GetPositionNumber(int32_t row, int32_t column);
  virtual int32_t IsInCurrentPlane();
  // The dotted full name: the enclosing container's full name, ".", the own name.
  virtual void GetFullName(COwnedString& out);
  // The host's information query: no answer at this level; answers 1.
  virtual int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer);
  virtual CHostObjectHolder* GetContextHolder();
  virtual void SetOwner(CElement* owner) { m_pOwner = owner; }
  // The owner is being destroyed: the owner link is cleared (SetOwner with null).
  virtual void OnOwnerDestroyed(CElement* /*owner*/) { SetOwner(nullptr); }
  // The page (as an element) is going away: this element and the elements below it
  // that know it forget it without calling it again.
  virtual void ForgetPage(CElement* /*page*/) {}
  virtual CContainerElement* AsContainer() { return nullptr; }
  virtual IElementSite* GetEventSite() { return nullptr; }
  virtual IElementSite* GetBindingSite() { return nullptr; }
  virtual CControl* AsControl() { return nullptr; }
  // The first element matching the name or the alias, by the search flags (FindFlags);
  // null when none. Never throws.
  virtual CElement* FindElement(const char16_t* name, const char* alias, int32_t flags);
  virtual int32_t MatchesName(const char16_t* name, const char* alias);
  virtual CTableColumn* AsColumn() { return nullptr; }
  virtual CControlGroup* AsGroup() { return nullptr; }
  virtual CMenuOption* AsMenuOption() { return nullptr; }
  virtual CVisualElement* AsVisual() { return nullptr; }
  virtual CImageControl* AsImage() { return nullptr; }
  virtual CControlContainer* AsControlContainer() { return nullptr; }
  virtual CTableControl* AsTable() { return nullptr; }
  virtual CLooperControl* AsLooper() { return nullptr; }
  // The rows of a list-type element: a list box, table, looper or tree-view table is
  // its own row list, a combo box answers the list it holds; null for other elements.
  // The language functions and the writers ask this, never the type code.
  virtual CListControl* AsRowList() { return nullptr; }
  virtual CPlaneState* GetPlaneState() { return nullptr; }
  virtual int32_t KeepsNullFlag() { return 0; }
  // The nearest owner that is a control (with flag bit 0 an owning tab control is
  // passed over); without owner the page.
  virtual CElement* FindEnclosing(int32_t flags);
  virtual int32_t SetStateWord(int32_t /*mode*/) { return 0; }
  virtual int32_t GetStateWord() { return 1; }
  virtual IPageSite* GetPage();
  virtual int32_t GetUnicodeOption() { return 1; }
  virtual int32_t IsUnicodeElement() { return 1; }
  virtual int32_t IsNullInput() { return 0; }
  virtual void OnAccessBegin(const CPropertyRef& /*property*/) {}
  virtual void OnAccessEnd(int32_t /*property*/) {}
  virtual uint32_t GetMemoryFootprint(int32_t unused);
  virtual uint32_t GetObjectSize() = 0;
  // Visits the element's children or parts through the helper: 2 when done, 0 when a
  // visit stopped the walk. Nothing to visit at this level.
  virtual int32_t VisitChildren(CElementVisitHelper& /*helper*/, int32_t /*context*/) { return 2; }
  virtual int32_t GetReadMode() { return 0; }
  virtual void SetReadMode(int32_t /*mode*/) {}
  [[nodiscard]] virtual int32_t ResolveBinding(CXError* /*error*/) { return 0; }
  // A new binding text, or "new=old" renaming a data source (controls and groups).
  [[nodiscard]] virtual int32_t ApplyBindingText(const char16_t* /*text*/, CXError* /*error*/) { return 0; }
  virtual void GetTextColour(uint32_t& colour) { colour = kNoColour; }
  virtual void GetBackColour(uint32_t& colour) { colour = kNoColour; }
  virtual void GetEffectiveBackColour(uint32_t& colour) { GetBackColour(colour); }
  virtual int32_t GetCloneState() { return 0; }
  // The element that a running per-row event of this element works on (a row of a
  // variable shown as rows); null at any other time and for elements without rows.
  virtual IHostContentElement* GetRowEventElement() { return nullptr; }
  // The host object's description of this element (its full name or another text);
  // the caller releases the answer.
  virtual IHostCountedObject* NotifyWithId(IHostExecution* host, const char16_t* argument);
  virtual IHostCountedObject* NotifyHostFullName();
  // The element's saved state: each class level writes (reads) its block after its
  // base's. Loading raises the stream's errors (310011, 310014, 310084) and the child
  // list's (310012, 310013); a load that fails leaves the element partly loaded.
  virtual void SaveState(CSerialStream& stream, const CSerialOptions& options);
  virtual void LoadState(CSerialStream& stream, const CSerialOptions& options);
  // Whether the saved state starts with the element's type code (a control's does); a
  // saved child list writes the code of any other child before its state.
  virtual bool SavesTypeCode() const { return false; }
  // Whether value texts are converted for this element with the conversion flag 64
  // (ConvertToStringFor); no at this level.
  virtual int32_t UsesTextConversionFlag() { return 0; }

  // --- After the accessor block ---
  // The setter of P (97 and numbers outside 0..136 throw CXPropNomImplemente); with
  // the notify flag, a page that tracks changes records the change for the browser.
  virtual void SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify);
  virtual void GetPropertyByNumber(int32_t property, CValue& result);
  // The element's font: the LOGFONT with its size text and face text (empty or null
  // texts keep none); a colour other than 0xFBADC0DE also sets the text colour.
  virtual void SetFont(const LOGFONTW& /*font*/, const char16_t* /*sizeText*/, const char16_t* /*faceText*/,
                       uint32_t /*colour*/) {
    PropertyNotImplemented();
  }
  // Any out text may be null.
  virtual void GetFont(LOGFONTW& /*font*/, CRefString* /*sizeText*/, CRefString* /*faceText*/) {
    PropertyNotImplemented();
  }
  virtual int32_t IsValidState(int32_t state) { return static_cast<uint32_t>(state) < 5; }

  // --- Accessors implemented at this level ---
  void SetProperty0(const CValue& value) override;  // "NOM"
  void GetProperty0(CValue& result) override;
  void GetProperty62(CValue& result) override;  // the full name

  // --- Non-virtual services ---
  uint64_t GetUniqueId() const { return m_nUniqueId; }
  CElement* GetOwner() const { return m_pOwner; }
  int32_t GetRefCount() const { return m_nRefCount; }
  bool HasFacade() const { return m_pFacade != nullptr; }
  IHostExecution* GetHostObject();
  // Dotted path lookup (first part with flags 15, then flags 12); the answer has a
  // reference. Delegated to the host when the context holder has a host object.
  // Null when the path names nothing.
  CElement* FindElementByPath(const char16_t* path);
  CElementFacade* GetDescendantFacade(int32_t n);
  CElementFacade* GetChildFacadeByName(const char16_t* name);
  bool IsDescendantOf(const CElement* element) const;
  CElement* FindEnclosingInternalPage();
  int32_t QueryHostFlag(int32_t flag, int32_t defaultValue);
  int32_t QueryHostFlag16(int32_t defaultValue);
  // Refresh, CreateHelpers and PrepareOutput with the argument; a missing property
  // becomes module error 310020.
  void RunInitialization(int32_t argument);
  int32_t GetPageVersion();
  bool IsPageFlag3();
  void FormatIndexedName(int32_t index, COwnedString& out) const;
  // QueryInfo with a CXError turned into "no answer".
  int32_t QueryInfoSafe(IHostQuery& query, CQueryAnswer& answer);
  // Bit 0 of the flags of the element's registry row (an action element).
  int32_t GetTypeFlagBit0() const;

  // --- Saved state in byte buffers ---
  // SaveState with {0, -1, -1} into the buffer (replacing its bytes).
  void SaveToBuffer(CByteBuffer& buffer);
  // Without children unless they are wanted.
  void SaveToBufferEx(CByteBuffer& buffer, bool withChildren);
  void SaveToBufferWithOptions(CByteBuffer& buffer, const CSerialOptions& options);
  // LoadState from a copy of the buffer's bytes; raises what LoadState raises.
  void LoadFromBufferWithOptions(const CByteBuffer& buffer, const CSerialOptions& options);
  // This element takes the source's state (a clone copy): the source saved with the
  // clone-copy bit, this element loaded with its pair. Answers 1; raises what
  // LoadState raises.
  [[nodiscard]] int32_t CopyStateFrom(CElement& source);
  // The element block read without its tag and length (the older control layout).
  void LoadNameAndIdentifier(CSerialStream& stream);
  // The same fields read into `name` and `id`, for a level that takes them only once
  // its whole block has read.
  static void ReadNameAndIdentifier(CSerialStream& stream, CElementName& name, uint64_t& id);
  // Takes the fields ReadNameAndIdentifier read.
  void TakeNameAndIdentifier(CElementName& name, uint64_t id) noexcept {
    m_sName = std::move(name);
    m_nUniqueId = id;
  }

  static constexpr uint32_t kNoColour = 0xFBADC0DE;

 protected:
  // Whether the page of this element records changes now (tracking state 1 or 2 and
  // no host flag 4).
  bool PageTracksChanges(IPageSite*& page);
  // Sent by the setters of the common levels; visual elements pass it to their painter.
  virtual void NotifyPropertyChange(int32_t /*property*/) {}
  // Replaces the cached facade (CreateFacade of the derived levels).
  void ReplaceFacade(CElementFacade* facade);

  CElement* m_pOwner = nullptr;

 private:
  // A container going away clears the owner link of a child that goes with it.
  friend class CContainerElement;

  // The element's interface for the host runtime.
  class CElementObject final : public IElementObject {
   public:
    explicit CElementObject(CElement& element) : m_element(element) {}
    void AddRef() override { m_element.AddRef(); }
    void Release() override { m_element.Release(); }
    IElementObject* QueryElementObject() override {
      m_element.AddRef();
      return this;
    }
    int32_t Answer1() override { return 1; }
    void Nothing4() override {}
    void Nothing5() override {}
    int32_t Answer2() override { return 2; }
    int32_t Answer0() override { return 0; }
    CElementFacade* GetFacade() override { return m_element.GetFacade(); }

   private:
    CElement& m_element;
  };

  CElementFacade* m_pFacade = nullptr;
  CElementName m_sName;
  uint64_t m_nUniqueId;
  CElementObject m_oElementObject{*this};
  // Last, so that the first 32-bit words of the level above fill the rest of its
  // 8 bytes (every level orders its members so: a page holds thousands of controls).
  int32_t m_nRefCount = 1;
};

// The element's name for messages: "(NULL)" for a null element.
const char16_t* NameOf(const CElement* element);

// A local reference: releases the element when it goes.
class CElementRef {
 public:
  CElementRef() = default;
  // Takes over a reference the caller already holds.
  explicit CElementRef(CElement* element) : m_pElement(element) {}
  CElementRef(const CElementRef&) = delete;
  CElementRef& operator=(const CElementRef&) = delete;
  ~CElementRef() { Reset(); }
  void Reset(CElement* element = nullptr) {
    if (m_pElement) m_pElement->Release();
    m_pElement = element;
  }
  CElement* Get() const { return m_pElement; }
  CElement* operator->() const { return m_pElement; }
  explicit operator bool() const { return m_pElement != nullptr; }

 private:
  CElement* m_pElement = nullptr;
};

}  // namespace qz
