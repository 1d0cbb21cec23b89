/*
 * Shows an image reduced to the control's inner size and, in original mode, the unreduced
 * original. HandlesDescriptor loads the reduced picture from a descriptor's exchange object and
 * keeps the descriptor; EnsureOriginalImage later asks that same descriptor for the original, and
 * Draw chooses between the two. The control holds a reference on both the descriptor and the
 * original, and SetSingleImage sets them aside as a pair so that a failed change can put them
 * back. The thumbnail value, property 68, is independent of the picture: it is normalised when set
 * and saved after the image's own state.
 */
#include "controls/basic/thumbnail/ThumbnailControl.h"

#include <iterator>
#include <string>
#include <vector>

#include "controls/basic/image/ImageExchange.h"
#include "controls/basic/thumbnail/ThumbnailFacade.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/control/ResourcePaths.h"
#include "controls/framework/element/SerialOptions.h"
#include "drawing/painters/DrawContext.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/TextConversion.h"

namespace qz {

namespace {

constexpr int32_t kThumbnailValueProperty = 68;
constexpr uint16_t kThumbNoParent = 0xFFFF;  // -1 in the second column
constexpr uint16_t kThumbnailPropertyRows[][3] = {
    {12, kThumbNoParent, 2},  {31, kThumbNoParent, 0},  {30, kThumbNoParent, 0}, {25, kThumbNoParent, 1},
    {33, kThumbNoParent, 1},  {34, kThumbNoParent, 1},  {35, kThumbNoParent, 1}, {36, kThumbNoParent, 1},
    {40, kThumbNoParent, 1},  {37, kThumbNoParent, 1},  {39, kThumbNoParent, 1}, {38, kThumbNoParent, 1},
    {268, kThumbNoParent, 1}, {269, kThumbNoParent, 1},
};

// The display kinds a thumbnail keeps; any other is shown as kind 6.
bool IsThumbnailDisplayKind(uint32_t low) { return low == 3 || low == 6 || low == 7 || low == 8; }
constexpr uint32_t kThumbnailFallbackKind = 6;

// A narrow text value widened through code page 1252; other values as they are.
void WidenNarrowText(CValue& value) {
  // Any value that is not narrow text leaves here unchanged, as does one whose bytes cannot be
  // read.
  if (!CValue::IsNarrowTextType(value.GetTypeCode())) return;
  CRefBuffer bytes;
  if (value.GetBuffer(bytes) != kValueDone) return;
  // Each code page 1252 byte becomes one UTF-16 unit, so the byte count is room enough; the second
  // resize cuts the text to the count the conversion returns.
  std::u16string wide(static_cast<size_t>(bytes.GetLength()), u'\0');
  wide.resize(WideFromCp1252(bytes.GetText(), wide.size(), wide.data(), wide.size()));
  RequireRefOk(value.SetText(wide.c_str()));
}

// Image file bytes of a binary value: null for any other value and for no bytes.
bool BinaryBytesOf(const CValue& value, CRefBuffer& bytes) {
  if (value.GetTypeCode() != kTypeBinary) return false;
  return CValue(value).GetBinary(bytes) == kValueDone && bytes.GetLength() > 0;
}

IThumbnailExchange* ExchangeOf(const CImageDescriptor& descriptor) {
  // Null both for a descriptor without an exchange object and for an object of another type, so
  // callers must test the result.
  return dynamic_cast<IThumbnailExchange*>(descriptor.GetExchange());
}

}  // namespace

CThumbnailControl::CThumbnailControl(CElement* owner) : CImageControl(owner) {
  // EnsureOriginalImage sets the same two values again, because its CopyFrom overwrites them.
  m_oOriginalStyle.SetDisplayKind(1);
  m_oOriginalStyle.SetMode(1);
}

CThumbnailControl::~CThumbnailControl() {
  ReleaseOriginal();
  if (m_pThumbDescriptor) m_pThumbDescriptor->Release();
}

void CThumbnailControl::ReleaseOriginal() {
  if (m_pOriginalImage) m_pOriginalImage->Release();
  m_pOriginalImage = nullptr;
}

uint32_t CThumbnailControl::GetMemoryFootprint(int32_t unused) {
  uint32_t size = CImageControl::GetMemoryFootprint(unused);
  if (m_pOriginalImage) {
    int32_t width = 0, height = 0;
    m_pOriginalImage->GetSize(&width, &height);
    // Four bytes a pixel, multiplied in 64 bits: a 30000 by 20000 original gives 2,400,000,000,
    // which is past the signed 32-bit limit but still fits the unsigned size.
    size += static_cast<uint32_t>(4 * int64_t{width} * height);
  }
  if (m_pThumbDescriptor) size += static_cast<uint32_t>(m_pThumbDescriptor->GetContent().GetLength());
  return size;
}

const uint16_t* CThumbnailControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(std::size(kThumbnailPropertyRows));
  // The stride is in bytes, not cells: three 16-bit cells make 6.
  stride = static_cast<int32_t>(sizeof(kThumbnailPropertyRows[0]));
  return kThumbnailPropertyRows[0];
}

