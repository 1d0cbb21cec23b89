#include "functions/PaneElementFunctions.h"

#include <cstdint>
#include <vector>

#include "controls/basic/image/ImageControl.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/tables/table/TableControl.h"
#include "engine/PageEngine.h"
#include "engine/page/Page.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefString.h"
#include "functions/CallContext.h"
#include "functions/ListCallSupport.h"

namespace qz {
namespace {

// Result code of an element structure (an object of the runtime).
constexpr uint32_t kPaneElStructureResult = 0x8C;
constexpr int32_t kPaneElStructureMembers = 2;
// The insert of 310027 when the runtime made no structure.
constexpr int32_t kPaneElMadeStructure = 2;

// Releases the runtime's structure when it goes.
class CPaneElStructureHold {
 public:
  explicit CPaneElStructureHold(IHostStructure* structure) : m_structure(structure) {}
  CPaneElStructureHold(const CPaneElStructureHold&) = delete;
  CPaneElStructureHold& operator=(const CPaneElStructureHold&) = delete;
  ~CPaneElStructureHold() {
    if (m_structure) m_structure->Release();
  }

 private:
  IHostStructure* m_structure;
};

CPage* PaneElPageOf(CElement* element) { return element ? dynamic_cast<CPage*>(element->GetPage()) : nullptr; }

CPage* PaneElCurrentPage() {
  CPageEngine* engine = GetPageEngine();
  IEnginePage* current = engine ? engine->GetCurrentPage() : nullptr;
  return current ? dynamic_cast<CPage*>(current->GetPageElement()) : nullptr;
}

// The members of the group (collected afresh from its page).
std::vector<CElement*> PaneElGroupMembers(CElement& group) {
  std::vector<CElement*> members;
  members.reserve(20);
  if (CPage* page = PaneElPageOf(&group)) page->CollectGroupMembers(NameOf(&group), members);
  return members;
}

// What a name designates on the current page: its elements and groups, else the
// runtime's dotted lookup. The answer holds a reference; null without page or element.
CElement* PaneElFindOnCurrentPage(const char16_t* name) {
  constexpr int32_t kPaneElFindBelow = kFindSelf | kFindChildren | kFindDescendants;
  CPage* page = PaneElCurrentPage();
  if (!page || !name || !*name) return nullptr;
  if (CElement* element = page->FindElement(name, nullptr, kPaneElFindBelow)) {
    element->AddRef();
    return element;
  }
  return page->FindElementByPath(name);
}

// Member n (from 1) of the designated group or container, as a structure. n equal to
// the count + 1 gives the empty structure; beyond, 310055. The index is computed in 64
// bits: n - 1 of the smallest integer has no 32-bit value.
void PaneElGroupMember(const CLanguageCall& call, CElement* element, int32_t n) {
  std::vector<CElement*> members;
  int64_t count = 0;
  CContainerElement* container = nullptr;
  if (element && element->AsGroup()) {
    members = PaneElGroupMembers(*element);
    count = static_cast<int64_t>(members.size());
  } else if (element && (container = element->AsContainer()) != nullptr) {
    count = container->GetChildCount();
  } else {
    call.SetError(errors::kErrNotGroupOrContainer, NameOf(element));
    HandBackElementStructure(call, nullptr);
    return;
  }
  const int64_t index = int64_t(n) - 1;
  CElement* member = nullptr;
  if (index >= 0 && index < count) {
    member = container ? container->GetChild(static_cast<int32_t>(index)) : members[static_cast<size_t>(index)];
  } else if (index != count) {
    call.SetError(errors::kErrParameterOutOfRange, 2, n, 1, static_cast<int32_t>(count));
  }
  HandBackElementStructure(call, member);
}

// The image control whose animation is on; null after 310158 (not an image control)
// or 310159 (its animation is off).
CImageControl* PaneElAnimatedImage(const CLanguageCall& call, CElement* element) {
  CImageControl* image = element ? element->AsImage() : nullptr;
  if (!image) {
    CListCall(call).RaiseTypedError(element, errors::kErrNotAnImageControl);
    return nullptr;
  }
  if ((image->GetImageOptions() & kImageOptionList) == 0) {
    CRefString function;
    call.GetCurrentFunctionName(function);
    call.SetError(errors::kErrAnimationOff, function.GetText(), NameOf(image));
    return nullptr;
  }
  return image;
}

// The slideshow commands; a command none of them names builds the list again and starts.
int32_t PaneElAnimate(const CLanguageCall& call, CElement* element, int32_t command) {
  CImageControl* image = PaneElAnimatedImage(call, element);
  if (!image) return 0;
  const bool known = command == kSlideshowStart || (command >= kSlideshowReloadKeep && command <= kSlideshowLast);
  (void)image->RunAnimationCommand(known ? command : kSlideshowReload, call.Error());
  (void)MarkPropertyModified(image, -1);
  return 0;
}

}  // namespace

void HandBackElementStructure(const CLanguageCall& call, CElement* element) {
  IVMCallHost* host = call.Host();
  IHostStructure* structure =
      host ? host->CreateStructure(call.Context()->pCallHandle, kPaneElStructureMembers) : nullptr;
  const CPaneElStructureHold hold(structure);
  if (!structure) {
    call.SetError(errors::kErrOutOfMemory, kPaneElMadeStructure);
  } else {
    (void)structure->SetMemberText(0, element ? NameOf(element) : u"");
    if (element) {
      CElementFacade* facade = element->GetFacade();
      (void)structure->SetMemberFacade(1, facade);
      if (facade) facade->Release();  // the structure holds its own
    }
  }
  call.HandBack(&structure, kPaneElStructureResult);
}

CElement* GetCurrentElement(const CLanguageCall& call) {
  IVMCallHost* host = call.Host();
  CElementFacade* owner = host ? host->GetCodeOwner(call.Context()->pCallHandle) : nullptr;
  return owner ? &owner->GetElement() : nullptr;
}

CElement* GetCurrentControl(const CLanguageCall& call) {
  CElement* element = GetCurrentElement(call);
  return element && element->AsVisual() ? element : nullptr;
}

int32_t GroupMemberStructure(const CLanguageCall& call, void* const* arguments, uint32_t) {
  PaneElGroupMember(call, list_args::FacadeElement(arguments, 0), list_args::Int(arguments, 1));
  return 0;
}

// Column n (from 1) of the table; n equal to the count + 1 selects nothing, beyond
// 310055. A control that is no table records 310010 and selects nothing.
int32_t TableColumnStructure(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CElement* column = nullptr;
  if (CTableControl* table = CListCall(call).GetTableControl(list_args::Element(arguments, 0), -1)) {
    const int32_t n = list_args::Int(arguments, 1);
    const int64_t count = table->GetColumnCount();
    if (n >= 1 && n <= count) {
      column = table->GetTableColumn(n - 1);
    } else if (int64_t(n) != count + 1) {
      call.SetError(errors::kErrParameterOutOfRange, 2, n, 1, static_cast<int32_t>(count));
    }
  }
  HandBackElementStructure(call, column);
  return 0;
}

// A column's table (or looper); a control's page; nothing for anything else.
int32_t HolderStructure(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CElement* element = list_args::FacadeElement(arguments, 0);
  CElement* holder = nullptr;
  if (element && element->AsColumn()) {
    holder = element->GetOwner();
  } else if (element && element->AsControl()) {
    IPageSite* page = element->GetPage();
    holder = page ? page->GetPageElement() : nullptr;
  }
  HandBackElementStructure(call, holder);
  return 0;
}

int32_t IsControlOrGroupName(const CLanguageCall& call, void* const* arguments, uint32_t) {
  const CElementRef found(PaneElFindOnCurrentPage(list_args::Text(arguments, 0)));
  CElement* element = found.Get();
  HandBackBoolean(call, element && (element->AsVisual() || element->AsGroup()));
  return 0;
}

// A group: its members; another visual element: 1; anything else: 0.
int32_t CountGroupMembers(const CLanguageCall& call, void* const* arguments, uint32_t) {
  const CElementRef found(PaneElFindOnCurrentPage(list_args::Text(arguments, 0)));
  CElement* element = found.Get();
  int32_t count = 0;
  if (element && element->AsGroup()) {
    count = static_cast<int32_t>(PaneElGroupMembers(*element).size());
  } else if (element && element->AsVisual()) {
    count = 1;
  }
  HandBackInteger(call, count);
  return 0;
}

int32_t AnimateImageWithCommand(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return PaneElAnimate(call, list_args::Element(arguments, 0), list_args::Int(arguments, 1));
}
int32_t StartImageAnimation(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return PaneElAnimate(call, list_args::Element(arguments, 0), kSlideshowStart);
}
int32_t StopImageAnimation(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return PaneElAnimate(call, list_args::Element(arguments, 0), kSlideshowStop);
}
int32_t FirstAnimatedImage(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return PaneElAnimate(call, list_args::Element(arguments, 0), kSlideshowFirst);
}
int32_t PreviousAnimatedImage(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return PaneElAnimate(call, list_args::Element(arguments, 0), kSlideshowPrevious);
}
int32_t NextAnimatedImage(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return PaneElAnimate(call, list_args::Element(arguments, 0), kSlideshowNext);
}
int32_t LastAnimatedImage(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return PaneElAnimate(call, list_args::Element(arguments, 0), kSlideshowLast);
}

// The image shown becomes number n (from 1, wrapping into the list).
int32_t SetAnimatedImageNumber(const CLanguageCall& call, void* const* arguments, uint32_t) {
  if (CImageControl* image = PaneElAnimatedImage(call, list_args::Element(arguments, 0))) {
    image->SetCurrentImageNumber(list_args::Int(arguments, 1));
    (void)MarkPropertyModified(image, -1);
  }
  return 0;
}
// The number (from 1) of the image shown; 0 without image.
int32_t AnimatedImageNumber(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CImageControl* image = PaneElAnimatedImage(call, list_args::Element(arguments, 0));
  HandBackInteger(call, image && image->GetImageCount() > 0 ? image->GetCurrentImage() + 1 : 0);
  return 0;
}
int32_t AnimatedImageCount(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CImageControl* image = PaneElAnimatedImage(call, list_args::Element(arguments, 0));
  HandBackInteger(call, image ? image->GetImageCount() : 0);
  return 0;
}

// From the element whose code runs up its owners, the first table: its valid current
// row + 1; 0 when there is none.
int32_t CurrentTableRowOfCode(const CLanguageCall& call, void* const*, uint32_t) {
  int64_t row = -1;
  for (CElement* element = GetCurrentElement(call); element; element = element->GetOwner()) {
    if (CTableControl* table = element->AsTable()) {
      row = table->GetValidCurrentRow();
      break;
    }
  }
  HandBackInteger(call, row >= 0 && row < INT32_MAX ? static_cast<int32_t>(row + 1) : 0);
  return 0;
}

}  // namespace qz
