// The saved state of the visual and control levels (blocks 606 and 627), the older
// control layout that carries no element, alias, container or caption blocks, and
// the control's buffer helpers.
#include <new>

#include "controls/framework/control/Control.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/element/PageAliases.h"
#include "controls/framework/element/SavedChildren.h"
#include "controls/framework/element/SavedFields.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextConversion.h"

namespace qz {
namespace {

// The writer stamps its current version while the readers take a range: 602 to 699 for the visual
// block, 606 to 699 for the control block. A new field needs a higher version within that range
// and a matching test in the loader, as CControl::LoadState does for 626 and 627.
constexpr int32_t kVisualVersion = 606;
constexpr int32_t kVisualFirstVersion = 602;
constexpr int32_t kVisualLastVersion = 699;
constexpr int32_t kControlVersion = 627;
constexpr int32_t kControlFirstVersion = 606;
constexpr int32_t kControlLastVersion = 699;
constexpr int32_t kCaptionValueVersion = 19101;
constexpr int32_t kCaptionValueLastVersion = 19199;
// In the current layout this number stands directly after the four-byte type code. 20100 is
// 0x4E84, so LoadFromBuffer looks for the bytes 84 4E 00 00 at offsets 4 to 7.
constexpr int32_t kElementBlockTag = 20100;
constexpr uint32_t kControlBufferGrowth = 65536;
constexpr uint32_t kBindFlag3 = 1u << 3;
constexpr uint32_t kBindFlag8 = 1u << 8;
// Bits 4 to 7 together, 0xF0. The older layout sets or clears them as one group.
constexpr uint32_t kBindMoveResizeBits = (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7);

// Reports the position and the bytes left at the moment of failure. Being noreturn, it lets
// callers use it as the last branch without a value to return.
[[noreturn]] void RaiseUnreadableField(CSerialStream& stream) {
  ThrowModuleError(errors::kErrStreamOverrun, int64_t(stream.GetPosition()), int64_t(stream.Remaining()));
}

// An empty field leaves a null text, so a null and an empty text saved alike cannot be told apart
// after loading. A field that cannot be read throws.
void ReadOwned(CSerialStream& stream, COwnedString& out, int32_t mode, uint32_t codePage = kCodePage1252) {
  if (savedfield::PassEmpty(stream, mode)) {
    out.Set(nullptr);
  } else if (!stream.ReadText(out, mode, codePage)) {
    RaiseUnreadableField(stream);
  }
}

// The counted-string twin of ReadOwned, with the same order: the empty field is tried first, then
// the text, and a failure throws.
void ReadCounted(CSerialStream& stream, CRefString& out, int32_t mode, uint32_t codePage = kCodePage1252) {
  if (savedfield::PassEmpty(stream, mode)) {
    out.Empty();
  } else if (!stream.ReadRefText(out, mode, codePage)) {
    RaiseUnreadableField(stream);
  }
}

void WriteField(CSerialStream& stream, const char16_t* text) { savedfield::Write(stream, text); }

// The saved field of the default cursor.
const savedfield::CFieldForm& DefaultCursorField() {
  // Built once, on first use, by running the ordinary field writer, so the prepared bytes follow
  // any change to WriteField or the default text.
  static const savedfield::CFieldForm form =
      savedfield::CFieldForm::Of([](CSerialStream& stream) { WriteField(stream, CVisualElement::kDefaultCursor); });
  return form;
}

// The order left, top, right, bottom is part of the saved format and has to stay the same as in
// ReadBox.
void WriteBox(CSerialStream& stream, const CBox& box) {
  stream.WriteFields(box.nLeft, box.nTop, box.nRight, box.nBottom);
}

CBox ReadBox(CSerialStream& stream) {
  CBox box;
  stream.ReadFields(box.nLeft, box.nTop, box.nRight, box.nBottom);
  return box;
}

// The count comes first, then four bytes for each number: a list of three takes 16 bytes.
void WriteNumberList(CSerialStream& stream, const CNumberList& list) {
  stream.WriteDword(static_cast<int32_t>(list.Numbers().size()));
  for (int32_t number : list.Numbers()) stream.WriteDword(number);
}

// Numbers equal to `skip` are read but not kept. The count is checked against the
// bytes left before anything is read.
void ReadNumberList(CSerialStream& stream, CNumberList& list, int32_t skip) {
  const int32_t count = stream.ReadDwordValue();
  stream.DecodeCheck(0);
  // The product is formed in 64 bits because a 32-bit one could wrap: a count of 0x40000000 times
  // 4 would become 0 and pass the test. The list is cleared only after this check, so a bad count
  // leaves its old contents alone.
  if (count < 0 || uint64_t(count) * 4 > stream.Remaining()) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(count), int64_t(stream.Remaining()));
  }
  list.Clear();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t number = stream.ReadDwordValue();
    if (number != skip) list.Insert(number);
  }
}

