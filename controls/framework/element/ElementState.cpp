// The saved state of the common element levels (element, alias, container, caption),
// the saved child lists and the buffer helpers.
//
// Every level block goes through CStateBlockWriter / CStateBlockReader: the version
// tag, the length counting itself, the accepted range (310014 below, 310084 above),
// the bound that stops reads at the block's end (310011) and the end check.
#include <algorithm>
#include <iterator>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "controls/framework/control/Control.h"

#include "controls/framework/element/CloneLinks.h"
#include "controls/framework/element/CloneRecord.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/KeptState.h"
#include "controls/framework/element/PageAliases.h"
#include "controls/framework/element/SavedChildren.h"
#include "controls/framework/element/SavedFields.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/TextConversion.h"

namespace qz {
namespace {

constexpr int32_t kElementVersion = 20100;
constexpr int32_t kElementLastVersion = 20199;
constexpr int32_t kAliasVersion = 20300;
constexpr int32_t kAliasLastVersion = 20399;
constexpr int32_t kContainerVersion = 20405;
constexpr int32_t kContainerFirstVersion = 20400;
constexpr int32_t kContainerLastVersion = 20499;
constexpr int32_t kCaptionVersion = 20500;
constexpr int32_t kCaptionLastVersion = 20599;
// Clone states of an element in its clone record.
constexpr int32_t kCloneRoot = 2;
constexpr int32_t kCloneMember = 3;
constexpr int32_t kCaptionValueVersion = 19101;
constexpr int32_t kCaptionValueLastVersion = 19199;
constexpr int32_t kChildListVersion = 20000;
constexpr int32_t kChildListLastVersion = 20099;
constexpr int32_t kPropertySetWords = 5;
// Saved child lists nest no deeper than this (deeper bytes are refused as damaged).
constexpr int32_t kMaxSavedNesting = 200;
constexpr uint32_t kBufferGrowth = 65536;

[[noreturn]] void RaiseUnreadable(CSerialStream& stream) {
  ThrowModuleError(errors::kErrStreamOverrun, int64_t(stream.GetPosition()), int64_t(stream.Remaining()));
}

void ReadTextField(CSerialStream& stream, COwnedString& out, int32_t mode) {
  if (savedfield::PassEmpty(stream, mode)) {
    out.Set(nullptr);
  } else if (!stream.ReadText(out, mode, kCodePage1252)) {
    RaiseUnreadable(stream);
  }
}

void WriteTextField(CSerialStream& stream, const char16_t* text) { savedfield::Write(stream, text); }

void WritePropertySet(CSerialStream& stream, const uint32_t* words) {
  int32_t values[kPropertySetWords];
  for (int32_t i = 0; i < kPropertySetWords; ++i) values[i] = static_cast<int32_t>(words[i]);
  stream.WriteIntArray(values, kPropertySetWords);
}

void ReadPropertySet(CSerialStream& stream, uint32_t* words) {
  int32_t values[kPropertySetWords];
  const int32_t zero = 0;
  stream.ReadIntArray(values, kPropertySetWords, &zero);
  for (int32_t i = 0; i < kPropertySetWords; ++i) words[i] = static_cast<uint32_t>(values[i]);
}

// The saved form of a container's values table as every container starts with it.
const savedfield::CFieldForm& DefaultKeyedValues() {
  static const savedfield::CFieldForm form =
      savedfield::CFieldForm::Of([](CSerialStream& stream) { CKeyedValueTable().Save(stream); });
  return form;
}

thread_local int32_t tlsSavedNesting = 0;
// The child a saved child list has just made and is loading: its own child list
// starts empty, below owners whose kept bytes the list's container forgot already.
thread_local const CContainerElement* tlsFreshChild = nullptr;

// Marks the child for the time of its load only (the mark never outlives it).
class CFreshChildMark {
 public:
  explicit CFreshChildMark(const CContainerElement* child) { tlsFreshChild = child; }
  CFreshChildMark(const CFreshChildMark&) = delete;
  CFreshChildMark& operator=(const CFreshChildMark&) = delete;
  ~CFreshChildMark() { tlsFreshChild = nullptr; }
};

class CNestingGuard {
 public:
  explicit CNestingGuard(CSerialStream& stream) {
    if (++tlsSavedNesting > kMaxSavedNesting) {
      --tlsSavedNesting;
      ThrowModuleError(errors::kErrStreamOverrun, int64_t(stream.GetPosition()), int64_t(kMaxSavedNesting));
    }
  }
  CNestingGuard(const CNestingGuard&) = delete;
  CNestingGuard& operator=(const CNestingGuard&) = delete;
  ~CNestingGuard() { --tlsSavedNesting; }
};

}  // namespace

// --- CElement ---

void CElement::SaveState(CSerialStream& stream, const CSerialOptions& /*options*/) {
  CStateBlockWriter block(stream, kElementVersion);
  WriteTextField(stream, GetName());
  stream.WriteQword(static_cast<int64_t>(m_nUniqueId));
  block.End();
}

void CElement::ReadNameAndIdentifier(CSerialStream& stream, CElementName& name, uint64_t& id) {
  // During a page load the name joins the memory of the load's elements.
  CElementName read;
  char16_t* text = nullptr;
  if (!savedfield::PassEmpty(stream, 0) &&
      !stream.ReadTextInRoom(&CElementName::TextRoom, CElementArena::Current(), text, 0, kCodePage1252)) {
    RaiseUnreadable(stream);
  }
  read.Adopt(text);
  id = static_cast<uint64_t>(stream.ReadQwordValue());
  name = std::move(read);
}

void CElement::LoadNameAndIdentifier(CSerialStream& stream) {
  CElementName name;
  uint64_t id = 0;
  ReadNameAndIdentifier(stream, name, id);
  TakeNameAndIdentifier(name, id);
}

void CElement::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  // The older control layout has no element block: the control level reads it all.
  if (options.Has(CSerialOptions::kLoadLegacy)) return;
  CStateBlockReader block(stream, kElementVersion, kElementLastVersion);
  LoadNameAndIdentifier(stream);
  block.End();
}

