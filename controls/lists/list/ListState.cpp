// The list's properties and its saved state (block 618 and the compiled description).
#include <string>

#include "controls/framework/control/ElementText.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/lists/list/ListControl.h"
#include "foundation/core/RefBlock.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextConversion.h"

namespace qz {

namespace {

// Turns the list's properties into values and back, and writes and reads the list's part of the
// saved state. The setters that change what a bound list reads store the new setting first and
// then refresh; apart from the source name, they do so only once the rows have been read.
// SaveState writes its fields in a fixed order that LoadListLevel must follow exactly, while a
// compiled description has its own layout, which varies with its version. Both layouts are read
// into a CListFields, and the list's members change only after everything has been read and
// checked.
std::u16string TextOf(const CValue& value) {
  if (value.IsEmpty()) return {};
  CRefString text;
  // A failed conversion gives the same empty text as an empty value, so callers cannot tell the
  // two apart.
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) return {};
  return std::u16string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

void SetText(CValue& out, const std::u16string& text) { RequireRefOk(out.SetText(text.c_str())); }

bool IsTrue(const CValue& value) { return value.GetAsBoolean(0) != 0; }

// Lone line feeds become CR LF.
std::u16string WithCrLf(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The test looks at the input, not at what was written, so "a\nb\r\nc" becomes "a\r\nb\r\nc"
    // and an existing pair is not doubled. Two line feeds in a row each get their own carriage
    // return.
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out.push_back(u'\r');
    out.push_back(text[i]);
  }
  return out;
}

// Turns a failed read into an exception, so that LoadListLevel stops before it touches the list's
// members. The position and the remaining length reported are those after the attempt.
void ReadTextOrFail(CSerialStream& stream, std::u16string& out, int32_t mode, uint32_t codePage) {
  if (!stream.ReadText(out, mode, codePage)) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(stream.GetPosition()), int64_t(stream.Remaining()));
  }
}

// A narrow text value of an older description becomes wide in the code page; an
// empty text becomes the empty wide text.
void WidenDescribed(CValue& value, uint32_t codePage) {
  WidenTextValueIn(value, codePage);
  // The type is tested because the value may hold something other than text, which stays as it is.
  if (CValue::IsTextType(value.GetTypeCode()) && CValue::IsEmptyText(value)) RequireRefOk(value.SetText(u""));
}

// What a block reads before the list takes it.
struct CListFields {
  // The defaults matter for older descriptions: a field that the version does not carry keeps the
  // value given here.
  uint32_t nOptions = kListInitialOptions;
  CValue oContent;
  std::u16string sSource, sBrowse, sDisplay, sStored;
  int32_t nSortMode = 0;
  CValue oCaption, oValue;
  CValue oFilter;
  int32_t nBrowseBatch = kDefaultBrowseBatch;
  int32_t nSourceKind = kSourceInMemory;
  int32_t nLoadBatch = 0;
  int32_t nComparer = CTextComparer::kOptionsPerCall;
};

}  // namespace

// ---- Properties ---------------------------------------------------------------------

void CListControl::SetProperty1(const CValue& value) {
  SetValueByRow(value);
  // The current row is asked for after the value has been set; without a valid one nothing is
  // scrolled.
  const int64_t row = GetValidCurrentRow();
  if (row >= 0) MakeRowVisible(row, 2);
}

void CListControl::GetProperty1(CValue& result) {
  const int64_t row = GetValidCurrentRow();
  if (row >= 0) {
    GetRowStoredValue(row, false, result);
    return;
  }
  // With no current row the type of the answer depends on the stored item: the integer -1 when
  // none is named, otherwise an empty text.
  if (m_sStoredItem.empty()) {
    (void)result.SetInt(-1);
  } else {
    SetText(result, u"");
  }
}

void CListControl::GetProperty14(CValue& result) {
  // For a copied file ComputeRowCount runs before the count is given; the other kinds report the
  // count as it stands.
  if (m_nSourceKind == kSourceCopiedFile) ComputeRowCount(-1);
  (void)result.SetInt64(GetRowCount());
}

void CListControl::GetProperty15(CValue& result) { (void)result.SetBoolean(GetRowCount() == 0); }