void WriteStateBitsBlock(CSerialStream& stream, uint64_t bits) {
  // The low half goes first: 0x0000000100000002 is saved as the pair 2, 1.
  const int32_t words[2] = {static_cast<int32_t>(bits), static_cast<int32_t>(bits >> 32)};
  stream.WriteIntPairBlock(words);
}

// The saved block of the state bits every element starts with (all set).
const savedfield::CFieldForm& AllStateBitsBlock() {
  static const savedfield::CFieldForm form =
      savedfield::CFieldForm::Of([](CSerialStream& stream) { WriteStateBitsBlock(stream, ~uint64_t{0}); });
  return form;
}

void WriteStateBits(CSerialStream& stream, uint64_t bits) {
  // The prepared block is tried only when all bits are set. If its Write returns false, the block
  // is written the ordinary way, so the bits reach the stream on either path.
  if (bits != ~uint64_t{0} || !AllStateBitsBlock().Write(stream)) WriteStateBitsBlock(stream, bits);
}

uint64_t ReadStateBits(CSerialStream& stream) {
  // A successful Pass has already moved the stream beyond the block, so nothing more may be read
  // for it.
  if (AllStateBitsBlock().Pass(stream)) return ~uint64_t{0};
  int32_t words[2];
  stream.ReadIntPairBlock(words);
  // Each half goes through uint32_t before widening. Without that, a low word of -1 would be
  // sign-extended and set the upper 32 bits as well.
  return uint64_t(uint32_t(words[0])) | (uint64_t(uint32_t(words[1])) << 32);
}

// A value read from an older layout: an 8-bit text becomes wide, read in the
// control's code page.
void WidenIfNarrow(CHeldValue& value, uint32_t codePage) {
  // Values of other types, wide text included, are left as they are.
  if (CValue::IsNarrowTextType(value.GetTypeCode())) WidenTextValueIn(value.Get(), codePage);
}

}  // namespace

// --- CVisualElement ---

void CVisualElement::ReadCursor(CSerialStream& stream, int32_t mode) {
  // The default cursor's bytes in the mode's tagged form read back as that text.
  if (mode != kTextModeCodePage && mode != kTextModeUtf8 && DefaultCursorField().Pass(stream)) {
    m_sCursor.SetDefault();
    return;
  }
  // Read into a local first, so a field that throws leaves the present cursor unchanged.
  COwnedString cursor;
  ReadOwned(stream, cursor, mode);
  m_sCursor.Set(cursor.Get());
}

void CVisualElement::ReadVisualTexts(CSerialStream& stream, int32_t mode, uint32_t codePage) {
  COwnedString tooltip;
  CRefString text4;
  CRefString text27;
  // All three fields are read before anything is stored, in the order SaveState writes them. An
  // unreadable field therefore leaves the earlier texts in place.
  ReadOwned(stream, tooltip, mode, codePage);
  ReadCounted(stream, text4, mode, codePage);
  ReadCounted(stream, text27, mode, codePage);
  // No texts (what most elements hold) make nothing.
  if (m_pVisualRare || tooltip.Get() || !text4.IsEmpty() || !text27.IsEmpty()) {
    // A record that already exists is overwritten even with empty texts; otherwise texts from
    // before the load would survive it.
    CVisualRare& rare = VisualRare();
    rare.sTooltip = std::move(tooltip);
    rare.sText4 = std::move(text4);
    rare.sText27 = std::move(text27);
  }
}