void CElement::SaveToBuffer(CByteBuffer& buffer) { SaveToBufferWithOptions(buffer, CSerialOptions{}); }

void CElement::SaveToBufferEx(CByteBuffer& buffer, bool withChildren) {
  CSerialOptions options;
  if (!withChildren) options.nBits = 1u << CSerialOptions::kSaveNoChildren;
  SaveToBufferWithOptions(buffer, options);
}

void CElement::SaveToBufferWithOptions(CByteBuffer& buffer, const CSerialOptions& options) {
  CSerialStream stream(0, kBufferGrowth);
  SaveState(stream, options);
  buffer.Assign(stream.GetData(), static_cast<int32_t>(stream.GetLength()));
}

void CElement::LoadFromBufferWithOptions(const CByteBuffer& buffer, const CSerialOptions& options) {
  CSerialStream stream(0, kBufferGrowth);
  if (buffer.GetSize() > 0) stream.Write(buffer.GetData(), static_cast<uint32_t>(buffer.GetSize()));
  stream.Rewind();
  LoadState(stream, options);
}

int32_t CElement::CopyStateFrom(CElement& source) {
  const uint32_t mark = CCloneLinks::Mark();
  try {
    CSerialStream stream(0, kBufferGrowth);
    source.SaveState(stream, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kSaveCloneCopy));
    // A control's state starts with its type code, which the load does not read.
    stream.Seek(AsControl() ? 4 : 0, kSeekFromStart);
    LoadState(stream, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadCloneCopy));
  } catch (...) {
    CCloneLinks::ForgetSince(mark);
    throw;
  }
  CCloneLinks::ForgetSince(mark);
  return 1;
}

// --- CContainerElement ---

void CContainerElement::SetSharedValue(const CValue& value) {
  CValue*& shared = ContainerRare().pSharedValue;
  if (!shared) shared = new CValue();
  shared->Assign(value);
}

