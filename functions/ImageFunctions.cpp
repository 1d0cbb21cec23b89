// Functions 60 (copy the picture of a control or an image into another) and 64 (save
// the picture of a control to an image file). Pictures are the painter service's
// surfaces: an image control's is its drawing at its size, an image value's is a
// surface its image is drawn on. The forms over device contexts take the not-built
// route: this system has no device contexts of its own.
#include <cstring>
#include <string>

#include "controls/basic/image/ImageControl.h"
#include "controls/rich/captcha/CaptchaControl.h"
#include "controls/framework/control/VisualElement.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "drawing/painters/DrawContext.h"
#include "engine/host/HostServices.h"
#include "foundation/host/HostObjects.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/values/Value.h"
#include "functions/ImageFunctions.h"

namespace qz {

namespace picture {

constexpr uint32_t kBooleanResult = 0x01;
// Draw the source instead of copying its pixels.
constexpr int32_t kRasterDraw = -1;

struct CRasterRow {
  int32_t nMode;
  uint32_t nOperation;
};
// The raster modes of function 60, by the operations' names in alphabetical order;
// mode 10 and every other value copy the source.
constexpr CRasterRow kRasterOperations[] = {
    {0, 0x00000042},   // BLACKNESS
    {1, 0x00550009},   // DSTINVERT
    {2, 0x00C000CA},   // MERGECOPY
    {3, 0x00BB0226},   // MERGEPAINT
    {4, 0x00330008},   // NOTSRCCOPY
    {5, 0x001100A6},   // NOTSRCERASE
    {6, 0x00F00021},   // PATCOPY
    {7, 0x005A0049},   // PATINVERT
    {8, 0x00FB0A09},   // PATPAINT
    {9, 0x008800C6},   // SRCAND
    {11, 0x00440328},  // SRCERASE
    {12, 0x00660046},  // SRCINVERT
    {13, 0x00EE0086},  // SRCPAINT
    {14, 0x00FF0062},  // WHITENESS
};

struct CExtensionRow {
  int32_t nType;
  const char16_t* pszExtension;
};
constexpr CExtensionRow kExtensions[] = {
    {kImageFileBmp, u".bmp"}, {kImageFileJpeg, u".jpg"},
    {101, u".jpg"},           {kImageFileGif, u".gif"},
    {100, u".gif"},           {8, u".png"},
};

CElement* ElementAt(void* const* arguments, int index) { return *static_cast<CElement* const*>(arguments[index]); }
const char16_t* TextAt(void* const* arguments, int index) {
  const char16_t* text = *static_cast<const char16_t* const*>(arguments[index]);
  return text ? text : u"";
}
int32_t IntAt(void* const* arguments, int index) {
  int32_t value = 0;
  std::memcpy(&value, arguments[index], sizeof value);
  return value;
}

int32_t HandBackBoolean(const CLanguageCall& call, bool result) {
  const int32_t answer = result ? 1 : 0;
  call.HandBack(&answer, kBooleanResult);
  return 0;
}

// The image control an element is; otherwise 310044 (name, type label) into the call's
// error object, as the element reports it.
CImageControl* ImageControlOf(const CLanguageCall& call, CElement* element) {
  auto* image = dynamic_cast<CImageControl*>(element);
  if (image && IsImageFamilyType(image->GetTypeCode())) return image;
  if (auto* visual = dynamic_cast<CVisualElement*>(element)) {
    (void)visual->ReportNotSupported(call.Error());
  } else {
    call.SetError(errors::kErrNotSupported, element && element->GetName() ? element->GetName() : u"", u"");
  }
  return nullptr;
}

// A rectangle from a position and a size (-1: the whole width or height).
RECT RectOf(int32_t x, int32_t y, int32_t width, int32_t height, int32_t wholeWidth, int32_t wholeHeight) {
  if (width == -1) width = wholeWidth;
  if (height == -1) height = wholeHeight;
  return RECT{x, y, x + width, y + height};
}

// The positions and sizes of a copy, from argument `first` on, in the catalogue's
// order: source x, y, height, width, then destination x, y, height, width.
struct CCopyBoxes {
  int32_t a[8] = {0, 0, -1, -1, 0, 0, -1, -1};
  CCopyBoxes(void* const* arguments, int count, int first) {
    for (int i = 0; i < 8 && first + i < count; ++i) a[i] = IntAt(arguments, first + i);
  }
  RECT Source(int32_t w, int32_t h) const { return RectOf(a[0], a[1], a[3], a[2], w, h); }
  RECT Destination(int32_t w, int32_t h) const { return RectOf(a[4], a[5], a[7], a[6], w, h); }
};

// A new surface holding an image at its own size; null without one.
IPaintSurface* SurfaceOfImage(IPaintImage* image) {
  int32_t width = 0, height = 0;
  if (image) image->GetSize(&width, &height);
  if (width <= 0 || height <= 0) return nullptr;
  IPaintSurface* surface = CreatePaintSurface(CPaintSize{width, height}, 1, 0);
  if (!surface) return nullptr;
  CImageStyle style;
  const RECT box{0, 0, width, height};
  surface->DrawImage(image, &style, &box, nullptr);
  return surface;
}

CImageDescriptor* DescriptorOf(CValue& value) {
  CCountedHostObject* object = nullptr;
  if (value.GetTypeCode() != kTypeFileRef || value.GetFileRef(object) != kValueDone) return nullptr;
  return dynamic_cast<CImageDescriptor*>(object);
}

// The picture an image value carries: the one attached to it, else the one its loader
// hands over (an image control's value gives its image object that way).
IPaintImage* PictureOf(CImageDescriptor& image) {
  if (!image.GetAttachedImage()) image.RunLoadHook();
  return image.GetAttachedImage();
}

bool CopyControlPicture(const CLanguageCall& call, void* const* arguments, int count) {
  CImageControl* source = ImageControlOf(call, ElementAt(arguments, 0));
  if (!source) return false;
  IPaintSurface* from = source->GetPicture(call.Error());
  if (!from) return false;
  CImageControl* destination = ImageControlOf(call, ElementAt(arguments, 1));
  if (!destination) return false;
  destination->MarkImageChanged();
  const int32_t mode = count >= 3 ? IntAt(arguments, 2) : int32_t(kRasterSourceCopy);
  const CCopyBoxes boxes(arguments, count, 3);
  if (mode != kRasterDraw) {
    IPaintSurface* to = destination->GetPicture(call.Error());
    if (!to) return false;
    int32_t fw = 0, fh = 0, tw = 0, th = 0;
    from->GetSurfaceSize(&fw, &fh);
    to->GetSurfaceSize(&tw, &th);
    const RECT sourceRect = boxes.Source(fw, fh);
    const RECT target = boxes.Destination(tw, th);
    return to->RasterCopy(from, &sourceRect, &target, RasterOperationOfMode(mode));
  }
  // Drawn instead of copied: the source control draws itself into the rectangle.
  IPaintSurface* to = destination->GetPicture(call.Error());
  if (!to) return false;
  const RECT target = boxes.Destination(source->GetImageWidth(), source->GetImageHeight());
  CDrawContext context;
  context.SetSurface(to);
  context.SetOffset(target.left, target.top);
  source->Draw(context, false);
  return true;
}

bool CopyImagePicture(const CLanguageCall& call, void* const* arguments, int count) {
  CValue sourceValue, destinationValue;
  if (!call.GetArgument(1, sourceValue) || !call.GetArgument(2, destinationValue)) return false;
  CImageDescriptor* sourceImage = DescriptorOf(sourceValue);
  CImageDescriptor* destinationImage = DescriptorOf(destinationValue);
  if (!sourceImage || !destinationImage) return false;
  IPaintSurface* from = SurfaceOfImage(PictureOf(*sourceImage));
  IPaintSurface* to = SurfaceOfImage(PictureOf(*destinationImage));
  const bool both = from && to;
  if (both) {
    int32_t fw = 0, fh = 0, tw = 0, th = 0;
    from->GetSurfaceSize(&fw, &fh);
    to->GetSurfaceSize(&tw, &th);
    const CCopyBoxes boxes(arguments, count, 2);
    const RECT sourceRect = boxes.Source(fw, fh);
    const RECT target = boxes.Destination(tw, th);
    to->DrawSurface(from, &sourceRect, &target);
    // The destination image takes the new picture.
    if (IPaintImage* committed = CreatePaintImage(to, 0)) {
      destinationImage->AttachImage(committed);
      committed->Release();
    }
  }
  if (from) from->Release();
  if (to) to->Release();
  return both;
}

bool SaveControlPicture(const CLanguageCall& call, void* const* arguments, int count) {
  CElement* element = ElementAt(arguments, 0);
  CImageControl* image = ImageControlOf(call, element);
  if (!image) return false;
  const int32_t depth = count >= 3 ? IntAt(arguments, 2) : 0;
  const int32_t type = ImageFileTypeOfFormat(count >= 4 ? TextAt(arguments, 3) : u"BMP");
  const int32_t quality = count >= 5 ? IntAt(arguments, 4) : 100;
  int32_t option = quality;
  int32_t bits = 24;
  if (type == kImageFileBmp) {
    option = depth == 16 ? 4 : 0;
    bits = depth == 16 || depth == 2 || depth == 256 ? 24 : 32;
  }
  const int32_t width = image->GetImageWidth();
  const int32_t height = image->GetImageHeight();
  IPaintSurface* surface = width > 0 && height > 0 ? CreatePaintSurface(CPaintSize{width, height}, 0, 0) : nullptr;
  if (!surface) return false;
  const CBrushSpec black(0x000000);
  surface->FillRect(&black, 0, 0, 0, width, height);
  image->DrawToTarget(surface, false);
  const std::u16string name = FileNameWithExtension(TextAt(arguments, 1), type);
  bool saved = false;
  if (IHostMainObject* main = GetHostMainObject()) {
    auto* service = static_cast<IHostMainImageService*>(
        main->GetService(kServiceImage.nKind, kServiceImage.nId, kServiceImage.pszName, call.Error()));
    if (service) {
      saved = service->SaveSurface(surface, name.c_str(), type, option, bits, call.Error()) != 0;
      service->Release();
    }
  }
  surface->Release();
  return saved;
}

}  // namespace picture

uint32_t RasterOperationOfMode(int32_t mode) {
  for (const picture::CRasterRow& row : picture::kRasterOperations) {
    if (row.nMode == mode) return row.nOperation;
  }
  return kRasterSourceCopy;
}

int32_t ImageFileTypeOfFormat(const char16_t* format) {
  auto startsWith = [&](const char16_t* prefix) {
    for (int i = 0; i < 3; ++i) {
      char16_t c = format ? format[i] : u'\0';
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  if (startsWith(u"JPG")) return kImageFileJpeg;
  if (startsWith(u"GIF")) return kImageFileGif;
  return kImageFileBmp;
}

std::u16string FileNameWithExtension(const std::u16string& name, int32_t type) {
  // The extension is looked for after the folder part only.
  const size_t folderEnd = name.find_last_of(u"\\/");
  const size_t stem = folderEnd == std::u16string::npos ? 0 : folderEnd + 1;
  if (name.find(u'.', stem) != std::u16string::npos) return name;
  for (const picture::CExtensionRow& row : picture::kExtensions) {
    if (row.nType == type) return name + row.pszExtension;
  }
  return name;
}

int32_t CopyControlPictureFunction(const CLanguageCall& call, void* const* arguments, int32_t count) {
  return picture::HandBackBoolean(call, picture::CopyControlPicture(call, arguments, count));
}
int32_t CopyImagePictureFunction(const CLanguageCall& call, void* const* arguments, int32_t count) {
  return picture::HandBackBoolean(call, picture::CopyImagePicture(call, arguments, count));
}
int32_t SaveControlPictureFunction(const CLanguageCall& call, void* const* arguments, int32_t count) {
  return picture::HandBackBoolean(call, picture::SaveControlPicture(call, arguments, count));
}

// --- The captcha (functions 228 and 229) ---

// The captcha an element is; otherwise the element error naming the captcha kind.
CCaptchaControl* CaptchaOf(const CLanguageCall& call, CElement* element) {
  if (auto* captcha = dynamic_cast<CCaptchaControl*>(element)) return captcha;
  call.RaiseElementError(element, GetControlTypeDef(kTypeCaptcha).m_nNameMessage);
  return nullptr;
}

int32_t NewCaptchaChallenge(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  if (CCaptchaControl* captcha = CaptchaOf(call, picture::ElementAt(arguments, 0))) captcha->PrepareOutput(0);
  return 0;
}

int32_t CheckCaptchaAnswer(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  CCaptchaControl* captcha = CaptchaOf(call, picture::ElementAt(arguments, 0));
  return picture::HandBackBoolean(call, captcha && captcha->CheckAnswer(picture::TextAt(arguments, 1)));
}

}  // namespace qz