void CVisualElement::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CCaptionedElement::SaveState(stream, options);
  // The base level's state is complete before this block opens. The fields carry no names, so
  // their order here and in LoadState must change together.
  CStateBlockWriter block(stream, kVisualVersion);
  stream.WriteFields(m_nX, m_nY, m_nWidth, m_nHeight);
  const CVisualRare& rare = VisualRareView();
  WriteField(stream, rare.sTooltip.GetText());
  WriteField(stream, rare.sText4.GetText());
  WriteField(stream, rare.sText27.GetText());
  stream.WriteDword(static_cast<int32_t>(m_nTextColour));
  stream.WriteDword(static_cast<int32_t>(m_nBackColour));
  // The prepared field is used only for the default cursor; when it is not written, the text is
  // saved like any other field.
  if (!m_sCursor.IsDefault() || !DefaultCursorField().Write(stream)) WriteField(stream, m_sCursor.GetText());
  WriteStateBits(stream, GetStateBits());
  WriteBox(stream, rare.rcMargins);
  WriteBox(stream, rare.rcBorders);
  WriteBox(stream, rare.rcPaddings);
  block.End();
}

void CVisualElement::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  // The older control layout is read by the control level as a whole.
  if (options.Has(CSerialOptions::kLoadLegacy)) return;
  CCaptionedElement::LoadState(stream, options);
  CStateBlockReader block(stream, kVisualFirstVersion, kVisualLastVersion);
  stream.ReadFields(m_nX, m_nY, m_nWidth, m_nHeight);
  ReadVisualTexts(stream, kTextModeTaggedOrZero, kCodePage1252);
  m_nTextColour = static_cast<uint32_t>(stream.ReadDwordValue());
  m_nBackColour = static_cast<uint32_t>(stream.ReadDwordValue());
  ReadCursor(stream, kTextModeTaggedOrZero);
  SetStateBits(ReadStateBits(stream));
  const CBox margins = ReadBox(stream);
  const CBox borders = ReadBox(stream);
  const CBox paddings = ReadBox(stream);
  // The three boxes are read in saved order and handed over together, so StoreInnerBoxes sees the
  // whole set at once.
  StoreInnerBoxes(margins, borders, paddings);
  block.End();
}

// --- CControl ---

void CControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  // The type code stands ahead of all blocks, and -1 in the options means the control's own.
  // LoadState does not read it back; LoadChecked consumes it first, so a direct caller of
  // LoadState must already be past it.
  stream.WriteDword(options.nTypeCode != -1 ? options.nTypeCode : GetTypeCode());
  CVisualElement::SaveState(stream, options);
  CStateBlockWriter block(stream, kControlVersion);
  // Nothing in the stream says whether a style record follows. The loading control must have one
  // exactly when the saving control did, or the later fields are read from the wrong place.
  if (m_pStyle) m_pStyle->SaveState(stream);
  m_oPendingValue.Save(stream);
  WriteField(stream, GetBindingText());
  stream.WriteDword(static_cast<int32_t>(m_nBindingFlags));
  const CControlRare& rare = ControlRareView();
  WriteField(stream, rare.sBindingName.GetText());
  WriteField(stream, rare.sHtmlBefore.GetText());
  WriteField(stream, rare.sHtmlAfter.GetText());
  stream.WriteDword(m_nDndFrom);
  stream.WriteDword(m_nDndTo);
  stream.WriteDword(m_nPlane);
  WriteNumberList(stream, m_tabPlanes);
  WriteNumberList(stream, rare.tabNumbers2);
  block.End();
}

void CControl::KeepBindingName(COwnedString& name) {
  // The rare record is made only for a name worth keeping, but an existing record takes a null
  // name too, which clears the old one. The caller's string is moved from.
  if (m_pControlRare || name.Get()) ControlRare().sBindingName = std::move(name);
}

void CControl::KeepNumbers2(CNumberList& numbers) {
  // Same rule as KeepBindingName: an empty list makes no record but does replace the list in an
  // existing one.
  if (m_pControlRare || !numbers.IsEmpty()) ControlRare().tabNumbers2 = std::move(numbers);
}

void CControl::ReadHtmlAround(CSerialStream& stream, int32_t mode) {
  CRefString before;
  CRefString after;
  ReadCounted(stream, before, mode);
  ReadCounted(stream, after, mode);
  // Both texts are stored if either is present, so a lone "after" text also resets "before".
  if (m_pControlRare || !before.IsEmpty() || !after.IsEmpty()) {
    ControlRare().sHtmlBefore = std::move(before);
    ControlRare().sHtmlAfter = std::move(after);
  }
}

void CControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    // The older layout has a single outer control block, so it takes over here, before the base
    // level tries to open blocks of its own.
    LoadLegacyState(stream);
    return;
  }
  CVisualElement::LoadState(stream, options);
  CStateBlockReader block(stream, kControlFirstVersion, kControlLastVersion);
  const int32_t version = block.Version();
  // Loaded under the same condition as in SaveState, because the record's presence is not marked
  // in the stream.
  if (m_pStyle) m_pStyle->LoadState(stream);
  m_oPendingValue.Load(stream);
  if (m_oPendingValue.IsNull()) m_oPendingValue.Clear();
  COwnedString binding;
  ReadOwned(stream, binding, kTextModeTaggedOrZero);
  SetLoadedBindingText(binding);
  m_nBindingFlags = static_cast<uint32_t>(stream.ReadDwordValue());
  {
    COwnedString name;
    ReadOwned(stream, name, kTextModeTaggedOrZero);
    KeepBindingName(name);
  }
  ReadHtmlAround(stream, kTextModeTaggedOrZero);
  m_nDndFrom = stream.ReadDwordValue();
  m_nDndTo = stream.ReadDwordValue();
  if (version > 625) {
    // Blocks up to 625 end before the planes and leave both members as they were; 626 adds the
    // plane and its list, and 627 adds the second list as well.
    m_nPlane = stream.ReadDwordValue();
    // The plane just read is the number to skip, so the control's own plane is not kept in the
    // list. Reading the list first would filter by the old plane.
    ReadNumberList(stream, m_tabPlanes, m_nPlane);
  }
  if (version > 626) {
    CNumberList numbers;
    // Entries of -1 are dropped; the list is read into a local so that an empty one makes no rare
    // record.
    ReadNumberList(stream, numbers, -1);
    KeepNumbers2(numbers);
  }
  // Reset after the planes are loaded, so that nothing kept here from their earlier values
  // outlives them.
  m_nInPlaneCache = 0;
  block.End();
}

void CControl::LoadLegacyState(CSerialStream& stream) {
  CStateBlockReader block(stream, kControlFirstVersion, kControlLastVersion);
  try {
    // The block's version decides which fields exist, so it is passed on to steer every step of
    // the reading.
    LoadLegacyFields(stream, block.Version());
    block.End();
  } catch (...) {
    // The stream is left at the block's end for whoever reads on.
    try {
      // A second failure while skipping is swallowed, so the rethrow below still passes on the
      // first error, which tells what went wrong.
      block.Skip();
    } catch (...) {
    }
    throw;
  }
}

