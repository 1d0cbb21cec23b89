/*
 * Keeps an image in up to three forms (the value as given, its path, the decoded image object with
 * its size) and draws it into two cached surfaces. A value set through property 1 or 3 goes by
 * SetImageValue to the list loader or to SetSingleImage, which stores it or decodes it, depending
 * on the image kind. Reading gives back the value, or a descriptor whose loader fetches the
 * picture later. GetDrawing builds a surface through BuildCachedDrawing and Draw. The image
 * object, its width and height and the display rectangle belong together: after a new image the
 * size is taken first, then the rectangle is computed and clamped.
 */
#include "controls/basic/image/ImageControl.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <optional>

#include "controls/basic/image/ImageDrawingDoors.h"
#include "controls/basic/image/ImageEventHelper.h"
#include "controls/basic/image/ImageFacade.h"
#include "controls/basic/image/RowBackground.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/control/ResourcePaths.h"
#include "controls/framework/control/SiteImageFile.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "drawing/painters/DrawContext.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/values/Colour.h"
#include "foundation/values/TextComparer.h"
#include "foundation/values/ValuePersistence.h"
#include "platform/FileSystem.h"

namespace qz {

namespace {

constexpr char16_t kEsc = u'\x1b';
constexpr int32_t kPropStyleMode = 114;
constexpr int32_t kRowColourEvent = 11;  // the row site's event kind of the row colour
constexpr uint32_t kColourKindMask = 0xFF000000u;
constexpr int32_t kNotCutFlag = 0;  // every image object of the painter can be cut
constexpr int32_t kMinStyleMode = 1;
constexpr int32_t kMaxStyleMode = 3;
constexpr int32_t kMaxDisplayKind = 23;
constexpr int32_t kExchangeFileValue = 20;  // what the exchange object is told with a file

constexpr uint16_t kNone = 0xFFFF;  // -1 in the second column
constexpr uint16_t kImagePropertyRows[][3] = {
    {12, kNone, 2}, {31, kNone, 0}, {30, kNone, 0}, {210, kNone, 0}, {211, kNone, 0}, {212, kNone, 0},
    {25, kNone, 1}, {33, kNone, 1}, {34, kNone, 1}, {35, kNone, 1},  {36, kNone, 1},  {40, kNone, 1},
    {37, kNone, 1}, {39, kNone, 1}, {38, kNone, 1}, {268, kNone, 1}, {269, kNone, 1},
};

// The letter codes of property 73 and the display kinds they stand for.
struct CDisplayLetter {
  int32_t nLetter;
  int32_t nKind;
};
// The letter codes run from 67 ('C') to 78 ('N'), above the highest display kind, 23, so a number
// given to property 73 is either a kind or a letter and cannot be both.
constexpr CDisplayLetter kDisplayLetters[] = {{'N', 1}, {'C', 2}, {'E', 3}, {'M', 4}, {'H', 6}};

// A failed conversion and a missing text both give an empty text, so callers cannot tell them from
// a value that is really empty.
std::u16string TextOfValue(const CValue& value) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return {};
  return text.GetText();
}

bool HasEsc(const std::u16string& text) { return text.find(kEsc) != std::u16string::npos; }

bool IsTextValue(const CValue& value) { return CValue::IsTextType(value.GetTypeCode()); }
bool IsBinaryValue(const CValue& value) {
  return value.GetTypeCode() == kTypeBinary || value.GetTypeCode() == kTypeBinary + 1;
}
bool IsDescriptorValue(const CValue& value) { return value.GetTypeCode() == kTypeFileRef; }

// The image reference of a type-30 value (no reference added), or null.
IImageFileReference* FileReferenceOf(const CValue& value) {
  if (!IsDescriptorValue(value)) return nullptr;
  CCountedHostObject* object = nullptr;
  if (CValue(value).GetFileRef(object) != kValueDone || !object) return nullptr;
  return dynamic_cast<IImageFileReference*>(object);
}

// A text that the browser reads as an image by itself: a "data:" URL or a CSS image
// expression.
bool IsBrowserImageText(const std::u16string& text) {
  // Only the text is folded to lower case, and only its ASCII letters, so the prefixes must be
  // written in lower case: "DATA:image/png" matches "data:". Leading spaces are not skipped.
  auto startsWith = [&](std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char16_t c = text[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return startsWith(u"data:") || startsWith(u"none") || startsWith(u"url(") || startsWith(u"linear-gradient(") ||
         startsWith(u"radial-gradient(");
}

// The value of the control that gives a row's colour, read as a CSS colour.
bool CssColourOf(CElement& source, uint32_t& colour) {
  // A control without property 1 counts as giving no colour; other exceptions pass through to the
  // caller. The alpha is parsed but not handed on.
  CValue value;
  try {
    source.GetPropertyByNumber(1, value);
  } catch (const CXPropNomImplemente&) {
    return false;
  }
  const std::u16string text = TextOfValue(value);
  double alpha = 1;
  return !text.empty() && ParseCssColour(text, colour, alpha);
}

uint32_t BackColourOf(CElement* element) {
  // Starts from kNoColour so that an element which leaves the colour untouched still yields a
  // defined answer.
  uint32_t colour = CElement::kNoColour;
  element->GetBackColour(colour);
  return colour;
}


}  // namespace

// --- CImageDescriptor ---

CImageDescriptor::~CImageDescriptor() {
  // The descriptor owns one reference to its image, taken in AttachImage.
  if (m_pImage) m_pImage->Release();
}

void CImageDescriptor::Release() {
  // fetch_sub answers the count before the subtraction, so 1 means that this was the last
  // reference.
  if (std::atomic_ref<int32_t>(m_nRefCount).fetch_sub(1) == 1) delete this;
}

void CImageDescriptor::SetContent(const CRefBuffer& content) {
  m_bufContent = content;
  m_nFlags |= kHasContent;
}

void CImageDescriptor::AttachImage(IPaintImage* image) {
  // The new reference is taken before the old one is given up; otherwise attaching the image
  // already held could destroy it in between. The flag follows the pointer, so a null image also
  // clears kHasImageObject.
  if (image) image->AddRef();
  if (m_pImage) m_pImage->Release();
  m_pImage = image;
  m_nFlags = image ? (m_nFlags | kHasImageObject) : (m_nFlags & ~kHasImageObject);
}

void CImageDescriptor::CopyFrom(const CImageDescriptor& other) {
  SetPath(other.m_sPath);
  SetSecondName(other.m_sSecondName);
  SetThirdName(other.m_sThirdName);
  SetOwner(other.m_pOwner);
  SetLoader(other.m_pfnLoader);
  SetExchange(other.m_pImageExchange);
  SetSizePair(other.m_anSize[0], other.m_anSize[1]);
  SetFourthName(other.m_sFourthName);
  SetFifthName(other.m_sFifthName);
  if (other.m_nFlags & kHasContent) SetContent(other.m_bufContent);
  SetFirstWord(other.m_anWords[0]);
  SetSecondWord(other.m_anWords[1]);
  AttachImage(other.m_pImage);
  // The flags come last because SetContent and AttachImage change them on the way; this makes them
  // equal to those of the source.
  m_nFlags = other.m_nFlags;
}

// --- CImageControl ---

CImageControl::CImageControl(CElement* owner) : CButtonControl(owner) {}

CImageControl::~CImageControl() {
  // Both entries are released directly, as ReleaseCachedDrawings would skip a busy one.
  ReleaseEntry(0);
  ReleaseEntry(1);
  ReleaseImageObject();
}

uint32_t CImageControl::GetMemoryFootprint(int32_t unused) {
  uint32_t size = CButtonControl::GetMemoryFootprint(unused) + static_cast<uint32_t>(2 * m_sImagePath.size());
  for (const std::u16string& image : m_tabImages) size += static_cast<uint32_t>(2 * image.size());
  // Counts two bytes for a path character and four for a pixel: a 100 by 50 image adds 20000. The
  // product is formed in 64 bits so that large sizes do not overflow a signed int, then cut to 32
  // bits.
  return size + static_cast<uint32_t>(4 * int64_t{m_nImageWidth} * m_nImageHeight);
}

const uint16_t* CImageControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(std::size(kImagePropertyRows));
  // The stride is in bytes, not in words: three 16-bit columns make 6. The table goes out as a
  // flat pointer to its first word, so the reader depends on count and stride to step through it.
  stride = static_cast<int32_t>(sizeof(kImagePropertyRows[0]));
  return kImagePropertyRows[0];
}

CControlEventHelperBase* CImageControl::CreateEventHelper(int32_t mode) {
  if (mode != 2) return nullptr;
  return new CImageFamilyEventHelper(this, *this);
}

CElementFacade* CImageControl::CreateFacade() {
  auto* facade = new CImageFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// --- Kinds and values ---

bool CImageControl::IsGeneratedImage(const CValue& value, int32_t /*property*/, int32_t /*flags*/) {
  switch (m_nImageKind) {
    case kImageKindDrawn:
    case kImageKindDrawnToo: return true;
    case kImageKindAuto: break;
    default: return false;
  }
  const uint32_t display = m_oImageStyle.GetDisplayKind() & 0xFFFF;
  if (display != 1 && display != 3 && !(display >= 11 && display <= 22)) return true;
  if (m_tabCachedDrawings[0].pDrawing || m_tabCachedDrawings[0].bBusy || m_tabCachedDrawings[1].pDrawing ||
      m_tabCachedDrawings[1].bBusy || m_pImageObject) {
    return true;
  }
  if (value.IsEmpty() || value.IsNull()) return false;
  if (IsTextValue(value)) {
    const std::u16string text = TextOfValue(value);
    if (text.empty() || IsBrowserImageText(text)) return false;
    std::u16string reduced;
    return !ReduceResourcePathString(*this, text, false, reduced);
  }
  // What is left is neither empty nor text, such as binary content or a descriptor, and counts as
  // generated.
  return true;
}

bool CImageControl::IsAnimationEnabled(const CValue& value) {
  return (m_nImageOptions & kImageOptionList) != 0 && !IsGeneratedImage(value, kPropImage, 0);
}

// With host flag 4 the value is only stored: no check, no file access, no decoding. `error` is
// handed to the list loader alone; the single image reports by its result or by throwing.
bool CImageControl::SetImageValue(const CValue& value, bool applying, bool check, CXError* error) {
  if (HasHostFlag4()) {
    m_oImageValue.Assign(value);
    return true;
  }
  if (IsAnimationEnabled(value)) return LoadImageList(value, applying, check, error);
  return SetSingleImage(value, applying, false, check);
}

void CImageControl::ValidateImageValue(const CValue& value, bool check) {
  // These three kinds accept what the checks below would report or refuse.
  if (m_nImageKind == kImageKindStored || m_nImageKind == kImageKindDrawnToo || m_nImageKind == kImageKindAuto) {
    return;
  }
  const char16_t* name = GetName() ? GetName() : u"";
  // Each check reports on its own: a stored-only value may warn twice.
  if (check) {
    if (m_nImageKind == kImageKindStoredChecked) RaiseControlError(this, true, errors::kWarnImageNotToBeLoaded, name);
    if (IsTextValue(value)) {
      IPageSite* page = GetPage();
      // The path warning concerns only pages whose creator version is below 7156; without a page
      // nothing is reported.
      const bool older = page && page->GetCreatorVersion() < 7156;
      if (older && IsSiteAbsolutePath(TextOfValue(value)))
        RaiseControlError(this, true, errors::kWarnImagePathNotRelative, name);
    } else if (IsBinaryValue(value) && m_nImageKind != kImageKindDrawn) {
      RaiseControlError(this, true, errors::kWarnBinaryImageRefused, name);
    }
  }
  // This test runs even when `check` is off, and it throws. SetSingleImage calls this method
  // before it assigns, so a refused descriptor leaves the old value in place.
  if (IImageFileReference* reference = FileReferenceOf(value);
      reference && (reference->GetContentFlags() & CImageDescriptor::kHasImageObject)) {
    COwnedString label;
    GetElementTypeLabel(this, label);
    ThrowModuleError(errors::kErrImageKindRefused, name, label.GetText());
  }
}

// Stores or loads one image. Kinds that are not drawn only keep the value here and report success
// without touching a file; Draw loads it later by passing `skipCheck`. Drawn kinds go on to decode
// bytes, a file reference or a path. The result is false when binary content cannot be read or a
// path gives no image, which SetProperty3 uses to fall back to the caption.
bool CImageControl::SetSingleImage(const CValue& value, bool applying, bool skipCheck, bool check) {
  if (!skipCheck) {
    const bool drawn = m_nImageKind == kImageKindDrawn || m_nImageKind == kImageKindDrawnToo ||
                       (m_nImageKind == kImageKindAuto && IsGeneratedImage(value, kPropImage, 0));
    if (!drawn) {
      ValidateImageValue(value, check);
      m_oImageValue.Assign(value);
      return true;
    }
  }
  // A text with the escape character, set while a cached drawing exists, empties the path and
  // drops the image object but returns before the release below, so the drawing stays as the
  // picture shown.
  if (IsTextValue(value) && (m_tabCachedDrawings[0].pDrawing || m_tabCachedDrawings[1].pDrawing) &&
      HasEsc(TextOfValue(value))) {
    SetImagePath(TextOfValue(value));
    return true;
  }
  // The cached surfaces show the previous image. A busy one is left alone, because this call can
  // come from Draw while that very surface is being filled.
  ReleaseCachedDrawings();
  if (IsBinaryValue(value)) {
    CRefBuffer bytes;
    if (CValue(value).GetBinary(bytes) != kValueDone) return false;
    LoadImageFromBytes(bytes.GetBytes(), static_cast<uint32_t>(bytes.GetLength()));
    // Assigned after loading, since LoadImageFromBytes clears the stored value for kImageKindAuto.
    if (m_nImageKind == kImageKindAuto || m_nImageKind == kImageKindDrawn || m_nImageKind == kImageKindDrawnToo) {
      m_oImageValue.Assign(value);
    }
    return true;
  }
  // A descriptor of this module is loaded by its own rules. For other references the first form
  // found wins: content bytes, then the image object, then the file name. The answer is true even
  // if the file cannot be loaded.
  if (IImageFileReference* reference = FileReferenceOf(value)) {
    if (auto* descriptor = dynamic_cast<CImageDescriptor*>(reference)) {
      LoadImageFromDescriptor(*descriptor);
    } else if (reference->GetContentFlags() & CImageDescriptor::kHasContent) {
      const CRefBuffer& bytes = reference->GetContent();
      LoadImageFromBytes(bytes.GetBytes(), static_cast<uint32_t>(bytes.GetLength()));
    } else if (IPaintImage* image = reference->GetPaintImage()) {
      SetImageObject(image);
    } else if (reference->GetFileName()) {
      (void)SetImagePathAndLoad(reference->GetFileName(), applying);
    }
    return true;
  }
  const bool loaded = SetImagePathAndLoad(TextOfValue(value), applying);
  // kImageKindAuto keeps the value even when loading failed, because IsGeneratedImage decides from
  // it on later reads.
  if (m_nImageKind == kImageKindAuto) m_oImageValue.Assign(value);
  return loaded;
}

// Notes the path, then tries to load it. If that fails, `applying` decides what remains: true
// drops the old image and zeroes the size, false leaves the old image standing. With host flag 4
// the path is noted but nothing is loaded, and the answer is false.
bool CImageControl::SetImagePathAndLoad(const std::u16string& path, bool applying) {
  if (HasEsc(path)) {
    SetImagePath(path);
    return false;
  }
  m_sImagePath = path;
  if (HasHostFlag4()) return false;
  // Throws when there is no painter, before the file is read; the path has already been noted by
  // then.
  EnsurePainterService();
  if (LoadImageFile(path)) {
    ComputeDisplayRect();
    ClampDisplayRect();
    return true;
  }
  if (applying) {
    ReleaseImageObject();
    m_nImageWidth = m_nImageHeight = 0;
  }
  return false;
}

void CImageControl::SetImagePath(const std::u16string& path) {
  // An escape character marks a text that is no path; it becomes an empty path, for which
  // ReloadImage drops the image.
  m_sImagePath = HasEsc(path) ? std::u16string() : path;
  ReloadImage();
  ComputeDisplayRect();
  ClampDisplayRect();
}

void CImageControl::ReloadImage() {
  if (HasEsc(m_sImagePath)) m_sImagePath.clear();
  if (HasHostFlag4()) return;
  if (m_sImagePath.empty() || !LoadImageFile(m_sImagePath)) {
    // Image and size go together: without an image object the size is 0 by 0, so the clamped
    // display rectangle is empty and Draw paints no image.
    ReleaseImageObject();
    m_nImageWidth = m_nImageHeight = 0;
  }
}

bool CImageControl::ReadImageFile(const std::u16string& path, std::vector<uint8_t>& bytes) {
  return ReadSiteImageFile(*this, path, bytes);
}

bool CImageControl::FindSiteImageFile(const std::u16string& path, std::u16string& file) {
  // The file is opened only to learn that it exists and what its name is, so the handle is closed
  // at once.
  const platform::FileHandle handle = OpenSiteImageFile(*this, path, file);
  if (handle == platform::kInvalidFileHandle) return false;
  platform::CloseHandle(handle);
  return true;
}

// Decodes into a new object before letting go of the old one, so that a missing, empty or
// unreadable file leaves the present image and size as they were. The display rectangle is not
// updated here; that is left to the caller.
bool CImageControl::LoadImageFile(const std::u16string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadImageFile(path, bytes) || bytes.empty()) return false;
  IPaintImage* image = CreatePaintImage(nullptr, 0);
  if (!image) return false;
  if (!image->ReadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    image->Release();
    return false;
  }
  ReleaseImageObject();
  m_pImageObject = image;
  image->GetSize(&m_nImageWidth, &m_nImageHeight);
  return true;
}

// Unlike LoadImageFile, this drops the old image first. The stored value may be cleared before the
// bytes are read, so the caller must hold the buffer itself and not rely on m_oImageValue to keep
// it alive.
void CImageControl::LoadImageFromBytes(const uint8_t* bytes, uint32_t size) {
  m_sImagePath.clear();
  if (m_nImageKind == kImageKindAuto) m_oImageValue.Clear();
  ReleaseImageObject();
  m_nImageWidth = m_nImageHeight = 0;
  if (IPaintImage* image = CreatePaintImage(nullptr, 0)) {
    // The object is kept even when decoding fails or there are no bytes, so a non-null
    // m_pImageObject does not prove that a picture was decoded.
    if (size > 0) (void)image->ReadFromMemory(bytes, size);
    m_pImageObject = image;
    image->GetSize(&m_nImageWidth, &m_nImageHeight);
  }
  ComputeDisplayRect();
  ClampDisplayRect();
}

void CImageControl::LoadImageFromDescriptor(CImageDescriptor& descriptor) {
  // Holds the descriptor for the whole method: the steps below can change the stored value, which
  // may have the last other reference to it. The guard also releases it when a step throws.
  descriptor.AddRef();
  struct CHold {
    CImageDescriptor& d;
    ~CHold() { d.Release(); }
  } hold{descriptor};
  // The sources are tried in a fixed order: content bytes, attached image, exchange object, image
  // provider of a descriptor without owner, and last the path. In that last case a descriptor made
  // by this same control changes nothing, as its path came from here.
  IImageExchange* exchange = descriptor.GetExchange();
  if (descriptor.GetFlags() & CImageDescriptor::kHasContent) {
    const CRefBuffer& bytes = descriptor.GetContent();
    LoadImageFromBytes(bytes.GetBytes(), static_cast<uint32_t>(bytes.GetLength()));
  } else if (descriptor.GetFlags() & CImageDescriptor::kHasImageObject) {
    SetImageObject(descriptor.GetAttachedImage());
  } else if (exchange) {
    // A true answer ends the loading here, with path, image and size left as they are.
    if (HandlesDescriptor(descriptor)) return;
    m_sImagePath.clear();
    int32_t width = 0;
    int32_t height = 0;
    IPaintImage* image = exchange->LoadDescribedImage(descriptor, width, height);
    TakeImageObject(image);
    const uint32_t display = m_oImageStyle.GetDisplayKind() & 0xFFFF;
    // Display kinds 11 to 22 of the drawn kinds need a further step by the exchange object, which
    // gets the descriptor's names and sizes and the stored value.
    if ((m_nImageKind == kImageKindDrawn || m_nImageKind == kImageKindDrawnToo || m_nImageKind == kImageKindAuto) &&
        display >= 11 && display <= 22) {
      exchange->PrepareDisplay(descriptor.GetFourthName(), descriptor.GetFifthName(), descriptor.GetSizeFirst(),
                               descriptor.GetSizeSecond(), m_oImageValue);
    }
  } else if (!descriptor.GetOwner() && descriptor.GetImageProvider()) {
    IImageProvider* provider = descriptor.GetImageProvider();
    ReleaseImageObject();
    IPaintImage* image = provider->GetProvidedImage();
    // A provider without a finished image is asked to draw one at the control's size.
    if (!image) image = provider->DrawProvidedImage(GetImageWidth(), GetImageHeight());
    TakeImageObject(image);
  } else if (descriptor.GetOwner() != this) {
    // A descriptor made from a path (no owner) shows that path too.
    SetImagePath(descriptor.GetPath());
  }
}

// Takes over the caller's reference without adding one, as fits images just created or handed out
// by a loader. Use SetImageObject for an image that someone else goes on holding. Null is allowed
// and leaves the control without an image and with size 0 by 0.
void CImageControl::TakeImageObject(IPaintImage* image) {
  ReleaseImageObject();
  m_pImageObject = image;
  m_nImageWidth = m_nImageHeight = 0;
  if (m_pImageObject) m_pImageObject->GetSize(&m_nImageWidth, &m_nImageHeight);
  ComputeDisplayRect();
  ClampDisplayRect();
}

void CImageControl::SetImageObject(IPaintImage* image) {
  // Adds its own reference, and does so before the release, so that setting the image already held
  // does not destroy it.
  if (image) image->AddRef();
  ReleaseImageObject();
  if (image) {
    m_sImagePath.clear();
    m_pImageObject = image;
  }
  m_nImageWidth = m_nImageHeight = 0;
  if (m_pImageObject) m_pImageObject->GetSize(&m_nImageWidth, &m_nImageHeight);
  // Shows the whole image and ignores the part set in m_rcImagePart, which ComputeDisplayRect
  // would apply.
  SetDisplayRect(CImageRect{0, 0, m_nImageWidth, m_nImageHeight});
}

void CImageControl::ReleaseImageObject() {
  if (m_pImageObject) m_pImageObject->Release();
  m_pImageObject = nullptr;
}

void CImageControl::SetDisplayRect(const CImageRect& rect) {
  m_rcDisplay = rect;
  ClampDisplayRect();
}

// Turns the image part into a rectangle; a width or height of -1 means up to the image's edge.
// With an image 100 wide and x = 10, a width of 30 gives 10 to 40 and a width of -1 gives 10 to
// 100. The result can reach outside the image, so ClampDisplayRect follows.
void CImageControl::ComputeDisplayRect() {
  m_rcDisplay.left = kNotCutFlag ? 0 : m_rcImagePart.x;
  m_rcDisplay.top = kNotCutFlag ? 0 : m_rcImagePart.y;
  m_rcDisplay.right = m_rcImagePart.width == -1 ? m_nImageWidth : m_rcDisplay.left + m_rcImagePart.width;
  m_rcDisplay.bottom = m_rcImagePart.height == -1 ? m_nImageHeight : m_rcDisplay.top + m_rcImagePart.height;
}

void CImageControl::ClampDisplayRect() {
  CImageRect& r = m_rcDisplay;
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires. Right and
  // bottom are limited only from above, so the rectangle may come out empty or reversed: x = 120
  // and width 30 in an image 100 wide give 100 to 100. Draw tests for that.
  r.left = std::clamp(r.left, 0, std::max(m_nImageWidth, 0));
  r.top = std::clamp(r.top, 0, std::max(m_nImageHeight, 0));
  r.right = std::min(r.right, m_nImageWidth);
  r.bottom = std::min(r.bottom, m_nImageHeight);
}

// Guards the setters of properties 73 and 114, which make sense only where this control draws the
// image. It throws for other kinds, except with host flag 4.
void CImageControl::RequireImageKind() {
  if (HasHostFlag4()) return;
  if (m_nImageKind == kImageKindDrawn || m_nImageKind == kImageKindDrawnToo || m_nImageKind == kImageKindAuto) return;
  COwnedString property;
  LoadPropertyName(property, kPropDisplayKind);
  COwnedString label;
  GetElementTypeLabel(this, label);
  ThrowModuleError(errors::kErrPropertyImageKindRefused, property.GetText(), GetName() ? GetName() : u"",
                   label.GetText());
}

void CImageControl::EnsurePainterService() {
  IPaintService* service = GetPaintService();
  if (!service)
    ThrowModuleError(errors::kErrCannotDraw, GetName() ? GetName() : u"", GetImageWidth(), GetImageHeight());
  // The service is fetched only to see that there is one; the reference that came with it is given
  // back at once.
  service->Release();
}

void CImageControl::PrepareOutput(int32_t argument) {
  CButtonControl::PrepareOutput(argument);
  m_bActif = (m_nImageOptions & kImageOptionStartRunning) ? 1 : 0;
}

int32_t CImageControl::ApplyPendingValue(int32_t flags) {
  // When this holds the apply back, 1 is returned and neither the button's apply nor the path
  // reduction below runs.
  if (HoldsDirectoryListApply(flags)) return 1;
  const int32_t applied = CButtonControl::ApplyPendingValue(flags);
  if (m_nImageKind == kImageKindStored) {
    // Only the path under the site's root reaches the browser.
    ReduceResourcePathValue(*this, m_oImageValue, false);
  }
  return applied;
}

// --- Properties ---

void CImageControl::SetProperty1(const CValue& value) {
  if (!HasHostFlag4()) NoteImageToRequest();
  CXError error;
  (void)SetImageValue(value, true, true, &error);
  if (error.GetId() != 0) throw error;
}

// Answers in one of two forms. An image that is not generated is returned as its stored value,
// with an empty text when there is none. A generated one is returned as a descriptor that names
// this control as owner and carries DescriptorLoader, so that no drawing is done just for reading
// the property.
void CImageControl::GetProperty1(CValue& result) {
  if (HasHostFlag4() || !IsGeneratedImage(m_oImageValue, 1, 0)) {
    if (m_oImageValue.IsEmpty()) {
      RequireRefOk(result.SetText(u""));
      return;
    }
    result.Assign(m_oImageValue);
    if (!HasHostFlag4()) ConvertTextValueToAnsi(*this, result);
    return;
  }
  // Owned from the start: a setter may throw before the value takes it.
  const CIfacePtr<CImageDescriptor> descriptor(new CImageDescriptor());
  descriptor->SetOwner(this);
  descriptor->SetLoader(&CImageControl::DescriptorLoader);
  // The path is given only while no cached drawing exists, because a drawing may show something
  // other than the file.
  if (!m_tabCachedDrawings[0].pDrawing && !m_tabCachedDrawings[1].pDrawing && !m_sImagePath.empty() &&
      !HasEsc(m_sImagePath)) {
    descriptor->SetPath(m_sImagePath);
  }
  if (IsBinaryValue(m_oImageValue)) {
    CRefBuffer bytes;
    if (CValue(m_oImageValue).GetBinary(bytes) == kValueDone) descriptor->SetContent(bytes);
  }
  // The picture itself travels through the loader when it is asked for.
  const int32_t set = result.SetObject(descriptor.Get());
  RequireRefOk(set);
}

// Fetches the picture of the owner for a descriptor made by GetProperty1. With an exchange object
// it hands over, in this order, a finished drawing, the image file, or the image object; with
// neither drawing nor image object it says that there is no picture.
void CImageControl::DescriptorLoader(CImageDescriptor& descriptor) {
  CImageControl* owner = descriptor.GetOwner();
  if (!owner) return;
  descriptor.AddRef();
  struct CHold {
    CImageDescriptor& d;
    ~CHold() { d.Release(); }
  } hold{descriptor};
  IImageExchange* exchange = descriptor.GetExchange();
  if (!exchange) {
    // Without an exchange object the pixels travel with the descriptor: the image
    // object of its owner.
    if (owner->m_pImageObject) descriptor.AttachImage(owner->m_pImageObject);
    return;
  }
  const std::u16string& second = descriptor.GetSecondName();
  const std::u16string& third = descriptor.GetThirdName();
  IPaintSurface* drawing = nullptr;
  // Entry 1 has precedence over entry 0, as in Draw. A busy entry is passed over because its
  // surface is still being filled.
  for (const int32_t entry : {1, 0}) {
    const CCachedDrawing& cached = owner->m_tabCachedDrawings[entry];
    if (cached.pDrawing && !cached.bBusy) {
      drawing = cached.pDrawing;
      break;
    }
  }
  if (drawing) {
    IPaintImage* picture = CreatePaintImage(drawing, 0);
    exchange->TakePicture(second, third, picture);
    // Gives back the reference made by CreatePaintImage here; the exchange object has had its call
    // by now.
    if (picture) picture->Release();
    return;
  }
  if (!owner->m_pImageObject) {
    exchange->TakeNoPicture(second, third);
    return;
  }
  std::u16string file;
  // The file is preferred when it can still be opened; otherwise the decoded image object is
  // handed over.
  if (!owner->m_sImagePath.empty() && owner->FindSiteImageFile(owner->m_sImagePath, file)) {
    exchange->TakeFile(second, third, file, kExchangeFileValue);
  } else {
    exchange->TakePicture(second, third, owner->m_pImageObject);
  }
}

// Tries the value as an image first and makes it the caption if that fails. For a drawn kind,
// "Hello" is looked up as a file and, when none loads, becomes the caption, while the previous
// image object stays because `applying` is false. Kinds that only store their value report
// success, so there the text is kept as the image.
void CImageControl::SetProperty3(const CValue& value) {
  CXError error;
  const bool taken = SetImageValue(value, false, true, &error);
  if (error.GetId() != 0) throw error;
  if (!taken) SetCaption(value);
}

void CImageControl::GetProperty3(CValue& result) { CButtonControl::GetProperty3(result); }

void CImageControl::GetProperty21(CValue& result) {
  if (IsAnimationEnabled(m_oImageValue)) {
    // Sets the index again before it is used, as the access to the list below has no range check
    // of its own.
    SetCurrentImageIndex(m_nImage);
    if (m_tabImages.empty()) {
      RequireRefOk(result.SetText(u""));
      return;
    }
    RequireRefOk(result.SetText(m_tabImages[static_cast<size_t>(m_nImage)].c_str()));
    return;
  }
  GetProperty1(result);
}

void CImageControl::SetProperty31(const CValue& value) {
  // Reduced to 0 or 1 so that the comparison with m_bSort is exact; the list is sorted again only
  // on a real change.
  const int32_t sort = value.GetAsBoolean(0) ? 1 : 0;
  if (sort == m_bSort) return;
  m_bSort = sort;
  SortImageList();
}

void CImageControl::GetProperty31(CValue& result) { result.SetBoolean(m_bSort); }

void CImageControl::SetProperty56(const CValue& value) {
  // The current flags serve as both fallbacks, so a value that gives no number leaves them as they
  // were.
  m_nSortFlags = ValueToIntegerOrDefault(this, true, value, m_nSortFlags, m_nSortFlags);
  SortImageList();
}

void CImageControl::GetProperty56(CValue& result) { result.SetInt(m_nSortFlags); }

// Takes a display kind from 1 to 23 or one of the letter codes in the low 16 bits and keeps the
// high 16 bits as given. For 0x00010048 the low part is 72, 'H', which becomes 6, and the stored
// kind is 0x00010006. Another low part throws before the style is touched.
void CImageControl::SetProperty73(const CValue& value) {
  RequireImageKind();
  const int32_t given = ValueToIntegerOrDefault(this, true, value, 1, 1);
  int32_t low = given & 0xFFFF;
  bool known = low >= 1 && low <= kMaxDisplayKind;
  for (const CDisplayLetter& letter : kDisplayLetters) {
    if (low == letter.nLetter) {
      low = letter.nKind;
      known = true;
    }
  }
  if (!known) {
    COwnedString property;
    LoadPropertyName(property, kPropDisplayKind);
    ThrowModuleError(errors::kErrBadPropertyValue, GetName() ? GetName() : u"", property.GetText());
  }
  const uint32_t kind = (static_cast<uint32_t>(given) & 0xFFFF0000u) | static_cast<uint32_t>(low);
  if (kind == m_oImageStyle.GetDisplayKind()) return;
  SetDisplayKind(kind);
  ComputeDisplayRect();
  ClampDisplayRect();
}

// Gives the letter code where there is one, even if the kind was set as a number: after setting 1
// the answer is 78 ('N'), while 5 has no letter and comes back as 5.
void CImageControl::GetProperty73(CValue& result) {
  const uint32_t kind = m_oImageStyle.GetDisplayKind();
  uint32_t low = kind & 0xFFFF;
  for (const CDisplayLetter& letter : kDisplayLetters) {
    if (static_cast<int32_t>(low) == letter.nKind) {
      low = static_cast<uint32_t>(letter.nLetter);
      break;
    }
  }
  result.SetInt(static_cast<int32_t>((kind & 0xFFFF0000u) | low));
}

void CImageControl::SetProperty96(const CValue& /*value*/) { throw CXPropNomImplemente(); }
void CImageControl::GetProperty96(CValue& /*result*/) { throw CXPropNomImplemente(); }

void CImageControl::SetProperty114(const CValue& value) {
  RequireImageKind();
  const int32_t mode = ValueToIntegerOrDefault(this, true, value, 1, 1);
  if (mode < kMinStyleMode || mode > kMaxStyleMode) {
    COwnedString property;
    LoadPropertyName(property, kPropStyleMode);
    ThrowModuleError(errors::kErrBadPropertyValue, GetName() ? GetName() : u"", property.GetText());
  }
  SetStyleMode(mode);
}

void CImageControl::SetStyleMode(int32_t mode) {
  // An unchanged mode returns early and saves reading the image file again.
  if (mode == m_oImageStyle.GetMode()) return;
  m_oImageStyle.SetMode(mode);
  ReloadImage();
}

void CImageControl::GetProperty114(CValue& result) { result.SetInt(m_oImageStyle.GetMode()); }

// Reaches the caption directly, whereas setting property 3 would try the value as an image first.
void CImageControl::SetProperty115(const CValue& value) { SetCaption(value); }
void CImageControl::GetProperty115(CValue& result) { CButtonControl::GetProperty3(result); }

// --- Drawing ---

bool CImageControl::HasAlwaysTransparentDrawing(int32_t* flag) {
  // The answer depends on the last GetDrawing call, which stores its transparency bits in
  // m_nTransparentRequest.
  const bool transparent = m_nTransparentRequest != 0;
  if (flag) *flag = transparent ? 1 : 0;
  return transparent;
}

void CImageControl::MarkImageChanged() {
  IPageSite* page = nullptr;
  if (PageTracksChanges(page)) page->RecordPropertyChange(this, CPropertyChange{kPropImage, {-1, -1, -1, -1, -1}});
}

void CImageControl::ReleaseEntry(int32_t entry) {
  CCachedDrawing& cached = m_tabCachedDrawings[entry];
  if (cached.pDrawing) cached.pDrawing->Release();
  // Set to null so that a second release does nothing. The busy mark is left to
  // BuildCachedDrawing, which sets and restores it.
  cached.pDrawing = nullptr;
}

void CImageControl::ReleaseCachedDrawings() {
  for (int32_t entry = 0; entry < 2; ++entry) {
    // A busy entry is the surface that BuildCachedDrawing is drawing into; Draw can get here in
    // the middle of that, and releasing it would take the surface away under the drawing.
    if (!m_tabCachedDrawings[entry].bBusy) ReleaseEntry(entry);
  }
}

// Looks for the colour behind the image, nearest source first: the control that colours the row,
// then this control, then its owners, with the row's own colour tried when the walk reaches the
// rows' container. A colour counts only when its top byte is 0.
uint32_t CImageControl::FindBackgroundColour(bool transparent) {
  IBrowserServices& services = BrowserServicesOf(*this);
  // A control drawn in a table's or looper's row: the control that gives the row's
  // colour (the site's event kind 11) first, then the row's own colour when the walk
  // reaches the row's container.
  IElementSite* site = nullptr;
  for (CElement* owner = GetOwner(); owner && !site; owner = owner->GetOwner()) site = owner->GetEventSite();
  CElement* rows = nullptr;
  if (site) {
    if (CElement* source = services.ResolveEventSite(*site, *this, kRowColourEvent)) {
      uint32_t colour = 0;
      if (CssColourOf(*source, colour)) return colour;
    }
    rows = services.GetSiteControl(*site);
  }
  for (CElement* element = this; element; element = element->GetOwner()) {
    // Without a site `rows` is null and this never matches, so the walk then looks at plain back
    // colours only.
    if (element == rows) {
      uint32_t colour = 0;
      auto* table = dynamic_cast<IRowBackground*>(element);
      if (table && table->GetCurrentRowBackColour(colour) && (colour & kColourKindMask) == 0) {
        return colour;
      }
    }
    // For a transparent drawing the owners' back colours are left out; the walk still goes on so
    // that it can reach the row container above.
    if (element != this && transparent) continue;
    // A tab control's back colour is passed over, and the search continues with its owner.
    if (element != this && element->GetTypeCode() == kTypeTabControl) continue;
    const uint32_t colour = BackColourOf(element);
    if ((colour & kColourKindMask) == 0) return colour;
  }
  return transparent ? kImageTransparent : kImageWhite;
}

void CImageControl::DrawBackground(CDrawContext& context, bool transparent) {
  IPaintSurface* surface = context.GetSurface();
  if (!surface) return;
  const CBrushSpec brush(FindBackgroundColour(transparent));
  surface->FillRect(&brush, 0, context.GetX(), context.GetY(), GetInnerWidth(), GetInnerHeight());
}

// Copies a finished cached drawing when there is one; otherwise paints the background and then the
// image. Kinds that only store their value get it decoded here, on first need.
void CImageControl::Draw(CDrawContext& context, bool transparent) {
  IPaintSurface* surface = context.GetSurface();
  if (!surface) return;
  const int32_t width = GetImageWidth();
  const int32_t height = GetImageHeight();
  for (int32_t entry : {1, 0}) {
    const CCachedDrawing& cached = m_tabCachedDrawings[entry];
    // The busy test keeps a surface that is being built from being copied onto itself.
    if (cached.pDrawing && !cached.bBusy) {
      const RECT source{0, 0, width, height};
      const RECT target{context.GetX(), context.GetY(), context.GetX() + width, context.GetY() + height};
      surface->DrawSurface(cached.pDrawing, &source, &target);
      return;
    }
  }
  DrawBackground(context, transparent);
  if (m_nImageKind == kImageKindStoredChecked || m_nImageKind == kImageKindStored ||
      m_nImageKind == kImageKindCheckedOnly || (m_nImageKind == kImageKindAuto && !m_pImageObject)) {
    // Works on a copy because loading can clear or replace m_oImageValue while the value is still
    // being read. `skipCheck` makes SetSingleImage decode a kind it would otherwise only store.
    CValue value(m_oImageValue);
    if (value.IsEmpty()) RequireRefOk(value.SetText(u""));
    (void)SetSingleImage(value, false, true, false);
  }
  if (m_pImageObject && m_rcDisplay.right > m_rcDisplay.left && m_rcDisplay.bottom > m_rcDisplay.top) {
    CImageStyle style;
    style.CopyFrom(m_oImageStyle);
    const uint32_t kind = style.GetDisplayKind();
    const uint32_t low = kind & 0xFFFF;
    uint32_t drawn = low;
    // Kinds 11 to 21 are painted as 7, and 22 as 7 too, or as 23 with host flag 4. Only the local
    // copy of the style changes, and its high 16 bits stay: 0x0001000C is painted as 0x00010007.
    if (low >= 11 && low <= 21) drawn = 7;
    if (low == 22) drawn = HasHostFlag4() ? 23 : 7;
    style.SetDisplayKind((kind & 0xFFFF0000u) | drawn);
    // The displayed part starts at the rectangle's corner; what lies outside the
    // control is cut off.
    const RECT clip{context.GetX(), context.GetY(), context.GetX() + width, context.GetY() + height};
    RECT target = clip;
    // Kind 6 keeps the control's box as its target. Other kinds use the image's own size, shifted
    // by the displayed corner: at X = 50, with left = 10 and an image 100 wide, the target runs
    // from 40 to 140 and the clip hides what lies left of 50.
    if (drawn != 6) {
      target.left -= m_rcDisplay.left;
      target.top -= m_rcDisplay.top;
      target.right = target.left + m_nImageWidth;
      target.bottom = target.top + m_nImageHeight;
    }
    surface->DrawImage(m_pImageObject, &style, &target, &clip);
  }
  // Kinds that are not drawn keep no cached surface after painting, except a busy one, which is
  // the target of this very call.
  if (m_nImageKind != kImageKindDrawn && m_nImageKind != kImageKindDrawnToo && m_nImageKind != kImageKindAuto) {
    ReleaseCachedDrawings();
  }
}

void CImageControl::DrawToTarget(IPaintSurface* target, bool transparent) {
  if (!target) return;
  CDrawContext context;
  context.SetSurface(target);
  Draw(context, transparent);
}

bool CImageControl::BuildCachedDrawing(int32_t entry, bool transparent) {
  ReleaseEntry(entry);
  CCachedDrawing& cached = m_tabCachedDrawings[entry];
  const uint8_t wasBusy = cached.bBusy;
  // Marks the entry while it is drawn, so that Draw neither copies from it nor releases it. The
  // former mark is put back at the end, not simply cleared, in case the entry was busy before.
  cached.bBusy = 1;
  const int32_t width = GetImageWidth();
  const int32_t height = GetImageHeight();
  bool made = false;
  // A width or height of 0 is still tried; a negative one is refused. On failure the entry stays
  // empty, because the old drawing has already been released.
  if (width >= 0 && height >= 0) {
    const bool clear = transparent && HasAlwaysTransparentDrawing(nullptr);
    if (IPaintSurface* surface = CreatePaintSurface(CPaintSize{width, height}, clear ? 1 : 0, 0)) {
      // Stored before drawing starts, so the busy mark above has to be set by then.
      cached.pDrawing = surface;
      DrawToTarget(surface, clear);
      made = true;
    }
  }
  cached.bBusy = wasBusy;
  return made;
}

IPaintSurface* CImageControl::GetDrawing(int32_t flags) {
  // Has to be set before BuildCachedDrawing runs, which reads it through
  // HasAlwaysTransparentDrawing to choose a clear surface.
  m_nTransparentRequest = flags & 0x6;
  // With 0x8 the second entry is returned as it is, possibly null; it is not built on demand like
  // the first. In both cases no reference is added for the caller.
  if (flags & 0x8) return m_tabCachedDrawings[1].pDrawing;
  if (!m_tabCachedDrawings[0].pDrawing) (void)BuildCachedDrawing(0, true);
  if (m_tabCachedDrawings[0].pDrawing) NoteImageToRequest();
  return m_tabCachedDrawings[0].pDrawing;
}

IPaintSurface* CImageControl::GetPicture(CXError* error) {
  if (!m_tabCachedDrawings[0].pDrawing && !BuildCachedDrawing(0, true)) {
    // `error` may be null; the failure then shows only in the null result.
    if (error) {
      error->SetError(errors::kErrCannotDraw, GetName() ? GetName() : u"", GetImageWidth(), GetImageHeight());
    }
    return nullptr;
  }
  return m_tabCachedDrawings[0].pDrawing;
}

void CImageControl::OnInnerSizeChanged(int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight,
                                       int32_t flag) {
  CButtonControl::OnInnerSizeChanged(oldWidth, oldHeight, newWidth, newHeight, flag);
  // Only the width is compared: a narrower control keeps its drawing as it is, while an equal or
  // greater width rebuilds it.
  if (!m_tabCachedDrawings[0].pDrawing || newWidth < oldWidth) return;
  IPaintSurface* old = m_tabCachedDrawings[0].pDrawing;
  // Detached first, because BuildCachedDrawing releases what the entry holds and the old pixels
  // are still needed below.
  m_tabCachedDrawings[0].pDrawing = nullptr;
  if (BuildCachedDrawing(0, true)) {
    const RECT box{0, 0, GetImageWidth(), GetImageHeight()};
    // Source and target are the same box, so the old picture is laid over the new one at its own
    // scale, from the top left corner.
    m_tabCachedDrawings[0].pDrawing->DrawSurface(old, &box, &box);
  }
  old->Release();
}

void CImageControl::Refresh(int32_t first, int32_t second) {
  CButtonControl::Refresh(first, second);
  // Reports a missing painter at refresh, before a drawing is asked for.
  if (m_nImageKind == kImageKindDrawn || m_nImageKind == kImageKindDrawnToo) EnsurePainterService();
}

// --- Saved state ---

void CImageControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CButtonControl::SaveState(stream, CSerialOptions::CopyForLevel(options, kTypeImage));
  if (CSerialOptions::CopyForLevel(options, kTypeImage).nLevelType != -1) return;
  CStateBlockWriter block(stream, kImageVersion);
  stream.WriteDword(m_nImageKind);
  stream.WriteDword(m_rcImagePart.x);
  stream.WriteDword(m_rcImagePart.y);
  stream.WriteDword(m_rcImagePart.width);
  stream.WriteDword(m_rcImagePart.height);
  stream.WriteTaggedUtf8(m_sImagePath.c_str(), true);
  m_oImageStyle.Save(stream);
  stream.WriteDword(m_nImageOptions);
  stream.WriteDword(m_nTemporisation);
  // The comparer's saved form: its comparison flags, then the sort flag.
  SaveNumberPair(stream, m_nSortFlags, m_bSort);
  block.End();
}