CElementFacade* CThumbnailControl::CreateFacade() {
  auto* facade = new CThumbnailFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

int32_t CThumbnailControl::ApplyPendingValue(int32_t flags) {
  const int32_t applied = CImageControl::ApplyPendingValue(flags);
  // The path reduction runs after the image level and does not influence the answer, which stays
  // the image level's.
  if (CValue::IsTextType(m_oThumbnailValue.GetTypeCode())) {
    (void)ReduceResourcePathValue(*this, m_oThumbnailValue, false);
  }
  return applied;
}

// --- Property 68 ---

void CThumbnailControl::SetProperty68(const CValue& value) {
  // The work is done on a copy, so the stored value changes only in the last step. An empty text
  // is stored as an empty value, which GetProperty68 turns back into an empty text.
  CValue copy(value);
  WidenNarrowText(copy);
  if (CValue::IsTextType(copy.GetTypeCode())) {
    CRefString text;
    if (CValue::CopyAsString(copy, 0, nullptr, text) == kValueDone && text.GetLength() == 0) copy.Clear();
  }
  m_oThumbnailValue.Assign(copy);
}

void CThumbnailControl::GetProperty68(CValue& result) {
  if (m_oThumbnailValue.IsEmpty()) {
    RequireRefOk(result.SetText(u""));
    ConvertTextValueToAnsi(*this, result);
    return;
  }
  result.Assign(m_oThumbnailValue);
  ConvertTextValueToAnsi(*this, result);
}

// --- The image level ---

void CThumbnailControl::SetDisplayRect(const CImageRect& /*rect*/) { ClampDisplayRect(); }

void CThumbnailControl::SetDisplayKind(uint32_t kind) {
  // Only the low 16 bits name the kind; the high half is kept. 0x00020005 becomes 0x00020006,
  // while 0x00020007 passes unchanged.
  const uint32_t low = kind & 0xFFFF;
  CImageControl::SetDisplayKind(IsThumbnailDisplayKind(low) ? kind : (kind & 0xFFFF0000u) | kThumbnailFallbackKind);
}

bool CThumbnailControl::IsGeneratedImage(const CValue& value, int32_t property, int32_t flags) {
  return property == kThumbnailValueProperty || CImageControl::IsGeneratedImage(value, property, flags);
}

bool CThumbnailControl::SetSingleImage(const CValue& value, bool applying, bool skipCheck, bool check) {
  CImageDescriptor* descriptor = m_pThumbDescriptor;
  IPaintImage* original = m_pOriginalImage;
  // The members are emptied before the image level runs, so that afterwards a non-null member can
  // only be something stored during the call. Until then the two locals own the old references.
  m_pThumbDescriptor = nullptr;
  m_pOriginalImage = nullptr;
  bool taken = false;
  try {
    taken = CImageControl::SetSingleImage(value, applying, skipCheck, check);
  } catch (...) {
    taken = false;
    // The old pair comes back only when the failed call stored neither member; otherwise the new
    // state stays and the old references are dropped, so none leaks or is released twice.
    if (!m_pThumbDescriptor && !m_pOriginalImage) {
      m_pThumbDescriptor = descriptor;
      m_pOriginalImage = original;
    } else {
      if (descriptor) descriptor->Release();
      if (original) original->Release();
    }
    throw;
  }
  // A refusal that stored nothing restores the old pair. A taken image, or a refusal that did
  // store something, falls through and releases the old references.
  if (!taken && !m_pThumbDescriptor && !m_pOriginalImage) {
    m_pThumbDescriptor = descriptor;
    m_pOriginalImage = original;
    return false;
  }
  if (descriptor) descriptor->Release();
  if (original) original->Release();
  return taken;
}

void CThumbnailControl::ClampDisplayRect() {
  int32_t width = GetImageWidthPixels();
  int32_t height = GetImageHeightPixels();
  // This measures the original only if it is already held and does not fetch it; without one, the
  // pixel size of the reduced image stands even in original mode.
  if (m_bOriginalMode && m_pOriginalImage) m_pOriginalImage->GetSize(&width, &height);
  StoreDisplayRect(CImageRect{0, 0, width, height});
}

bool CThumbnailControl::HandlesDescriptor(CImageDescriptor& descriptor) {
  IThumbnailExchange* exchange = ExchangeOf(descriptor);
  if (!exchange) return false;
  CValue picture;
  CRefBuffer bytes;
  // Both the exchange object's consent and a non-empty binary value are needed; a false answer
  // leaves the held descriptor as it was.
  if (!exchange->GetPicture(GetInnerWidth(), GetInnerHeight(), ImageStyle().GetDisplayKind(), descriptor, picture) ||
      !BinaryBytesOf(picture, bytes)) {
    return false;
  }
  LoadImageFromBytes(bytes.GetBytes(), static_cast<uint32_t>(bytes.GetLength()));
  if (!GetImageObject()) return false;
  // The new reference is taken before the old one is dropped, since the descriptor may be the one
  // already held and its count could otherwise reach zero.
  descriptor.AddRef();
  if (m_pThumbDescriptor) m_pThumbDescriptor->Release();
  m_pThumbDescriptor = &descriptor;
  return true;
}

void CThumbnailControl::EnsureOriginalImage() {
  // Fetched on demand and at most once while held. A failed fetch leaves the member null, so the
  // next call tries again.
  if (!m_bOriginalMode || m_pOriginalImage || !m_pThumbDescriptor) return;
  IThumbnailExchange* exchange = ExchangeOf(*m_pThumbDescriptor);
  CValue original;
  CRefBuffer bytes;
  if (!exchange || !exchange->GetOriginal(*m_pThumbDescriptor, original) || !BinaryBytesOf(original, bytes)) return;
  IPaintImage* image = CreatePaintImage(nullptr, 0);
  if (!image) return;
  // The image stays local until its bytes have been read, so the member does not receive an
  // unreadable one.
  if (!image->ReadFromMemory(bytes.GetBytes(), static_cast<uint32_t>(bytes.GetLength()))) {
    image->Release();
    return;
  }
  m_pOriginalImage = image;
  // The style is a snapshot of the image's style at fetch time; changes made to that style later
  // do not reach an original already held.
  m_oOriginalStyle.CopyFrom(ImageStyle());
  m_oOriginalStyle.SetDisplayKind(1);
  m_oOriginalStyle.SetMode(1);
}

int32_t CThumbnailControl::GetImageWidth() {
  // The fetch comes first so that the size returned belongs to the picture Draw will use. In
  // original mode without an original, the reduced image's pixel width is the answer.
  EnsureOriginalImage();
  if (!m_bOriginalMode) return GetInnerWidth();
  int32_t width = GetImageWidthPixels(), height = 0;
  if (m_pOriginalImage) m_pOriginalImage->GetSize(&width, &height);
  return width;
}

int32_t CThumbnailControl::GetImageHeight() {
  EnsureOriginalImage();
  if (!m_bOriginalMode) return GetInnerHeight();
  int32_t width = 0, height = GetImageHeightPixels();
  if (m_pOriginalImage) m_pOriginalImage->GetSize(&width, &height);
  return height;
}

void CThumbnailControl::Draw(CDrawContext& context, bool transparent) {
  DrawBackground(context, transparent);
  IPaintSurface* surface = context.GetSurface();
  if (!surface || !GetImageObject()) return;
  // The original must be fetched before the rectangle is set, because ClampDisplayRect measures it
  // only when it is held.
  EnsureOriginalImage();
  ClampDisplayRect();
  const bool original = m_bOriginalMode && m_pOriginalImage;
  // Right and bottom are position plus size: a 100 by 50 image at (10, 20) fills {10, 20, 110,
  // 70}.
  const RECT target{context.GetX(), context.GetY(), context.GetX() + GetImageWidth(),
                    context.GetY() + GetImageHeight()};
  surface->DrawImage(original ? m_pOriginalImage : GetImageObject(), original ? &m_oOriginalStyle : &ImageStyle(),
                     &target, &target);
}

// --- The facade's operations ---

void CThumbnailControl::FillDescriptorContent(CImageDescriptor& given) {
  if (given.GetOwner() && given.GetOwner() != this) return;
  CImageDescriptor* source = &given;
  // A descriptor without an exchange object borrows the one the thumbnail holds as its source, but
  // the content is still written to the given descriptor.
  if (!ExchangeOf(given) && m_pThumbDescriptor) source = m_pThumbDescriptor;
  IThumbnailExchange* exchange = ExchangeOf(*source);
  if (!exchange) {
    // The file named by the path, read only from under the site's roots.
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(source->GetPath(), bytes)) return;
    CRefBuffer content;
    if (content.AssignBinary(bytes.data(), static_cast<int32_t>(bytes.size())) != 0) return;
    given.SetContent(content);
    return;
  }
  // With both sizes at -1 the original is not requested and the content stays as it was.
  if (source->GetSizeFirst() == -1 && source->GetSizeSecond() == -1) return;
  CValue original;
  CRefBuffer bytes;
  if (exchange->GetOriginal(*source, original) && BinaryBytesOf(original, bytes)) given.SetContent(bytes);
}