void CControl::LoadLegacyFields(CSerialStream& stream, int32_t e) {
  // Texts of the control's own kind are in its code page (a page's own for a page).
  uint32_t codePage = kCodePage1252;
  // Set again on failure, so the default holds even if the query wrote to its argument.
  if (!QueryCodePage(codePage)) codePage = kCodePage1252;
  // 2. The style record.
  if (m_pStyle) m_pStyle->LoadState(stream);
  // 3. The visual part.
  {
    // The visual part has its own version, w, independent of the control's version e. From 605 on
    // a length follows it, which the block reader handles; for 602 to 604 there is no block to end
    // and the pointer stays null.
    const int32_t w = stream.ReadBoundedInt(kVisualFirstVersion, kVisualLastVersion);
    std::unique_ptr<CStateBlockReader> visual;
    if (w >= 605) visual = std::make_unique<CStateBlockReader>(stream, LengthOnlyBlock{w});
    LoadNameAndIdentifier(stream);
    m_nX = stream.ReadDwordValue();
    m_nY = stream.ReadDwordValue();
    m_nWidth = stream.ReadDwordValue();
    m_nHeight = stream.ReadDwordValue();
    SetVisible(stream.ReadDwordValue() != 0, true);
    ApplyState(stream.ReadDwordValue());
    ReadVisualTexts(stream, 0, codePage);
    if (w > 604) {
      // Only visual parts from 605 on hold these fields. The colours, cursor and state bits can be
      // saved again in later steps for older control versions, and then the later values win.
      m_nTextColour = static_cast<uint32_t>(stream.ReadDwordValue());
      m_nBackColour = static_cast<uint32_t>(stream.ReadDwordValue());
      ReadCursor(stream, kTextModeTaggedOrZero);
      SetStateBits(ReadStateBits(stream));
      const CBox margins = ReadBox(stream);
      const CBox borders = ReadBox(stream);
      const CBox paddings = ReadBox(stream);
      StoreInnerBoxes(margins, borders, paddings);
    }
    // The caption sub-block lies inside the visual block, so it must be read before the block is
    // ended.
    if (w > 605) LoadCaptionSubBlock(stream);
    if (visual) visual->End();
  }
  // 4. The position again.
  if (e < 621) {
    // Versions before 621 save the position twice, and this second pair replaces the one from the
    // visual part.
    m_nX = stream.ReadDwordValue();
    m_nY = stream.ReadDwordValue();
  }
  // 5. The caption.
  if (e <= 612) {
    // The caption's form depends on e: code-page text up to 612, a value that may hold 8-bit text
    // for 613 to 619, a plain value for 620 to 623, and a sub-block for 624. From 625 on nothing
    // is stored here, and the caption comes from the visual part when w is above 605.
    COwnedString caption;
    ReadOwned(stream, caption, kTextModeCodePage, codePage);
    RequireRefOk(m_oCaption.SetText(caption.GetText() ? caption.GetText() : u""));
  } else if (e <= 619) {
    m_oCaption.Load(stream);
    // An empty value is replaced by an empty text, so the caption holds text as it does for the
    // oldest versions.
    if (m_oCaption.IsEmpty()) RequireRefOk(m_oCaption.SetText(u""));
    WidenIfNarrow(m_oCaption, codePage);
  } else if (e <= 623) {
    m_oCaption.Load(stream);
  } else if (e == 624) {
    LoadCaptionSubBlock(stream);
  }
  // 6. A word no longer used.
  stream.ReadDwordValue();
  // 7. The pending value.
  if (e > 612) {
    m_oPendingValue.Load(stream);
    // Versions 613 to 619 could save 8-bit text here, as with the caption.
    if (e < 620) WidenIfNarrow(m_oPendingValue, codePage);
    if (m_oPendingValue.IsNull()) m_oPendingValue.Clear();
  } else {
    COwnedString pending;
    ReadOwned(stream, pending, kTextModeCodePage, codePage);
    if (pending.Length() > 0) RequireRefOk(m_oPendingValue.SetText(pending.GetText()));
  }
  // 8. Two bytes no longer used.
  stream.ReadByteValue();
  stream.ReadByteValue();
  // 9. The binding.
  COwnedString binding;
  ReadOwned(stream, binding, 0);
  // The local text is kept after this, because step 20 may replace it and store it again.
  SetLoadedBindingText(binding);
  m_nBindingFlags = static_cast<uint32_t>(stream.ReadDwordValue());
  // 10. Two words no longer used.
  stream.ReadDwordValue();
  stream.ReadDwordValue();
  // 11. The groups.
  {
    COwnedString groups;
    ReadOwned(stream, groups, 0);
    KeepRareText(&CContainerRare::sGroups, groups);
  }
  // 12. A word no longer used.
  stream.ReadDwordValue();
  // 13. The colours of the oldest versions.
  if (e <= 620) {
    m_nTextColour = static_cast<uint32_t>(stream.ReadDwordValue());
    m_nBackColour = static_cast<uint32_t>(stream.ReadDwordValue());
  }
  // 14. The alias: computed from the name before 607; saved from 607 on, and before 616
  // mapped and cleaned as a computed one. A control left without one gets one from its
  // page.
  if (e < 607) {
    // Relies on the name read in step 3; nothing is read from the stream for this version.
    m_sAlias.AssignText(AliasFromName(GetName(), GetPage()).c_str());
  } else {
    if (!ReadAliasText(stream, m_sAlias)) RaiseUnreadableField(stream);
    if (e < 616 && m_sAlias.GetLength() > 0) {
      // Versions 607 to 615: the saved bytes are widened as code page 1252, then cleaned and
      // stored back.
      CRefString wide;
      (void)wide.SetFromBytes(m_sAlias.GetText(), -1, 0, kCodePage1252);
      m_sAlias.AssignText(CleanAliasFromName(wide.GetText()).c_str());
    }
  }
  if (m_sAlias.GetLength() == 0 && GetName()[0] != 0) RegisterNames(2, GetAlias(), GetAlias(), GetPage());
  // 15. Check boxes, radio buttons, lists and combo boxes of the oldest versions.
  if (e <= 607) {
    const int32_t type = GetTypeCode();
    // For choice kinds this overrides the state applied in step 3, so it has to come after it.
    if (HasKindFlag(type, kKindChoice)) ApplyState(0);
  }
  // 16 to 19.
  if (e > 608) {
    COwnedString name;
    ReadOwned(stream, name, 0);
    KeepBindingName(name);
  }
  if (e >= 610 && e <= 620) ReadCursor(stream, 0);
  if (e > 610) {
    ReadHtmlAround(stream, 0);
  }
  if (e > 611) {
    const bool unicode = (stream.ReadDwordValue() & 1) != 0;
    // Only the lowest bit of the word counts. Versions before 612 have no such word and keep the
    // bit as it came with the binding flags.
    m_nBindingFlags = unicode ? (m_nBindingFlags | kBindUnicode) : (m_nBindingFlags & ~kBindUnicode);
  }
  // 20. A variable binding of versions 614 to 621.
  if (e > 621) {
    // From 622 on the field is still in the stream but its text is not used. It must be passed
    // over or the fields after it would be misread.
    if (!stream.SkipText(0)) RaiseUnreadableField(stream);
  } else if (e >= 614) {
    COwnedString variable;
    ReadOwned(stream, variable, 0);
    // A variable takes the place of the binding read in step 9: "total" becomes ":total". An empty
    // one leaves that binding in force.
    if (variable.Length() > 0) binding.SetConcat(u":", variable.GetText());
  }
  SetLoadedBindingText(binding);
  // 21 to 24.
  if (e >= 615 && e <= 620) SetStateBits(ReadStateBits(stream));
  // These corrections come after the flags were loaded in step 9; done earlier, they would be
  // overwritten.
  if (e < 618) m_nBindingFlags |= kBindFlag3;
  if (e > 618) {
    m_nDndFrom = stream.ReadDwordValue();
    m_nDndTo = stream.ReadDwordValue();
  }
  if (e < 623) {
    // Tested before the mask is applied. The one old flag decides all four move and resize bits,
    // whatever they held in the saved word, and bit 8 is cleared in either case.
    const bool legacyPosition = (m_nBindingFlags & kBindLegacyPosition) != 0;
    m_nBindingFlags =
        legacyPosition ? (m_nBindingFlags | kBindMoveResizeBits) : (m_nBindingFlags & ~kBindMoveResizeBits);
    m_nBindingFlags &= ~kBindFlag8;
  }
  // Done last, after steps 3 and 15 have settled visibility and state, so that the shown copies
  // agree with the loaded values.
  m_nFlags = IsVisibleSelf() ? (m_nFlags | kFlagShownVisible) : (m_nFlags & ~kFlagShownVisible);
  m_nStateShown = m_nState;
}