void CContainerElement::KeepRareText(COwnedString CContainerRare::*field, COwnedString& text) {
  if (m_pContainerRare || text.Get()) ContainerRare().*field = std::move(text);
}

void CContainerElement::SaveChildList(CSerialStream& stream, const CSerialOptions& options) {
  CStateBlockWriter list(stream);
  const CSerialOptions childOptions{options.nBits, -1, -1};
  // The children to save, taken before any is saved: on the stack for most containers.
  CElement* inPlace[32];
  std::vector<CElement*> more;
  CElement** saved = inPlace;
  size_t count = 0;
  if (!options.Has(CSerialOptions::kSaveNoChildren)) {
    if (m_tabChildren.size() > std::size(inPlace)) {
      more.resize(m_tabChildren.size());
      saved = more.data();
    }
    const bool dropClones = options.Has(CSerialOptions::kSaveCloneCopy) && (m_nOptions & kOptionNoSavedClones);
    for (CElement* child : m_tabChildren) {
      if (dropClones && child->GetCloneState() == 2) continue;
      saved[count++] = child;
    }
  }
  stream.WriteDword(static_cast<int32_t>(count));
  // In a page's state save, a control that did not change copies its last bytes.
  CKeptStateSave* kept = CurrentKeptStateSave(stream, childOptions.nBits);
  for (CElement* child : std::span<CElement*>(saved, count)) {
    // A control's state starts with its type code; the list names any other child.
    if (!child->SavesTypeCode()) stream.WriteDword(child->GetTypeCode());
    CControl* control = kept ? child->AsControl() : nullptr;
    if (control) {
      control->SaveStateKept(stream, childOptions, *kept);
    } else {
      child->SaveState(stream, childOptions);
    }
  }
  list.End();
}

void CContainerElement::LoadChildList(CSerialStream& stream, const CSerialOptions& options) {
  CNestingGuard nesting(stream);
  const int32_t count = stream.ReadDwordValue();
  // Every child starts with its 32-bit type code: a count the bytes cannot hold is
  // refused before anything is removed or made.
  stream.DecodeCheck(0);
  if (count < 0 || uint64_t(count) * 4 > stream.Remaining()) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(count), int64_t(stream.Remaining()));
  }
  // A fresh child has nothing to remove and nothing above it to forget.
  const bool fresh = std::exchange(tlsFreshChild, nullptr) == this && m_tabChildren.empty();
  if (!fresh) RemoveAllChildren();
  // The children were saved whole, every level of each (SaveChildList): the level this
  // container was loaded for is its own, not theirs.
  const CSerialOptions childOptions{options.nBits, -1, -1};
  m_tabChildren.reserve(static_cast<size_t>(count));  // bounded by the bytes left
  for (int32_t i = 0; i < count; ++i) {
    const int32_t type = stream.ReadDwordValue();
    CElementRef child(CreateSavedChild(type, this));
    AddLoadedChild(child.Get());
    CFreshChildMark mark(child->AsContainer());
    child->LoadState(stream, childOptions);
  }
  // The children read their aliases in place, after joining the tree.
  if (count > 0) {
    if (CPageAliasIndex* index = PageAliasIndexOf(GetPage())) index->MarkBehind();
  }
}

void CContainerElement::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CElement::SaveState(stream, options);
  {
    CStateBlockWriter alias(stream, kAliasVersion);
    stream.WriteText(m_sAlias.GetText());
    alias.End();
  }
  CStateBlockWriter block(stream, kContainerVersion);
  SaveChildList(stream, options);
  stream.WriteDword(static_cast<int32_t>(m_nOptions));
  stream.WriteDword(m_nState);
  const CContainerRare& rare = ContainerRareView();
  WriteTextField(stream, rare.sGroups.GetText());
  WriteTextField(stream, rare.sHtmlClass.GetText());
  stream.WriteDword(rare.nExtra);
  if (m_pContainerRare) {
    m_pContainerRare->oKeyedValues.Save(stream);
  } else if (!DefaultKeyedValues().Write(stream)) {
    CKeyedValueTable().Save(stream);
  }
  WriteTextField(stream, nullptr);  // an empty text kept in the layout
  stream.WriteDword(rare.pSharedValue ? 1 : 0);
  if (rare.pSharedValue) rare.pSharedValue->Save(stream);
  block.End();
  if (options.Has(CSerialOptions::kSaveCloneCopy)) {
    stream.WriteDword(static_cast<int32_t>(CCloneLinks::Register(this)));
  }
  if (options.Has(CSerialOptions::kSavePropertySets)) {
    WritePropertySet(stream, rare.tabLayoutA);
    WritePropertySet(stream, rare.tabLayoutB);
  }
}