void CListControl::GetProperty21(CValue& result) {
  const int64_t row = GetValidCurrentRow();
  if (row < 0) {
    SetText(result, u"");
    return;
  }
  GetRowDisplayValue(result, row, 0);
}

void CListControl::SetProperty22(const CValue& value) {
  SetSourceName(TextOf(value).c_str());
  // Unlike the browse, display and filter setters this one does not ask for m_bRead, so a bound
  // list refreshes even before its first read. The new name is already stored when a failed
  // refresh throws.
  if (!IsBound()) return;
  CXError error;
  Refresh(1, &error);
  if (!error.IsCleared()) throw _CXErrorModule31(error);
}

void CListControl::GetProperty22(CValue& result) { SetText(result, m_sSourceName); }

void CListControl::SetProperty23(const CValue& value) {
  const std::u16string text = TextOf(value);
  // Only the first character counts: "-NAME" stores "NAME" and clears kListAscending, while "NAME"
  // sets it. Empty text means ascending with no browse item.
  const bool descending = !text.empty() && text[0] == u'-';
  SetOption(kListAscending, !descending);
  m_sBrowseItem = descending ? text.substr(1) : text;
  m_sDescriptionBrowseItem = m_sBrowseItem;
  if (IsBound() && m_bRead) {
    CXError error;
    // Item and direction must both be set by now: RefreshWindowRows compares them with those of
    // its last successful opening to find out whether the rows were reordered.
    Refresh(1, &error);
    if (!error.IsCleared()) throw _CXErrorModule31(error);
  }
}

void CListControl::GetProperty23(CValue& result) {
  // The minus sign is put back from the option, so the text returned can be given to SetProperty23
  // unchanged.
  SetText(result, (m_nOptions & kListAscending) ? m_sBrowseItem : u"-" + m_sBrowseItem);
}

void CListControl::SetProperty24(const CValue& value) {
  SetDisplayItem(TextOf(value).c_str());
  // No error object is passed, so a failed refresh is not thrown from here as it is for the source
  // name and the browse item.
  if (IsBound() && m_bRead) Refresh(1, nullptr);
}

void CListControl::GetProperty24(CValue& result) { SetText(result, m_sDisplayItem); }

void CListControl::SetProperty25(const CValue& value) { SetStoredItem(TextOf(value).c_str()); }

void CListControl::GetProperty25(CValue& result) { SetText(result, m_sStoredItem); }

void CListControl::SetProperty26(const CValue& value) {
  // A yes-or-no view of the source kind that SetProperty67 takes as a number. It can choose only
  // between two kinds, and the getter answers false for each kind other than kSourceInMemory.
  SetSourceKind(IsTrue(value) ? kSourceInMemory : kSourceBrowsedFile);
}

void CListControl::GetProperty26(CValue& result) { (void)result.SetBoolean(m_nSourceKind == kSourceInMemory); }

void CListControl::SetProperty28(const CValue& value) {
  // An empty text means no filter and is kept as a cleared value; the getter turns that back into
  // an empty text.
  if (CValue::IsEmptyText(value)) {
    m_oFilterValue.Clear();
  } else {
    m_oFilterValue.Assign(value);
  }
  if (IsBound() && m_bRead) Refresh(1, nullptr);
}

void CListControl::GetProperty28(CValue& result) {
  if (m_oFilterValue.IsEmpty()) {
    SetText(result, u"");
  } else {
    result.Assign(m_oFilterValue);
  }
}

// The property is the reverse of the option: true switches kListBrowseProcedures off.
void CListControl::SetProperty29(const CValue& value) { SetOption(kListBrowseProcedures, !IsTrue(value)); }

void CListControl::GetProperty29(CValue& result) { (void)result.SetBoolean((m_nOptions & kListBrowseProcedures) == 0); }

void CListControl::SetProperty30(const CValue& value) {
  if (value.IsEmpty()) {
    RequireRefOk(m_oInitialContent.SetText(u""));
  } else {
    m_oInitialContent.Assign(value);
  }
}

void CListControl::GetProperty30(CValue& result) {
  // Line ends are changed only in the returned copy; m_oInitialContent keeps its own, and
  // SaveState writes it that way.
  SetText(result, WithCrLf(TextOf(m_oInitialContent)));
  ConvertTextValueToAnsi(*this, result);
}