void CControl::SetLoadedBindingText(const COwnedString& text) {
  if (!m_pBinding && text.IsEmpty()) return;  // still bound to nothing
  // An existing binding is kept and given the empty text rather than removed. The saved and
  // current texts start out equal, and the result of ParsePath does not stop the load.
  CControlBinding& binding = Binding();
  binding.m_sBindingSaved.Assign(text);
  binding.m_sBinding.Assign(text);
  static_cast<void>(binding.ParsePath());
}

void CControl::LoadCaptionSubBlock(CSerialStream& stream) {
  // The sub-block has its own version range, 19101 to 19199, apart from the block around it. It
  // serves both the visual part and control version 624.
  CStateBlockReader caption(stream, kCaptionValueVersion, kCaptionValueLastVersion);
  m_oCaption.Load(stream);
  m_nCaptionState = stream.ReadDwordValue();
  caption.End();
}

void CControl::LoadChecked(CSerialStream& stream, const CSerialOptions& options, IHostLocale* locale,
                           int32_t expectedType) {
  // Takes the type code off the stream even when it is not checked, because LoadState expects to
  // start behind it.
  const int32_t saved = stream.ReadDwordValue();
  if (options.Has(CSerialOptions::kLoadCheckType) && saved != expectedType) {
    ThrowModuleError(errors::kErrSavedTypeMismatch, int64_t(saved));
  }
  IHostLocale* previous = nullptr;
  // A null locale means the control's own is kept. Another one is put in place only for the length
  // of the load.
  const bool swap = locale && locale != GetOwnLocale();
  if (swap) {
    previous = GetOwnLocale();
    VisualRare().pLocale = locale;
  }
  try {
    LoadState(stream, options);
  } catch (...) {
    // The earlier locale, which may be null, is put back before the error travels on, so a failed
    // load does not leave the borrowed one behind.
    if (swap) VisualRare().pLocale = previous;
    throw;
  }
  if (swap) VisualRare().pLocale = previous;
}