void CThumbnailControl::SaveAsImage(CByteBuffer& buffer) {
  // The options name the image type twice, matching the form LoadAsImage reads back.
  SaveToBufferWithOptions(buffer, CSerialOptions{0, kTypeImage, kTypeImage});
}

void CThumbnailControl::LoadAsImage(const CByteBuffer& buffer, IHostLocale* locale) {
  LoadFromBufferAs(buffer, kTypeImage, locale);
  // The loaded style may carry a kind that a thumbnail does not keep, so it goes through the
  // restriction again: a loaded 5 becomes 6.
  SetDisplayKind(ImageStyle().GetDisplayKind());
}

// --- Saved state ---

void CThumbnailControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeThumbnail);
  CImageControl::SaveState(stream, level);
  // The thumbnail's block is left out at any level other than -1. LoadState makes the same test in
  // the same place, and the two must stay alike or the stream is read out of step.
  if (level.nLevelType != -1) return;
  CStateBlockWriter block(stream, kThumbnailVersion);
  m_oThumbnailValue.Save(stream);
  block.End();
}

void CThumbnailControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeThumbnail);
  CImageControl::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  const int32_t version = stream.ReadBoundedInt(kThumbnailOldestVersion, kThumbnailNewestVersion);
  // Starts empty, so a version 1 state, which has no value, resets the thumbnail value.
  CValue value;
  if (version >= kThumbnailFirstValueVersion) {
    // The version has already been taken from the stream, so the reader is given it and has only
    // the length left to read.
    CStateBlockReader block(stream, LengthOnlyBlock{version});
    value.Load(stream);
    block.End();
    if (version == kThumbnailFirstValueVersion) WidenNarrowText(value);
  }
  m_oThumbnailValue.Assign(value);
}

// The image's properties and the thumbnail's own.
#define QZ_THUMBNAIL_TABLE(X) QZ_IMAGE_PROPERTIES(X) QZ_THUMBNAIL_PROPERTIES(X)
QZ_KIND_PROPERTY_TABLE(Thumbnail, QZ_THUMBNAIL_TABLE)
#undef QZ_THUMBNAIL_TABLE

}  // namespace qz