void CContainerElement::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  if (options.Has(CSerialOptions::kLoadLegacy)) return;
  CElement::LoadState(stream, options);
  if (CPageAliasIndex* index = m_pAliasIndex) {
    // The alias is read in place: the element leaves the page's index under the alias
    // it had and is entered again under its new one when the index is next consulted.
    MoveToAliasIndex(nullptr);
    index->MarkBehind();
  }
  {
    CStateBlockReader alias(stream, kAliasVersion, kAliasLastVersion);
    if (!ReadAliasText(stream, m_sAlias)) RaiseUnreadable(stream);
    alias.End();
  }
  CStateBlockReader block(stream, kContainerFirstVersion, kContainerLastVersion);
  const int32_t version = block.Version();
  {
    CStateBlockReader list(stream, LengthOnlyBlock{0});
    if (options.Has(CSerialOptions::kLoadSkipChildren)) {
      list.Skip();
    } else {
      LoadChildList(stream, options);
      list.End();
    }
  }
  m_nOptions = static_cast<uint32_t>(stream.ReadDwordValue());
  m_nFlags = (m_nOptions & kOptionVisible) ? (m_nFlags | kFlagShownVisible) : (m_nFlags & ~kFlagShownVisible);
  m_nState = stream.ReadDwordValue();
  m_nStateShown = m_nState;
  {
    COwnedString text;
    ReadTextField(stream, text, kTextModeTaggedOrZero);
    KeepRareText(&CContainerRare::sGroups, text);
  }
  if (version > 20400) {
    COwnedString text;
    ReadTextField(stream, text, kTextModeTaggedOrZero);
    KeepRareText(&CContainerRare::sHtmlClass, text);
  }
  if (version > 20401) SetExtra(stream.ReadDwordValue());
  if (version > 20402) {
    // Most controls keep no values: their empty table is not made, nor read.
    if (m_pContainerRare || !DefaultKeyedValues().Pass(stream)) {
      CKeyedValueTable keyed;
      keyed.Load(stream);
      if (m_pContainerRare || !keyed.IsDefault()) ContainerRare().oKeyedValues = std::move(keyed);
    }
  }
  if (version > 20404) {
    if (!savedfield::PassEmpty(stream, kTextModeTaggedOrZero) && !stream.SkipText(kTextModeTaggedOrZero)) {
      RaiseUnreadable(stream);
    }
  } else if (version == 20404) {
    // This version kept the background image here as a text.
    COwnedString image;
    ReadTextField(stream, image, kTextModeTaggedOrZero);
    if (image.Length() > 0) {
      CValue value;
      RequireRefOk(value.SetText(image.GetText()));
      SetSharedValue(value);
    }
  }
  if (version > 20404) {
    if (stream.ReadDwordValue() == 1) {
      auto* shared = new CValue();
      try {
        shared->Load(stream);
      } catch (...) {
        CValue::DeleteShared(shared);
        throw;
      }
      CValue*& held = ContainerRare().pSharedValue;
      if (held) CValue::DeleteShared(held);
      held = shared;
    } else if (CValue* held = GetSharedValue()) {
      CValue::DeleteShared(held);
      m_pContainerRare->pSharedValue = nullptr;
    }
  }
  block.End();
  if (options.Has(CSerialOptions::kLoadCloneCopy)) {
    CElementRef origin(CCloneLinks::Take(static_cast<uint32_t>(stream.ReadDwordValue())));
    CopyFromOrigin(*origin.Get());
  }
  if (options.Has(CSerialOptions::kLoadPropertySets)) {
    uint32_t a[kPropertySetWords];
    uint32_t b[kPropertySetWords];
    ReadPropertySet(stream, a);
    ReadPropertySet(stream, b);
    // Words that are all zero (what most controls hold) make nothing.
    const auto zero = [](const uint32_t* words) {
      return std::all_of(words, words + kPropertySetWords, [](uint32_t w) { return w == 0; });
    };
    if (m_pContainerRare || !zero(a) || !zero(b)) {
      std::copy(a, a + kPropertySetWords, ContainerRare().tabLayoutA);
      std::copy(b, b + kPropertySetWords, ContainerRare().tabLayoutB);
    }
  }
}

