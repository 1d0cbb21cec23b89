#include "controls/framework/binding/AttributeItemList.h"

#include "controls/framework/element/Element.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"

namespace qz {

namespace {

constexpr int32_t kAppendMode = 1;
constexpr uint32_t kAttributeTextCodePage = 1252;
constexpr int32_t kAttributeTextMode = 0;  // tagged UTF-8 when tagged, else code page 1252
// The smallest stored entry: its id and an empty text (one zero byte).
constexpr uint32_t kSmallestEntryBytes = 5;

// A text of the block; one that cannot be read (cut short) is an overrun.
void ReadAttributeText(CSerialStream& stream, COwnedString& out) {
  if (!stream.ReadText(out, kAttributeTextMode, kAttributeTextCodePage)) ThrowModuleError(kErrorStreamOverrun);
}

}  // namespace

void CAttributeBinding::SetText(const char16_t* text, const char16_t* defaultSource) {
  CDataBinding& binding = m_oBinding;
  binding.m_sBinding.Set(text);
  if (CDataBinding::IsVariableBinding(text)) return;
  COwnedString parsed(text);
  if (!parsed.IsEmpty() && parsed.FindChar(u'.') < 0) parsed.SetConcat(defaultSource, u".", text);
  binding.Path().SetText(parsed.GetText(), nullptr);
}

bool CAttributeBinding::IsBound() const {
  const char16_t* text = GetText();
  if (!*text) return false;
  return CDataBinding::IsVariableBinding(text) ||
         !const_cast<CDataBinding&>(m_oBinding).Path().Level(0).m_sItem.IsEmpty();
}

void CAttributeItemList::SetOwner(CElement* owner) {
  m_pOwner = owner;
  for (auto& entry : m_tabEntries) {
    COwnedString text(entry->GetText());
    entry->SetText(text.GetText(), m_sSource.GetText());
  }
}

void CAttributeItemList::SetItem(int32_t id, const char16_t* text, int32_t mode) {
  const int32_t found = FindEntry(id);
  CAttributeBinding* entry = nullptr;
  if (mode == kAppendMode || found < 0) {
    m_tabEntries.push_back(CreateEntry(id));
    entry = m_tabEntries.back().get();
  } else {
    entry = m_tabEntries[static_cast<size_t>(found)].get();
  }
  entry->SetText(text, m_sSource.GetText());
}

const char16_t* CAttributeItemList::GetItemName(int32_t id) const {
  const int32_t found = FindEntry(id);
  return found < 0 ? u"" : m_tabEntries[static_cast<size_t>(found)]->GetText();
}

int32_t CAttributeItemList::FindEntry(int32_t id) const {
  for (size_t i = 0; i < m_tabEntries.size(); ++i) {
    if (m_tabEntries[i]->HasAttribute(id)) return static_cast<int32_t>(i);
  }
  return -1;
}

void CAttributeItemList::RenameSource(const char16_t* name) {
  if (m_sSource.Equals(name)) return;
  COwnedString oldSource(m_sSource);
  m_sSource.Set(name);
  for (auto& entry : m_tabEntries) {
    CDataBinding& binding = entry->m_oBinding;
    const char16_t* text = entry->GetText();
    if (CDataBinding::IsVariableBinding(text)) {
      COwnedString rewritten;
      binding.Link().RewriteBindingText(rewritten, text, oldSource.GetText(), name);
      binding.m_sBinding.Assign(rewritten);
    } else if (binding.Path().Level(0).m_sSource.EqualsIgnoreCase(oldSource)) {
      COwnedString same(text);
      entry->SetText(same.GetText(), name);
      binding.Path().RenameSource(name);
    }
  }
}

bool CAttributeItemList::BindAll(IHostExecution* context, CXError* error) {
  for (auto& entry : m_tabEntries) {
    const char16_t* text = entry->GetText();
    if (!*text) continue;
    CItemLink& link = entry->m_oBinding.Link();
    link.SetOwner(m_pOwner ? m_pOwner->GetElementObject() : nullptr);
    if (!link.BindItem(context, m_sSource.GetText(), text, error)) {
      if (error) error->PrependLine(text);
      return false;
    }
  }
  return true;
}

void CAttributeItemList::Save(CSerialStream& stream) const {
  CStateBlockWriter block(stream);
  stream.WriteDword(m_nFillMode);
  stream.WriteTaggedUtf8(m_sSource.GetText(), true);
  stream.WriteTaggedUtf8(m_sSecondText.GetText(), true);
  stream.WriteDword(m_nSavedWord);
  stream.WriteDword(static_cast<int32_t>(m_tabEntries.size()));
  for (const auto& entry : m_tabEntries) {
    stream.WriteDword(entry->GetAttribute());
    stream.WriteTaggedUtf8(entry->GetText(), true);
  }
  block.End();
}

void CAttributeItemList::Load(CSerialStream& stream) {
  m_tabEntries.clear();
  const uint64_t start = stream.GetPosition();
  CStateBlockReader block(stream, LengthOnlyBlock{0});
  // A block that claims more bytes than the data holds was cut short.
  if (block.Length() < 0 || start + static_cast<uint32_t>(block.Length()) > stream.GetLength()) {
    ThrowModuleError(kErrorStreamOverrun);
  }
  m_nFillMode = stream.ReadDwordValue();
  ReadAttributeText(stream, m_sSource);
  ReadAttributeText(stream, m_sSecondText);
  m_nSavedWord = stream.ReadDwordValue();
  const int32_t count = stream.ReadDwordValue();
  if (count < 0 || static_cast<uint64_t>(count) * kSmallestEntryBytes > stream.Remaining()) {
    ThrowModuleError(kErrorStreamOverrun);
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = stream.ReadDwordValue();
    COwnedString text;
    ReadAttributeText(stream, text);
    SetItem(id, text.GetText(), kAppendMode);
  }
  block.End();
}

}  // namespace qz
