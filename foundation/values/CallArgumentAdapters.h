#pragma once
// Item adapters over language-call data, for the code that opens pages and builds
// URLs from them:
// - CVmValueAdapter presents a runtime list object (a page name or URL with items)
//   as a page target with an item cursor over the selected item;
// - CCallArgumentEnumerator presents the current web request's parameters followed
//   by the arguments of the current language call as one series of items;
// - JoinTemplateParts builds a text from the parts of a template and the items of a
//   list, and keeps the items no part named.
// The host objects are declared with the operations used, each with its position.
#include <cstdint>
#include <vector>

#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/ValueListEnumerator.h"

namespace qz {

// The page-target part of the adapters: the page name or URL, its page kind and
// the element it is meant for (not counted).
struct CPageTargetPart {
  COwnedString sTarget;
  int32_t nKind = 0;
  void* pOwner = nullptr;
  int32_t nFlag = 0;
};

// The page kind of a target text (a page name or an absolute URL); installed by the
// page-opening code.
using PageKindResolver = int32_t (*)(const char16_t* target);

// A sub-item of a runtime list object.
class IVmSubItem {
 public:
  virtual int32_t IsPresent() = 0;               // position 0
  virtual int32_t IsEmptyValue() = 0;            // position 1
  virtual const char16_t* GetItemText() = 0;     // position 2 (null: none)
  virtual const CValue* GetItemValue() = 0;      // position 3 (null: none)

 protected:
  ~IVmSubItem() = default;
};

// A runtime list object: a text (page name or URL) and sub-items.
class IVmListObject {
 public:
  virtual const char16_t* GetText() = 0;                  // position 0
  virtual void Release() = 0;                             // position 7
  virtual IVmSubItem* GetSubItem(int32_t index) = 0;      // position 8

 protected:
  ~IVmListObject() = default;
};

class CVmValueAdapter {
 public:
  // Over a runtime object (one reference taken over: released when the adapter goes).
  CVmValueAdapter(IVmListObject* object, void* owner, PageKindResolver resolver);
  // A target, a page kind and a flag given directly.
  CVmValueAdapter(const char16_t* target, int32_t kind, int32_t flag);
  CVmValueAdapter(const CVmValueAdapter&) = delete;
  CVmValueAdapter& operator=(const CVmValueAdapter&) = delete;
  ~CVmValueAdapter();

  // Selects sub-item `index` and answers the cursor over it.
  IItemCursor* SelectItem(int32_t index);
  const CPageTargetPart& Target() const { return m_target; }
  int32_t GetSelectedIndex() const { return m_nSelected; }

 private:
  class CSubItemCursor final : public IItemCursor {
   public:
    explicit CSubItemCursor(CVmValueAdapter& adapter) : m_adapter(adapter) {}
    int32_t IsPresent() override;
    int32_t IsEmptyValue() override;
    const char16_t* GetItemText() override;
    const char16_t* GetItemName() override { return u""; }
    // The value of the selected sub-item (null when none).
    const CValue* GetValue();

   private:
    CVmValueAdapter& m_adapter;
  };

  CPageTargetPart m_target;
  IVmListObject* m_pObject = nullptr;
  int32_t m_nSelected = -1;
  IVmSubItem* m_pSelected = nullptr;
  CSubItemCursor m_oCursor{*this};
};

// The arguments of the current language call (the component object's argument
// access): false when the call has no argument at that position.
class ICallArgumentSource {
 public:
  [[nodiscard]] virtual bool GetArgument(int32_t position, CValue& out) = 0;

 protected:
  ~ICallArgumentSource() = default;
};

// The parameter list of the current web request.
class IRequestParameterList {
 public:
  virtual int32_t GetCount() = 0;
  // Position 7: the value of parameter `index` as UTF-8 (null: none).
  virtual const char* GetValueUtf8(int32_t index) = 0;
  // Position 8: the size of that value in bytes.
  virtual uint32_t GetValueSize(int32_t index) = 0;
  // Position 10: 1 when parameter `index` is one to hand on; its kind in *kind.
  virtual int32_t IsParameter(int32_t index, int32_t* kind) = 0;