void CContainerElement::CopyFromOrigin(CElement& origin) {
  // The nearest clone record from the origin upward: a copy of the clone root takes the
  // alias the record maps the origin to and a clone record of its own with the record's
  // text; a copy of another element of the clone takes the alias only.
  CCloneRecord* record = nullptr;
  for (CElement* element = &origin; element && !record; element = element->GetOwner()) {
    if (CContainerElement* container = element->AsContainer()) record = container->GetCloneRecord();
  }
  const int32_t state = record ? record->GetCloneState(origin) : 0;
  if (state == kCloneRoot || state == kCloneMember) {
    const char* mapped = record->GetAliasFor(origin);
    const char* alias = origin.GetAlias();
    if (mapped && *mapped && alias && *alias) SetAlias(mapped);
    if (state == kCloneRoot) SetCloneRecord(new CCloneRecord(*this, record->GetText()));
  }
  // An origin without an attached object: the host of its code makes one for the copy.
  if (!origin.GetAttachedObject()) AttachHostObjectFrom(origin);
}

void CContainerElement::SaveChildren(CSerialStream& stream, const CSerialOptions& options) {
  stream.WriteDword(kChildListMarker);
  CStateBlockWriter block(stream, kChildListVersion);
  stream.WriteDword(0);  // the count, patched below
  const uint32_t countAt = stream.GetPosition() - 4;
  int32_t count = 0;
  if (!options.Has(CSerialOptions::kSaveNoChildren)) {
    const CSerialOptions childOptions{options.nBits, -1, -1};
    for (CElement* child : m_tabChildren) {
      child->SaveState(stream, childOptions);
      ++count;
    }
  }
  const uint32_t end = stream.GetPosition();
  stream.Seek(countAt, kSeekFromStart);
  stream.WriteDword(count);
  stream.Seek(end, kSeekFromStart);
  stream.WriteDword(static_cast<int32_t>(m_nOptions));
  block.End();
}

void CContainerElement::LoadChildren(CSerialStream& stream, const CSerialOptions& options) {
  if (stream.ReadOptionalTag(kChildListMarker) != 2) {
    LoadChildList(stream, options);
    return;
  }
  CStateBlockReader block(stream, kChildListVersion, kChildListLastVersion);
  LoadChildList(stream, options);
  m_nOptions = static_cast<uint32_t>(stream.ReadDwordValue()) | kOptionVisible;
  block.End();
}

// --- CCaptionedElement ---

void CCaptionedElement::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CContainerElement::SaveState(stream, options);
  CStateBlockWriter block(stream, kCaptionVersion);
  CStateBlockWriter caption(stream, kCaptionValueVersion);
  m_oCaption.Save(stream);
  stream.WriteDword(m_nCaptionState);
  caption.End();
  block.End();
}

void CCaptionedElement::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  if (options.Has(CSerialOptions::kLoadLegacy)) return;
  CContainerElement::LoadState(stream, options);
  CStateBlockReader block(stream, kCaptionVersion, kCaptionLastVersion);
  CStateBlockReader caption(stream, kCaptionValueVersion, kCaptionValueLastVersion);
  m_oCaption.Load(stream);
  m_nCaptionState = stream.ReadDwordValue();
  caption.End();
  block.End();
}

}  // namespace qz
