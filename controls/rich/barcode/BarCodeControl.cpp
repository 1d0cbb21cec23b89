/*
 * Draws a bar code as an image control. The text, colours, alignment flags and kind live in
 * m_parameters, and the drawer m_pModel prepares a picture from them through m_paintView. Colour
 * and alignment setters change the parameters first and then call RebuildPicture, which passes the
 * outcome to TakePicture; the value setter prepares the drawer itself so that it can refuse a
 * text. While host flag 4 is set, both paths stop before the drawer. Saving and loading put a
 * versioned block after the base class's state.
 */
#include "controls/rich/barcode/BarCodeControl.h"

#include <iterator>
#include <string>

#include "controls/framework/control/ElementText.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/barcode/BarCodeFacade.h"
#include "drawing/painters/DrawContext.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr uint16_t kNone = 0xFFFF;  // -1 in the second column
constexpr uint16_t kBarCodePropertyRows[][3] = {
    {12, kNone, 2}, {31, kNone, 0}, {30, kNone, 0}, {16, kNone, 3}, {181, 16, 0},  {25, kNone, 1},
    {33, kNone, 1}, {34, kNone, 1}, {35, kNone, 1}, {36, kNone, 1}, {40, kNone, 1}, {37, kNone, 1},
    {39, kNone, 1}, {38, kNone, 1}, {268, kNone, 1}, {269, kNone, 1},
};

// The alignment field written from a property value: an empty value counts as 0; an
// alignment other than 0, 1 and 2 changes nothing. Answers whether the word changed.
bool WriteAlignment(CBarCodeControl& control, const CBarCodeAlignmentField& field, const CValue& value) {
  // Edits a copy of the word, so an alignment that is refused or already set leaves the parameters
  // alone, and the false answer spares the callers a rebuild.
  uint32_t flags = control.Parameters().GetFlags();
  if (!field.Write(flags, ValueToInteger(&control, true, value))) return false;
  control.Parameters().SetFlags(flags);
  return true;
}

}  // namespace

intptr_t CBarCodeControl::CPaintView::GetContextWord() {
  CHostObjectHolder* holder = m_control.GetContextHolder();
  return holder ? reinterpret_cast<intptr_t>(holder->GetObject()) : 0;
}

// The default text is stored twice: in the parameters for drawing, and in base property 16, which
// EnsureModel reads back when host flag 4 is set.
CBarCodeControl::CBarCodeControl(CElement* owner) : CImageControl(owner) {
  m_parameters.SetText(kBarCodeDefaultText);
  CValue text;
  RequireRefOk(text.SetText(kBarCodeDefaultText));
  CControl::SetProperty16(text);
}

CBarCodeControl::~CBarCodeControl() = default;

CElementFacade* CBarCodeControl::CreateFacade() {
  auto* facade = new CBarCodeFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// The stride is in bytes: the 16 rows of three 16-bit words give count 16 and stride 6.
const uint16_t* CBarCodeControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(std::size(kBarCodePropertyRows));
  stride = static_cast<int32_t>(sizeof(kBarCodePropertyRows[0]));
  return kBarCodePropertyRows[0];
}

int32_t CBarCodeControl::AfterCreate() {
  const int32_t made = CImageControl::AfterCreate();
  if (!HasHostFlag4()) EnsureModel();
  return made;
}

// Does nothing once a model exists. Under host flag 4 it prepares at once from property 16,
// because RebuildPicture and SetProperty1 do not reach the drawer then.
void CBarCodeControl::EnsureModel() {
  if (m_pModel) return;
  m_pModel = std::make_unique<CBarCodeDrawer>();
  if (HasHostFlag4()) {
    CValue pending;
    CControl::GetProperty16(pending);
    m_bPicture = m_pModel->Prepare(m_paintView, &pending, nullptr);
  }
}

CPainter* CBarCodeControl::CreatePainter(int32_t mode) {
  return mode == kHelperKindPainter ? new CBarCodePainter(&m_paintView) : nullptr;
}

