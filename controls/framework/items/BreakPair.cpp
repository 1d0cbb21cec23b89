/*
 * Holds a header and a footer break as one element, together with a text, a number and an optional
 * attached object. Both breaks exist from construction to destruction, so the other methods use
 * them without null checks. Searches, owner changes and serialization are passed on to the two,
 * header first. Saving and loading must keep the same order of fields, and loading also accepts an
 * older layout.
 */
#include "controls/framework/items/BreakPair.h"

#include "controls/framework/control/Control.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/items/ItemCreators.h"
#include "controls/framework/items/ItemState.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/serial/StateBlock.h"

namespace qz {

namespace {

constexpr int32_t kFindBreakFlag = 0x1;
// Clears the two lowest bits before a search inside a break: flags of 0x7 go on as 0x4.
constexpr int32_t kInnerFindMask = ~0x3;

// A break until the looper kinds install theirs: a control of the break kind.
class CPlainBreak final : public CControl, public IBreakBand {
 public:
  CPlainBreak(CElement* owner, int32_t headerFlag) : CControl(owner, 0), m_nHeaderFlag(headerFlag) {}
  int32_t GetTypeCode() const override { return CBreakPair::kBreakType; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t IsHeader() const { return m_nHeaderFlag; }
  void SetBandHeader(bool header) override { m_nHeaderFlag = header ? 1 : 0; }
  int32_t GetBandHeight() override { return GetHeight(); }
  void SetBandHeight(int32_t height) override { SetSize(GetWidth(), height); }

 private:
  int32_t m_nHeaderFlag;
};

CElement* MakePlainBreak(CElement* owner, int32_t headerFlag) { return new CPlainBreak(owner, headerFlag); }

// A break (flag 1: the header, 0: the footer) with one reference: the band of the
// registry's row (which makes headers), else a plain break control.
CElement* MakeBreak(CElement* owner, int32_t headerFlag) {
  CElement* made = nullptr;
  // Success needs both the answer 1 and an object. What was made must also implement IBreakBand,
  // or it cannot be told whether it is a header.
  if (CreateControl(kTypeBreak, owner, false, made) == 1 && made) {
    if (auto* band = dynamic_cast<IBreakBand*>(made)) {
      band->SetBandHeader(headerFlag != 0);
      return made;
    }
    // The rejected control still carries its creation reference; without this it would leak.
    made->Release();
  }
  return MakePlainBreak(owner, headerFlag);
}

// The small facade: its one operation gives both breaks an owner.
class CBreakPairFacade final : public CElementFacade {
 public:
  explicit CBreakPairFacade(CBreakPair& pair) : CElementFacade(pair) {}
  virtual void SetBreaksOwner(CElement* owner) noexcept {
    // The method is noexcept, so an exception leaving it would end the process; the work runs
    // inside the guard.
    GuardedEntry([&] { static_cast<CBreakPair&>(GetElement()).SetBreaksOwner(owner); });
  }
};

}  // namespace

CBreakPair::CBreakPair(CElement* owner)
    : CElement(owner), m_pHeader(MakeBreak(owner, 1)), m_pFooter(nullptr) {
  // The destructor does not run for an object whose constructor throws, so the header already made
  // has to be released by hand.
  try {
    m_pFooter = MakeBreak(owner, 0);
  } catch (...) {
    m_pHeader->Release();
    throw;
  }
}

CBreakPair::~CBreakPair() {
  m_pHeader->Release();
  m_pFooter->Release();
  if (m_pAttached) m_pAttached->Release();
}

CElementFacade* CBreakPair::CreateFacade() {
  auto* facade = new CBreakPairFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// Takes over the caller's reference: none is added here, and the destructor or the next call
// releases it. Null just detaches the present object.
int32_t CBreakPair::SetAttachedObject(IHostCountedObject* object) {
  if (m_pAttached) m_pAttached->Release();
  m_pAttached = object;
  return 1;
}

// Answers only when bit 0 of the flags is set. The header wins if both match, and the result
// carries no added reference.
CElement* CBreakPair::FindBreak(const char16_t* name, const char* alias, int32_t flags) {
  if (!(flags & kFindBreakFlag)) return nullptr;
  if (m_pHeader->MatchesName(name, alias)) return m_pHeader;
  if (m_pFooter->MatchesName(name, alias)) return m_pFooter;
  return nullptr;
}

// Looks inside the breaks, not at their own names. On success breakOut tells which break held the
// element; otherwise it is null.
CElement* CBreakPair::FindInBreaks(const char16_t* name, const char* alias, int32_t flags, CElement*& breakOut) {
  breakOut = nullptr;
  if (flags == 0) return nullptr;
  for (CElement* candidate : {m_pHeader, m_pFooter}) {
    if (CElement* found = candidate->FindElement(name, alias, flags & kInnerFindMask)) {
      breakOut = candidate;
      return found;
    }
  }
  return nullptr;
}

void CBreakPair::SetBreaksOwner(CElement* owner) {
  m_pHeader->SetOwner(owner);
  m_pFooter->SetOwner(owner);
}

// A control goes through the checked load, which is given the break type; any other element loads
// its state directly.
void CBreakPair::LoadBreak(CElement* breakElement, CSerialStream& stream, const CSerialOptions& options) {
  if (CControl* control = breakElement->AsControl()) {
    control->LoadChecked(stream, options, nullptr, kBreakType);
  } else {
    breakElement->LoadState(stream, options);
  }
}

void CBreakPair::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CElement::SaveState(stream, options);
  // When a level is selected only the base state is written. LoadState makes the same test, and
  // the two must agree or the reader would lose its place.
  if (CSerialOptions::CopyForLevel(options, kTypeBreakPair).nLevelType != -1) return;
  // Keeps the option bits but resets the level fields, so the caller's level choice does not reach
  // the breaks.
  const CSerialOptions inner{options.nBits, -1, -1};
  CStateBlockWriter block(stream, kVersion);
  m_pHeader->SaveState(stream, inner);
  m_pFooter->SaveState(stream, inner);
  WriteItemText(stream, m_sText.GetText());
  stream.WriteDword(m_nFirst);
  block.End();
}

void CBreakPair::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CElement::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeBreakPair).nLevelType != -1) return;
  const CSerialOptions inner{options.nBits, -1, -1};
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    // The older form: two visibility words, and no block length.
    stream.ReadBoundedInt(kVersion, kNewestVersion);
    // Both words stand before the breaks in the stream, so they are read first, even if a break is
    // no container and has no use for its word.
    const bool headerVisible = stream.ReadDwordValue() != 0;
    const bool footerVisible = stream.ReadDwordValue() != 0;
    if (CContainerElement* header = m_pHeader->AsContainer()) header->SetVisible(headerVisible, true);
    if (CContainerElement* footer = m_pFooter->AsContainer()) footer->SetVisible(footerVisible, true);
    LoadBreak(m_pHeader, stream, inner);
    LoadBreak(m_pFooter, stream, inner);
    ReadItemText(stream, m_sText, 0);
    m_nFirst = stream.ReadDwordValue();
    return;
  }
  CStateBlockReader block(stream, kVersion, kNewestVersion);
  LoadBreak(m_pHeader, stream, inner);
  LoadBreak(m_pFooter, stream, inner);
  ReadItemText(stream, m_sText, 0);
  m_nFirst = stream.ReadDwordValue();
  block.End();
}

// If construction throws, the caller's pointer keeps its former value.
int32_t CreateBreakPair(CElement** out, CElement* parent) {
  *out = new CBreakPair(parent);
  return 1;
}

}  // namespace qz