void CControl::LoadFromBuffer(const CByteBuffer& buffer, IHostLocale* locale) {
  CSerialStream stream(0, kControlBufferGrowth);
  if (buffer.GetSize() > 0) stream.Write(buffer.GetData(), static_cast<uint32_t>(buffer.GetSize()));
  stream.Rewind();
  CSerialOptions options;
  // A buffer whose element block does not follow the type code is in the older layout.
  if (buffer.GetSize() < 8 ||
      int32_t(uint32_t(buffer.GetData()[4]) | uint32_t(buffer.GetData()[5]) << 8 | uint32_t(buffer.GetData()[6]) << 16 |
              uint32_t(buffer.GetData()[7]) << 24) != kElementBlockTag) {
    // Buffers shorter than eight bytes cannot hold both numbers and are taken as older too. No
    // type check is requested, so the saved type code is read but not compared.
    options.nBits |= 1u << CSerialOptions::kLoadLegacy;
  }
  LoadChecked(stream, options, locale, GetTypeCode());
}

void CControl::LoadFromBufferAs(const CByteBuffer& buffer, int32_t typeCode, IHostLocale* locale) {
  CSerialStream stream(0, kControlBufferGrowth);
  if (buffer.GetSize() > 0) stream.Write(buffer.GetData(), static_cast<uint32_t>(buffer.GetSize()));
  stream.Rewind();
  // Unlike LoadFromBuffer, this does not look for the older layout, and it insists on the saved
  // type: a code other than typeCode throws before any state is read.
  const CSerialOptions options{1u << CSerialOptions::kLoadCheckType, typeCode, typeCode};
  LoadChecked(stream, options, locale, typeCode);
}

// Makes a control of the wanted type with the same owner and copies the state through a memory
// stream, leaving this control as it is. Returns null if nothing could be created or the result is
// not a control; a failing load throws.
CElementFacade* CControl::ConvertToType(int32_t typeCode) {
  CElement* created = nullptr;
  if (!CreateControl(typeCode, GetOwner(), false, created) || !created) return nullptr;
  CElementRef made(created);
  CControl* control = created->AsControl();
  if (!control) return nullptr;
  CSerialStream stream(0, kControlBufferGrowth);
  // Both sides use the button's type code in place of the real ones, so the check in LoadChecked
  // passes although the two controls differ in type.
  SaveState(stream, CSerialOptions{0, kTypeButton, kTypeButton});
  stream.Rewind();
  control->LoadChecked(stream, CSerialOptions{1u << CSerialOptions::kLoadCheckType, kTypeButton, kTypeButton}, nullptr,
                       kTypeButton);
  return control->GetFacade();
}

void CControl::SaveStyleToBuffer(CByteBuffer& buffer) {
  CSerialStream stream(0, kControlBufferGrowth);
  // The type code leads here as in a full save. A control without a style record yields a buffer
  // of just these four bytes.
  stream.WriteDword(GetTypeCode());
  if (m_pStyle) m_pStyle->SaveState(stream);
  buffer.Assign(stream.GetData(), static_cast<int32_t>(stream.GetLength()));
}

void CControl::LoadStyleFromBuffer(const CByteBuffer& buffer) {
  CSerialStream stream(0, kControlBufferGrowth);
  if (buffer.GetSize() > 0) stream.Write(buffer.GetData(), static_cast<uint32_t>(buffer.GetSize()));
  stream.Rewind();
  // Steps over the type code without comparing it; the style record starts right behind.
  stream.ReadDwordValue();
  if (m_pStyle) m_pStyle->LoadState(stream);
}

}  // namespace qz