// False means either that nothing was tried (host flag 4, or no model yet) or that preparing
// failed; only in the second case has m_bPicture been updated.
bool CBarCodeControl::RebuildPicture(const CValue* value) {
  if (HasHostFlag4() || !m_pModel) return false;
  TakePicture(m_pModel->Prepare(m_paintView, value, nullptr));
  return m_bPicture;
}

// Runs for a failed preparation too, so drawings cached for the earlier parameters do not outlive
// it.
void CBarCodeControl::TakePicture(bool prepared) {
  m_bPicture = prepared;
  ReleaseCachedDrawings();
  MarkImageChanged();
}

// Sends the current text through the full value path again, so it can throw from RefuseValue just
// as setting a new value can.
void CBarCodeControl::ReapplyValue() {
  CValue value;
  GetProperty1(value);
  SetProperty1(value);
}

namespace {
constexpr int32_t kDefaultColour = -3;

// True when the value asks for the control's default colour.
bool GivesDefaultColour(const CValue& value) {
  int32_t integer = 0;
  // The integer counts only when GetInt reports success: -3 gives true, while 0 or a value it
  // cannot convert gives false.
  return value.GetInt(integer) == kValueDone && integer == kDefaultColour;
}
}  // namespace

void CBarCodeControl::SetProperty10(const CValue& value) {
  // The flag has to hold while the base setter runs, since SetTextColour and SetBackColour read
  // it; the guard puts the old value back on leaving, also after a throw.
  CScopedRestore<bool> restore(&m_bDefaultColourGiven);
  m_bDefaultColourGiven = GivesDefaultColour(value);
  CImageControl::SetProperty10(value);
}

void CBarCodeControl::SetProperty11(const CValue& value) {
  CScopedRestore<bool> restore(&m_bDefaultColourGiven);
  m_bDefaultColourGiven = GivesDefaultColour(value);
  CImageControl::SetProperty11(value);
}

void CBarCodeControl::SetTextColour(uint32_t colour) {
  CImageControl::SetTextColour(colour);
  // An unchanged colour needs no new picture, unless the default was asked for: then the colour is
  // written and the picture rebuilt even if the two are equal.
  if (colour == m_parameters.GetBarColour() && !m_bDefaultColourGiven) return;
  m_parameters.SetBarColour(colour);
  (void)RebuildPicture(nullptr);
}

void CBarCodeControl::SetBackColour(uint32_t colour) {
  CImageControl::SetBackColour(colour);
  if (colour == m_parameters.GetBackgroundColour() && !m_bDefaultColourGiven) return;
  m_parameters.SetBackgroundColour(colour);
  (void)RebuildPicture(nullptr);
}

void CBarCodeControl::SetProperty1(const CValue& value) {
  CRefString text;
  // A value that cannot be turned into text is taken as empty text, not as an error.
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) RequireRefOk(text.SetText(u""));
  // Taken before the overwrite, because RefuseValue needs the previous text to go back to.
  const CRefString kept = m_parameters.GetText();
  m_parameters.SetText(text);
  if (HasHostFlag4()) return;
  if (!m_pModel) {
    NoteImageToRequest();
    return;
  }
  const bool prepared = m_pModel->Prepare(m_paintView, &value, nullptr);
  // RefuseValue always throws, so the lines below are not reached after a refusal. A preparation
  // that fails for another reason raises no error and just leaves the control without a picture.
  if (!prepared && m_pModel->EncodingRefused()) RefuseValue(kept);
  NoteImageToRequest();
  TakePicture(prepared);
}

void CBarCodeControl::RefuseValue(const CRefString& kept) {
  // Copied now, since preparing the kept value below may replace the model's message.
  const std::u16string reason = m_pModel->GetMessage();
  // The service holds the refused value's failure: it is given the kept value again, so
  // that the picture it draws stays the last one. The value it refused again (its kind
  // word changed) leaves no picture.
  bool prepared = false;
  // When the refused text equals the kept one there is nothing to go back to: prepared stays false
  // and the picture is dropped.
  if (CompareRefStrings(kept, m_parameters.GetText()) != 0) {
    m_parameters.SetText(kept);
    CValue keptValue;
    RequireRefOk(keptValue.SetText(kept.GetText()));
    prepared = m_pModel->Prepare(m_paintView, &keptValue, nullptr);
  }
  // Skipped when the kept value prepared well and a picture was already there, so its cached
  // drawings remain in use.
  if (!prepared || !m_bPicture) TakePicture(prepared);
  COwnedString property;
  LoadPropertyName(property, kPropValue);
  auto error =
      _CXErrorModule31::ConstructFromId(errors::kErrBadPropertyValue, GetName() ? GetName() : u"", property.GetText());
  error.AppendContextText(reason.c_str());
  throw error;
}