// The sort options in the comparer's saved form (two blocks of one number each). States
// written before that form hold the two numbers bare; their second number, the sort
// flag, is 0 or 1, where the saved form has its length there (8).
void CImageControl::LoadSortOptions(CSerialStream& stream, int32_t& flags, int32_t& sort) {
  if (stream.Remaining() >= 8) {
    // Looks at the second number and goes back, so that either reader starts at the same place.
    // Bare numbers 5 and 1 give a second number of 1, below 8, and are read as flags 5 and sort 1;
    // a saved block shows 8 there and goes to LoadNumberPair.
    const uint32_t at = stream.GetPosition();
    (void)stream.ReadDwordValue();
    const int32_t second = stream.ReadDwordValue();
    stream.Seek(at, kSeekFromStart);
    if (second < 8) {
      flags = stream.ReadDwordValue();
      sort = stream.ReadDwordValue();
      return;
    }
  }
  LoadNumberPair(stream, flags, sort);
}

// Reads the image's block into local variables and assigns them at the end, so a damaged stream
// that throws midway leaves the image's own fields unchanged. The button's part has been loaded by
// then. No image is decoded here; only the path is restored.
void CImageControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeImage);
  (void)LoadButtonLevel(stream, level);
  if (level.nLevelType != -1) return;
  const int32_t version = stream.ReadBoundedInt(kImageOldestVersion, kImageNewestVersion);
  std::optional<CStateBlockReader> block;
  // Versions from kImageFirstLengthVersion on carry a block length. The version number has already
  // been read, so it is passed to the reader; older states have no block to close at the end.
  if (version >= kImageFirstLengthVersion) block.emplace(stream, LengthOnlyBlock{version});
  const int32_t kind = stream.ReadDwordValue();
  CImagePart part;
  part.x = stream.ReadDwordValue();
  part.y = stream.ReadDwordValue();
  part.width = stream.ReadDwordValue();
  part.height = stream.ReadDwordValue();
  std::u16string path;
  if (!stream.ReadText(path, kTextModeTaggedOrZero, 1252)) ThrowModuleError(errors::kErrStreamOverrun);
  CImageStyle style;
  // Starts from the present style, so that whatever Load does not set keeps its current setting.
  style.CopyFrom(m_oImageStyle);
  style.Load(stream);
  int32_t options6 = kImageDefaultOptions;
  int32_t period = kImageDefaultPeriod;
  int32_t sortFlags = -1;
  int32_t sort = 0;
  // Older states end after the style; their options, period and sort settings stay at the defaults
  // above.
  if (version >= kImageFirstLengthVersion) {
    options6 = stream.ReadDwordValue();
    period = stream.ReadDwordValue();
    LoadSortOptions(stream, sortFlags, sort);
  }
  if (block) block->End();

  // Everything read: the control takes it.
  m_nImageKind = kind;
  m_rcImagePart = part;
  m_sImagePath = HasEsc(path) ? std::u16string() : std::move(path);
  m_oImageStyle.CopyFrom(style);
  m_nImageOptions = options6;
  m_nTemporisation = period;
  m_nSortFlags = sortFlags;
  // Brought to 0 or 1, the form SetProperty31 compares with.
  m_bSort = sort ? 1 : 0;
}

// Property 34 is written like property 1 but read like 21, so with an image list it answers the
// current image of the list.
void CImageControl::SetProperty34(const CValue& value) { SetProperty1(value); }
void CImageControl::GetProperty34(CValue& result) { GetProperty21(result); }

QZ_KIND_PROPERTY_TABLE(Image, QZ_IMAGE_PROPERTIES)

}  // namespace qz