void CListControl::SetProperty31(const CValue& value) {
  const bool on = IsTrue(value);
  // Rows are sorted only on the change from off to on. Setting true again does not sort, and
  // switching off leaves the rows in their present order.
  const bool switchedOn = on && m_nSortMode == 0;
  m_nSortMode = on ? 1 : 0;
  if (switchedOn) SortRows(true);
}

void CListControl::GetProperty31(CValue& result) { (void)result.SetBoolean(m_nSortMode != 0); }

void CListControl::GetProperty36(CValue& result) {
  const int64_t row = GetValidCurrentRow();
  if (row < 0) {
    SetText(result, u"");
    return;
  }
  // A bound list with a stored item answers with the stored value of the current row; otherwise
  // the displayed value stands in for it.
  if (IsBound() && !m_sStoredItem.empty()) {
    GetRowStoredValue(row, true, result);
  } else {
    GetRowDisplayValue(result, row, 0);
  }
}

void CListControl::SetProperty56(const CValue& value) {
  const int32_t current = m_oComparer.m_nOptions;
  // An empty value keeps the present options, yet the rows are still sorted again below when
  // sorting is on.
  m_oComparer.m_nOptions = value.IsEmpty() ? current : ValueToInteger(this, false, value);
  if (m_nSortMode != 0) SortRows(true);
}

void CListControl::GetProperty56(CValue& result) { (void)result.SetInt(m_oComparer.m_nOptions); }

void CListControl::SetProperty63(const CValue& value) { SetContentFromText(value, kAddCountOnly); }

void CListControl::GetProperty63(CValue& result) {
  std::u16string joined;
  if (BrowseBegin()) {
    do {
      // The row number is tested as well because joined stays empty after leading rows without
      // text. Rows "", "b" give "\r\nb", so the empty first row keeps its line.
      if (!joined.empty() || m_nBrowseRow > 0) joined.append(u"\r\n");
      const char16_t* text = GetRowText(m_nBrowseRow);
      if (text) joined.append(text);
    } while (BrowseNext());
    // The browse is ended only when BrowseBegin succeeded.
    BrowseEnd();
  }
  SetText(result, joined);
}

void CListControl::SetProperty67(const CValue& value) { SetSourceKind(ValueToInteger(this, false, value)); }

void CListControl::GetProperty67(CValue& result) { (void)result.SetInt(m_nSourceKind); }

void CListControl::SetProperty69(const CValue& value) { SetOption(kListMultiSelect, IsTrue(value)); }

void CListControl::GetProperty69(CValue& result) { (void)result.SetBoolean(IsMultiSelect()); }

// ---- Saved state ----------------------------------------------------------------------

void CListControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  // LoadState makes the same test, so both sides agree on whether the list's block is there. The
  // base class state has been written either way.
  if (CSerialOptions::CopyForLevel(options, kTypeList).nLevelType != -1) return;
  CStateBlockWriter block(stream, kListVersion);
  // The options come first because the reader needs their kListExtraFirstRow bit to know whether
  // the extra caption and value follow.
  stream.WriteDword(static_cast<int32_t>(m_nOptions));
  m_oInitialContent.Save(stream);
  // The order of the four names, the text mode and the code page must match the loop in
  // LoadListLevel, since nothing here labels the fields.
  for (const std::u16string* text : {&m_sSourceName, &m_sBrowseItem, &m_sDisplayItem, &m_sStoredItem}) {
    stream.WriteTextInMode(text->c_str(), kTextModeTaggedOrZero, kCodePage1252);
  }
  stream.WriteDword(m_nSortMode);
  if (m_nOptions & kListExtraFirstRow) {
    m_oExtraCaption.Save(stream);
    m_oExtraValue.Save(stream);
  }
  m_oFilterValue.Save(stream);
  stream.WriteDword(m_nBrowseBatch);
  stream.WriteDword(m_nSourceKind);
  stream.WriteDword(m_nLoadBatch);
  stream.WriteDword(m_oComparer.m_nOptions);
  block.End();
}

void CListControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  // The base part is loaded first and is not undone if the list's own part then throws.
  CControl::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeList).nLevelType != -1) return;
  LoadListLevel(stream, options.Has(CSerialOptions::kLoadLegacy));
}

void CListControl::LoadListLevel(CSerialStream& stream, bool description) {
  CListFields fields;
  if (description) {
    const int32_t version = stream.ReadBoundedInt(kListOldestVersion, kListNewestVersion);
    const uint32_t codePage = GetControlCodePage(this);
    const auto readInt = [&stream] { return stream.ReadDwordValue(); };
    // These two bits are cleared first because the flags read below only ever set them.
    fields.nOptions = kListInitialOptions & ~(kListBrowseProcedures | kListMultiSelect);
    if (readInt() & 1) fields.nOptions |= kListMultiSelect;
    // Read for each version to keep the stream in step, but used only below 614; later
    // descriptions give the kind as a number further down.
    const int32_t k = readInt();
    if (version < 614) fields.nSourceKind = k == 0 ? kSourceBrowsedFile : kSourceInMemory;
    if (readInt() & 1) fields.nOptions |= kListBrowseProcedures;
    // True only for the list type itself; a control of another type that shares this code takes
    // the other branches.
    const bool ownKind = GetTypeCode() == kTypeList;
    if (version > 612) {
      fields.oContent.Load(stream);
      if (!ownKind) {
        // The table family's content of older descriptions is the empty saved content.
        if (version < 617 || (version < 618 && fields.oContent.GetTypeCode() != kTypeBinary)) {
          // The content has already been read, so the fields after it still line up. A 616
          // description loses even binary content, a 617 one keeps binary and drops the rest, and
          // 618 keeps whatever it holds.
          RequireRefOk(fields.oContent.SetBinary(CRefBuffer()));
        }
      } else if (version < 616 || CValue::IsNarrowTextType(fields.oContent.GetTypeCode())) {
        WidenDescribed(fields.oContent, codePage);
      }
    } else {
      std::u16string content;
      ReadTextOrFail(stream, content, 0, codePage);
      RequireRefOk(fields.oContent.SetText(content.c_str()));
    }
    // The source and item names are read in code page 1252, while content and the extra caption
    // use the control's own code page.
    ReadTextOrFail(stream, fields.sSource, 0, kCodePage1252);
    ReadTextOrFail(stream, fields.sBrowse, 0, kCodePage1252);
    fields.nOptions = (readInt() & 1) ? fields.nOptions | kListAscending : fields.nOptions & ~kListAscending;
    ReadTextOrFail(stream, fields.sDisplay, 0, kCodePage1252);
    ReadTextOrFail(stream, fields.sStored, 0, kCodePage1252);
    fields.nSortMode = readInt();
    // Windowed browsing: a list of its own never keeps it.
    const bool windowed = (readInt() & 1) != 0 && !ownKind;
    fields.nOptions = windowed ? fields.nOptions | kListWindowed : fields.nOptions & ~kListWindowed;
    if (readInt() & 1) {
      fields.nOptions |= kListExtraFirstRow;
      if (version > 612) {
        fields.oCaption.Load(stream);
        fields.oValue.Load(stream);
        if (version < 616 || CValue::IsNarrowTextType(fields.oCaption.GetTypeCode())) {
          WidenDescribed(fields.oCaption, codePage);
        }
        if (version < 616 || CValue::IsNarrowTextType(fields.oValue.GetTypeCode())) {
          WidenDescribed(fields.oValue, kCodePage1252);
        }
      } else {
        std::u16string caption;
        std::u16string value;
        ReadTextOrFail(stream, caption, 0, codePage);
        ReadTextOrFail(stream, value, 0, kCodePage1252);
        RequireRefOk(fields.oCaption.SetText(caption.c_str()));
        RequireRefOk(fields.oValue.SetText(value.c_str()));
      }
    }
    if (version > 612) {
      fields.oFilter.Load(stream);
      if (version < 616) WidenDescribed(fields.oFilter, kCodePage1252);
    } else {
      // The older value form: its type, then (unless 0) its length and payload; a
      // narrow text (type 19) keeps its terminating zero in the payload.
      const auto type = static_cast<uint32_t>(readInt());
      // Type 0 has neither length nor payload after it, so nothing more may be read for it.
      if (type != 0) {
        const auto length = static_cast<uint32_t>(readInt());
        // Checked before the buffer is allocated. The length is unsigned, so a negative number in
        // the stream becomes a huge one and also fails here.
        if (length > stream.Remaining()) ThrowModuleError(errors::kErrStreamOverrun);
        std::string payload(length, '\0');
        if (length > 0) stream.Read(payload.data(), length);
        if (type == 19) {
          // A payload of "AB" and its zero has length 3 and becomes "AB". A zero length is
          // possible, and pop_back on an empty string is not allowed.
          if (!payload.empty()) payload.pop_back();
          std::u16string text;
          // The cast matters where char is signed: byte 0x80 must arrive as 128, not -128, to
          // become the euro sign U+20AC.
          for (char c : payload) text.push_back(Cp1252ToUnicode(static_cast<uint8_t>(c)));
          RequireRefOk(fields.oFilter.SetText(text.c_str()));
        }
      }
    }
    fields.nOptions = (readInt() & 1) ? fields.nOptions | kListKeySections : fields.nOptions & ~kListKeySections;
    // What a description carries grows with its version: 613 gives the browse batch here, but
    // takes its source kind from the flag above and keeps the default load batch and comparer
    // options.
    if (version > 611) fields.nBrowseBatch = readInt();
    if (version >= 614) {
      fields.nSourceKind = readInt();
      fields.nLoadBatch = readInt();
    }
    if (version >= 615) fields.nComparer = readInt();
  } else {
    CStateBlockReader block(stream, kListOldestVersion, kListNewestVersion);
    fields.nOptions = static_cast<uint32_t>(stream.ReadDwordValue());
    fields.oContent.Load(stream);
    for (std::u16string* text : {&fields.sSource, &fields.sBrowse, &fields.sDisplay, &fields.sStored}) {
      ReadTextOrFail(stream, *text, kTextModeTaggedOrZero, kCodePage1252);
    }
    fields.nSortMode = stream.ReadDwordValue();
    // Tests the options just read from the stream, not m_nOptions, which still holds the old
    // state.
    if (fields.nOptions & kListExtraFirstRow) {
      fields.oCaption.Load(stream);
      fields.oValue.Load(stream);
    }
    fields.oFilter.Load(stream);
    fields.nBrowseBatch = stream.ReadDwordValue();
    fields.nSourceKind = stream.ReadDwordValue();
    fields.nLoadBatch = stream.ReadDwordValue();
    fields.nComparer = stream.ReadDwordValue();
    block.End();
  }
  // Covers both layouts, as either may take the kind as a raw number. It must stay ahead of the
  // assignments, so that a bad kind leaves the list's members unchanged.
  if (fields.nSourceKind < kSourceInMemory || fields.nSourceKind > kSourceMemoryContent) {
    ThrowModuleError(errors::kErrStreamOverrun);
  }

  // Everything read: the list takes it.
  m_nOptions = fields.nOptions;
  // The members are set directly and not through the property setters, which could start a refresh
  // or a sort in the middle of loading.
  m_oInitialContent.Assign(fields.oContent);
  m_sSourceName = std::move(fields.sSource);
  m_sBrowseItem = std::move(fields.sBrowse);
  m_sDisplayItem = std::move(fields.sDisplay);
  m_sStoredItem = std::move(fields.sStored);
  // Kept as read, so it may be a number other than 0 or 1; the property code treats each nonzero
  // mode as on.
  m_nSortMode = fields.nSortMode;
  m_oExtraCaption.Assign(fields.oCaption);
  m_oExtraValue.Assign(fields.oValue);
  m_oFilterValue.Assign(fields.oFilter);
  m_nBrowseBatch = fields.nBrowseBatch;
  m_nSourceKind = fields.nSourceKind;
  m_nLoadBatch = fields.nLoadBatch;
  m_oComparer.m_nOptions = fields.nComparer;
  // Keeps the two names equal, as SetProperty23 does. It copies the member because fields.sBrowse
  // has been moved from.
  m_sDescriptionBrowseItem = m_sBrowseItem;
}

}  // namespace qz