void CBarCodeControl::GetProperty1(CValue& result) {
  const char16_t* text = m_parameters.GetText().GetText();
  RequireRefOk(result.SetText(text ? text : u""));
  ConvertTextValueToAnsi(*this, result);
}

void CBarCodeControl::SetProperty53(const CValue& value) {
  if (WriteAlignment(*this, kBarCodeHorizontalField, value)) (void)RebuildPicture(nullptr);
}
void CBarCodeControl::GetProperty53(CValue& result) {
  result.SetInt(kBarCodeHorizontalField.Read(m_parameters.GetFlags()));
}
void CBarCodeControl::SetProperty54(const CValue& value) {
  if (WriteAlignment(*this, kBarCodeVerticalField, value)) (void)RebuildPicture(nullptr);
}
void CBarCodeControl::GetProperty54(CValue& result) {
  result.SetInt(kBarCodeVerticalField.Read(m_parameters.GetFlags()));
}

// The rebuild comes first, so the base class prepares its output from the current parameters.
void CBarCodeControl::PrepareOutput(int32_t argument) {
  (void)RebuildPicture(nullptr);
  CImageControl::PrepareOutput(argument);
}

void CBarCodeControl::OnInnerSizeChanged(int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight,
                                         int32_t flag) {
  (void)RebuildPicture(nullptr);
  CImageControl::OnInnerSizeChanged(oldWidth, oldHeight, newWidth, newHeight, flag);
}

void CBarCodeControl::Draw(CDrawContext& context, bool transparent) {
  CImageControl::Draw(context, transparent);
  // Prepared anew for this context, after the base has drawn, so the bar code lands on top. The
  // result is not stored in m_bPicture.
  if (m_pModel && m_pModel->Prepare(m_paintView, nullptr, &context)) (void)m_pModel->Draw(context);
}

void CBarCodeControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CImageControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeBarCode)) return;
  CRichBlockWriter block(stream, kBarCodeVersion);
  // LoadState reads these fields in the same order; a new one belongs at the end, behind a higher
  // version.
  stream.WriteFields(m_parameters.GetKind(), static_cast<int32_t>(m_parameters.GetFlags()),
                     m_parameters.m_nFirstOption, m_parameters.m_nSecondOption,
                     static_cast<int32_t>(m_parameters.m_nExtension));
  block.End();
}

void CBarCodeControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CImageControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeBarCode)) return;
  CRichBlockReader block(stream, kBarCodeOldestVersion, kBarCodeNewestVersion);
  int32_t kind = 0, flags = 0;
  stream.ReadFields(kind, flags);
  // Fields that an older block lacks stay 0: one below kBarCodeOptionsVersion supplies just the
  // kind and flags.
  int32_t first = 0, second = 0, extension = 0;
  if (block.Version() >= kBarCodeOptionsVersion) stream.ReadFields(first, second);
  if (block.Version() >= kBarCodeExtensionVersion) extension = stream.ReadDwordValue();
  // Closed before anything is assigned, so a block that fails its end check leaves the parameters
  // as they were.
  block.End();
  m_parameters.SetKind(kind);
  m_parameters.SetFlags(static_cast<uint32_t>(flags));
  m_parameters.m_nFirstOption = first;
  m_parameters.m_nSecondOption = second;
  m_parameters.m_nExtension = extension;
  SetImageKind(kBarCodeLoadedImageKind);
}

QZ_KIND_PROPERTY_TABLE(BarCode, QZ_BAR_CODE_PROPERTIES)

}  // namespace qz
