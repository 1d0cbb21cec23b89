/*
 * Keeps an ordered list of link elements and owns one reference to each, taken when CreateLink
 * makes the link and given back by RemoveLink or RemoveAll. The host sees links only as facades,
 * which lead back to their elements when one is to be removed. Saving writes a count and then the
 * links in list order; loading empties the list first and rebuilds it in that order.
 */
#include "controls/framework/indexed/ChildLinkList.h"

#include <memory>
#include <new>

#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"

namespace qz {

namespace {

// The fewest bytes a saved link can take (its first word), for the count check.
constexpr uint64_t kSmallestLinkBytes = 4;

}  // namespace

CChildLinkList::~CChildLinkList() { RemoveAll(); }

void CChildLinkList::RemoveAll() {
  for (CChildLinkElement* link : *this) {
    if (link) link->Release();
  }
  // Removing the slots does not release the links, so the references are given back in the loop
  // before the pointers are lost.
  RemoveAt(0, Count());
}

CChildLinkElement* CChildLinkList::CreateLink(CElement* owner) {
  auto* link = new CChildLinkElement(owner);
  try {
    Add(link);
  } catch (...) {
    // A link that did not get into the list has no other owner, so its reference is released
    // before the exception goes on.
    link->Release();
    throw;
  }
  return link;
}

CElementFacade* CChildLinkList::AddLink() {
  try {
    CChildLinkElement* link = CreateLink(m_pOwner);
    link->SetLinkNumber(Count());
    // The facade is handed out while the list keeps the link's reference. Running out of memory
    // becomes null; other exceptions pass through.
    return link->GetFacade();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CChildLinkList::RemoveLink(CElementFacade* facade) {
  if (facade == nullptr) return;
  const CElement* element = &facade->GetElement();
  for (int32_t i = 0; i < Count(); ++i) {
    if ((*this)[i] == element) {
      // The pointer is saved first because RemoveAt takes the slot away, and released last because
      // that may destroy the link. A facade whose element is not in the list changes nothing.
      CChildLinkElement* link = (*this)[i];
      RemoveAt(i, 1);
      link->Release();
      return;
    }
  }
}

CElementFacade* CChildLinkList::GetLinkFacade(int32_t index) {
  if (index < 0 || index >= Count()) return nullptr;
  return (*this)[index]->GetFacade();
}

void CChildLinkList::RenumberLinks() {
  for (int32_t i = 0; i < Count(); ++i) (*this)[i]->SetLinkNumber(i);
}

uint32_t CChildLinkList::GetFootprint() {
  uint32_t total = 0;
  for (CChildLinkElement* link : *this) total += link->GetMemoryFootprint(0);
  return total;
}

void CChildLinkList::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CStateBlockWriter block(stream, kVersion);
  stream.WriteDword(Count());
  for (CChildLinkElement* link : *this) link->SaveState(stream, options);
  block.End();
}

void CChildLinkList::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  RemoveAll();
  std::unique_ptr<CStateBlockReader> block;
  // Legacy data has no block around the list, so the reader is made only for the newer form and
  // End is called only when it exists.
  if (!options.Has(CSerialOptions::kLoadLegacy))
    block = std::make_unique<CStateBlockReader>(stream, kVersion, kNewestVersion);
  const int32_t count = stream.ReadDwordValue();
  stream.DecodeCheck(0);
  // Checked before Reserve so that a damaged count cannot ask for huge memory. The product is
  // taken in 64 bits and cannot wrap: a count of 1000 needs at least 4000 bytes left.
  if (count < 0 || static_cast<uint64_t>(count) * kSmallestLinkBytes > stream.Remaining()) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(stream.GetPosition()), int64_t(stream.Remaining()));
  }
  Reserve(count);
  // Each link joins the list before it is loaded, so if its data fails to read, the list still
  // owns it and releases it later.
  for (int32_t i = 0; i < count; ++i) CreateLink(m_pOwner)->LoadState(stream, options);
  if (block) block->End();
}

}  // namespace qz