 protected:
  ~IRequestParameterList() = default;
};

class CCallArgumentEnumerator {
 public:
  static constexpr int32_t kFirstArgumentPosition = 2;
  static constexpr int32_t kLastArgumentPosition = 256;

  // Counts the call's arguments from position 2 (stopping at the first position the
  // call lacks). `parameters` is the current request's parameter list when the
  // request parameters are wanted and a request is present, else null; the list
  // stays the caller's and must outlive the enumerator.
  CCallArgumentEnumerator(const char16_t* target, int32_t kind, ICallArgumentSource* call,
                          IRequestParameterList* parameters);
  CCallArgumentEnumerator(const CCallArgumentEnumerator&) = delete;
  CCallArgumentEnumerator& operator=(const CCallArgumentEnumerator&) = delete;

  // The request parameters taken, then the call arguments.
  int32_t Count() const { return static_cast<int32_t>(m_tabParameters.size()) + m_nArguments; }
  // Item `index`: a request parameter below their count, else a call argument.
  // Null when the index is out of range.
  IItemCursor* Item(int32_t index);
  const CPageTargetPart& Target() const { return m_target; }

 private:
  class CParameterCursor final : public IItemCursor {
   public:
    int32_t IsPresent() override { return 1; }
    int32_t IsEmptyValue() override { return m_nSize == 0 ? 1 : 0; }
    const char16_t* GetItemText() override { return m_sValue.GetText(); }
    const char16_t* GetItemName() override { return u""; }
    uint32_t GetValueSize() const { return m_nSize; }
    void Select(IRequestParameterList& list, int32_t index);

   private:
    int32_t m_nSelected = -1;
    COwnedString m_sValue;
    uint32_t m_nSize = 0;
  };

  CPageTargetPart m_target;
  ICallArgumentSource* m_pCall;
  int32_t m_nFirstArgument = 1;
  int32_t m_nArguments = 0;
  IRequestParameterList* m_pParameters;
  CParameterCursor m_oParameterCursor;
  std::vector<int32_t> m_tabParameters;
  CValueCursor m_oArgumentCursor;
};

// A part of a URL template.
class ITemplatePart {
 public:
  // Position 1: 1 or 2 = names a list item by id; 3 = adds nothing; else literal.
  virtual int32_t GetKind() = 0;
  // Position 2: the part's own text (given the list's context); null: none.
  virtual const char16_t* GetText(void* context) = 0;
  // Position 3: the id of the item the part names.
  virtual int32_t GetId() = 0;

 protected:
  ~ITemplatePart() = default;
};

// The list whose items a template names.
class ITemplateItemList {
 public:
  virtual int32_t GetCount() = 0;                     // position 0
  virtual IItemCursor* GetItem(int32_t id) = 0;       // position 1 (null: none)
  virtual void* GetContext() = 0;                     // position 2

 protected:
  ~ITemplateItemList() = default;
};

// The joined text of a template over a list; as a list it offers only the items
// that no template part named, in their original order.
class CJoinedTemplate final : public ITemplateItemList {
 public:
  // The list stays the caller's and must outlive this object.
  explicit CJoinedTemplate(ITemplateItemList& list) : m_list(list) {}
  int32_t GetCount() override { return static_cast<int32_t>(m_tabRemaining.size()); }
  IItemCursor* GetItem(int32_t position) override;
  void* GetContext() override { return m_list.GetContext(); }

  const CRefString& Text() const { return m_sText; }

 private:
  friend CJoinedTemplate* JoinTemplateParts(ITemplateItemList&, ITemplatePart* const*, int32_t, const char*);
  ITemplateItemList& m_list;
  std::vector<int32_t> m_tabRemaining;
  CRefString m_sText;
};

// The parts of the template in order, separated by the first byte of `separator`.
// The caller deletes the answer.
CJoinedTemplate* JoinTemplateParts(ITemplateItemList& list, ITemplatePart* const* parts, int32_t partCount,
                                   const char* separator);

}  // namespace qz
