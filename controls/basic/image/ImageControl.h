#pragma once
// CImageControl: the image control (IMG, type 8) and the base of every control that
// shows one server-side image. It adds to the button level an image source (a site
// path, binary image data, an image descriptor, or a list of images the browser shows
// one after the other), the loaded image object with its size, the image style that
// fits it into the control, the part of the image displayed, and its drawing on the
// server through the host painter service with two cached drawings.
//
// Image kinds (m_nImageKind) decide what a value given as image does:
//   0  stored, never loaded (a checked value warns 310713), not drawn
//   1  stored, never loaded, not drawn
//   2  loaded (text, binary or descriptor) and drawn
//   3  as 2
//   4  checked and stored, never loaded, not drawn
//   5  loaded when IsGeneratedImage answers true for it, else stored (the default)
//
// Image files are read only from under the roots of the control's page (its site
// directory and the site's physical root), by their real path: a path that climbs out
// with "..", an absolute path elsewhere, or a link that leads out is never opened.
//
// The engine side lives in engine/kinds/ImageKind.cpp, which also makes the registry's
// elements of the kind.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/registry/KindProperties.h"
#include "controls/basic/button/ButtonControl.h"
#include "controls/basic/image/ImageDrawingInterfaces.h"
#include "controls/basic/image/ImageExchange.h"
#include "controls/framework/visit/ImageValueVisitor.h"
#include "drawing/painters/PaintService.h"
#include "drawing/styles/ImageStyle.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {

class CDrawContext;
class CImageControl;
struct CImageListRoots;

// The saved block.
inline constexpr int32_t kImageVersion = 6;
inline constexpr int32_t kImageOldestVersion = 5;
inline constexpr int32_t kImageNewestVersion = 99;
inline constexpr int32_t kImageFirstLengthVersion = 6;

// The image kinds.
inline constexpr int32_t kImageKindStoredChecked = 0;
inline constexpr int32_t kImageKindStored = 1;
inline constexpr int32_t kImageKindDrawn = 2;
inline constexpr int32_t kImageKindDrawnToo = 3;
inline constexpr int32_t kImageKindCheckedOnly = 4;
inline constexpr int32_t kImageKindAuto = 5;

// The option bits.
inline constexpr int32_t kImageOptionList = 0x1;
inline constexpr int32_t kImageOptionStartRunning = 0x2;
inline constexpr int32_t kImageOptionDirectory = 0x4;
inline constexpr int32_t kImageDefaultOptions = 6;
inline constexpr int32_t kImageDefaultPeriod = 1000;

// The slideshow commands of the language functions.
inline constexpr int32_t kSlideshowStart = 0;
inline constexpr int32_t kSlideshowReload = 1;      // the list built again, from the first image
inline constexpr int32_t kSlideshowReloadKeep = 2;  // the same, keeping the image shown
inline constexpr int32_t kSlideshowStop = 3;
inline constexpr int32_t kSlideshowFirst = 4;
inline constexpr int32_t kSlideshowPrevious = 5;
inline constexpr int32_t kSlideshowNext = 6;
inline constexpr int32_t kSlideshowLast = 7;

// Colours of the background search.
inline constexpr uint32_t kImageTransparent = 0xFF000000u;
inline constexpr uint32_t kImageWhite = 0xFFFFFFu;


// An image carried between the control and the language runtime as a type-30 value.
// Made with one reference by its maker; deleted when the last one goes.
class CImageDescriptor final : public IImageFileReference {
 public:
  // Flag bits.
  static constexpr uint32_t kHasContent = 0x1;
  static constexpr uint32_t kHasImageObject = 0x10;
  static constexpr uint32_t kHasSecondObject = 0x80;

  using LoaderFn = void (*)(CImageDescriptor& descriptor);

  CImageDescriptor() = default;
  CImageDescriptor(const CImageDescriptor&) = delete;
  CImageDescriptor& operator=(const CImageDescriptor&) = delete;

  void Reserved0() override {}
  void Release() override;
  void AddRef() { ++m_nRefCount; }

  // The operations, in order.
  void SetPath(const std::u16string& path) { m_sPath = path; }
  void SetSecondName(const std::u16string& name) { m_sSecondName = name; }
  void SetThirdName(const std::u16string& name) { m_sThirdName = name; }
  void SetOwner(CImageControl* owner) { m_pOwner = owner; }
  void SetLoader(LoaderFn loader) { m_pfnLoader = loader; }
  void SetExchange(IImageExchange* exchange) { m_pImageExchange = exchange; }
  void SetSizePair(int32_t first, int32_t second) {
    m_anSize[0] = first;
    m_anSize[1] = second;
  }
  void SetFourthName(const std::u16string& name) { m_sFourthName = name; }
  void SetFifthName(const std::u16string& name) { m_sFifthName = name; }
  // Also sets flag bit 0.
  void SetContent(const CRefBuffer& content);
  void SetFirstWord(int32_t word) { m_anWords[0] = word; }
  void SetSecondWord(int32_t word) { m_anWords[1] = word; }
  // Attaches an image object (a reference added; flag bit 4 by its presence).
  void AttachImage(IPaintImage* image);
  // Every field but the image provider, through the setters; the flags word last.
  void CopyFrom(const CImageDescriptor& other);

  // The provider asked when there is neither exchange object nor owner (not owned,
  // not copied).
  void SetImageProvider(IImageProvider* provider) { m_pProvider = provider; }

  const std::u16string& GetPath() const { return m_sPath; }
  const std::u16string& GetSecondName() const { return m_sSecondName; }
  const std::u16string& GetThirdName() const { return m_sThirdName; }
  const std::u16string& GetFourthName() const { return m_sFourthName; }
  const std::u16string& GetFifthName() const { return m_sFifthName; }
  int32_t GetSizeFirst() const { return m_anSize[0]; }
  int32_t GetSizeSecond() const { return m_anSize[1]; }
  IImageExchange* GetExchange() const { return m_pImageExchange; }
  IImageProvider* GetImageProvider() const { return m_pProvider; }
  CImageControl* GetOwner() const { return m_pOwner; }
  LoaderFn GetLoader() const { return m_pfnLoader; }
  uint32_t GetFlags() const { return m_nFlags; }
  IPaintImage* GetAttachedImage() const { return m_pImage; }

  // The image walk's view of the record.
  bool HasContentProvider() override { return false; }
  bool RequestProviderContent(CValue& /*result*/) override { return false; }
  void RunLoadHook() override {
    if (m_pfnLoader) m_pfnLoader(*this);
  }
  uint32_t GetContentFlags() override { return m_nFlags; }
  const CRefBuffer& GetContent() override { return m_bufContent; }
  IHostCountedObject* GetContentObject() override { return nullptr; }
  const char16_t* GetFileName() override { return m_sPath.c_str(); }
  IPaintImage* GetPaintImage() override { return m_pImage; }

 private:
  ~CImageDescriptor();

  std::u16string m_sPath;
  std::u16string m_sSecondName;
  std::u16string m_sThirdName;
  CImageControl* m_pOwner = nullptr;
  LoaderFn m_pfnLoader = nullptr;
  IImageExchange* m_pImageExchange = nullptr;
  int32_t m_anSize[2] = {-1, -1};
  std::u16string m_sFourthName;
  std::u16string m_sFifthName;
  uint32_t m_nFlags = 0;
  CRefBuffer m_bufContent;
  int32_t m_anWords[2] = {0, 0};
  IPaintImage* m_pImage = nullptr;
  IImageProvider* m_pProvider = nullptr;
};

// The displayed part of the image: left, top, right, bottom.
struct CImageRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const CImageRect&) const = default;
};

// The part of the image asked for: x, y, width, height (-1: to the edge).
struct CImagePart {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = -1;
  int32_t height = -1;
  bool operator==(const CImagePart&) const = default;
};

// What the image family's browser-event helper asks of its control: the image list
// of a slideshow (the image, and later the bar code, image map, thumbnail and captcha).
class IImageListOwner {
 public:
  virtual bool HasImageList() = 0;
  virtual int32_t GetImageCount() = 0;
  virtual void SetAnimationActive(bool on) = 0;
  virtual void SetCurrentImageIndex(int32_t index) = 0;

 protected:
  ~IImageListOwner() = default;
};

// The properties CImageControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_IMAGE_PROPERTIES(X)        \
  X(1, Value, GetSet, 15)             \
  X(3, Caption, GetSet, 15)           \
  X(21, DisplayedValue, Get, 15)      \
  X(31, Sorted, GetSet, 15)           \
  X(34, Image, GetSet, 15)            \
  X(56, CompareOptions, GetSet, 15)   \
  X(73, DisplayKind, GetSet, 15)      \
  X(96, HtmlCaption, GetSet, 0)       \
  X(114, ImageMode, GetSet, 15)       \
  X(115, AlternativeText, GetSet, 15)

class CImageControl : public CButtonControl, public IImageListOwner {
 public:
  explicit CImageControl(CElement* owner);
  ~CImageControl() override;

  int32_t GetTypeCode() const override { return kTypeImage; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CImageControl* AsImage() override { return this; }
  uint32_t GetMemoryFootprint(int32_t unused) override;
  // The 17 rows {property, -1, flag} the host is answered.
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;
  CElementFacade* CreateFacade() override;
  void OnInnerSizeChanged(int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight,
                          int32_t flag) override;
  int32_t ApplyPendingValue(int32_t flags) override;
  void PrepareOutput(int32_t argument) override;
  // A slideshow folder is listed anew when the page fills its controls.
  void FillFromBinding() override;

  // --- Data ---
  int32_t GetImageKind() const { return m_nImageKind; }
  void SetImageKind(int32_t kind) { m_nImageKind = kind; }
  const CImagePart& GetImagePart() const { return m_rcImagePart; }
  void SetImagePart(const CImagePart& part) { m_rcImagePart = part; }
  const std::u16string& GetImagePath() const { return m_sImagePath; }
  CImageStyle& ImageStyle() { return m_oImageStyle; }
  int32_t GetImageOptions() const { return m_nImageOptions; }
  void SetImageOption(int32_t bit, bool on) {
    m_nImageOptions = on ? (m_nImageOptions | bit) : (m_nImageOptions & ~bit);
  }
  int32_t GetTemporisation() const { return m_nTemporisation; }
  void SetTemporisation(int32_t period) { m_nTemporisation = period; }
  int32_t GetSortFlags() const { return m_nSortFlags; }
  bool IsSorted() const { return m_bSort != 0; }
  IPaintImage* GetImageObject() const { return m_pImageObject; }
  int32_t GetImageWidthPixels() const { return m_nImageWidth; }
  int32_t GetImageHeightPixels() const { return m_nImageHeight; }
  const CImageRect& GetDisplayRect() const { return m_rcDisplay; }
  const CValue& GetImageValue() const { return m_oImageValue; }
  const std::vector<std::u16string>& GetImages() const { return m_tabImages; }
  bool IsActive() const { return m_bActif != 0; }
  int32_t GetCurrentImage() const { return m_nImage; }
  IPaintSurface* GetCachedDrawing(int32_t entry) const { return m_tabCachedDrawings[entry].pDrawing; }

  // --- The image level's operations ---
  // Copies the rectangle, then clamps it to the image.
  virtual void SetDisplayRect(const CImageRect& rect);
  // The style's display kind.
  virtual void SetDisplayKind(uint32_t kind) { m_oImageStyle.SetDisplayKind(kind); }
  // Draws the control onto the context's surface at its offset (a cached drawing when
  // one is held; otherwise the background, then the image fitted by its style).
  virtual void Draw(CDrawContext& context, bool transparent);
  // The drawing size: the inner width and height.
  virtual int32_t GetImageWidth() { return GetInnerWidth(); }
  virtual int32_t GetImageHeight() { return GetInnerHeight(); }
  // Whether the last drawing request asked for transparency (bits 1 and 2).
  virtual bool HasAlwaysTransparentDrawing(int32_t* flag);
  // Whether the value is drawn on the server (see the kinds above).
  virtual bool IsGeneratedImage(const CValue& value, int32_t property, int32_t flags);
  // The value as one image: checked and stored, or loaded (kinds 2, 3 and 5 drawn).
  virtual bool SetSingleImage(const CValue& value, bool applying, bool skipCheck, bool check);
  // Raises the image rules' error for a value the control may not show (also for the
  // per-row values of its attribute columns).
  void ValidateImageValue(const CValue& value, bool check);
  // left and top at least 0; every side at most the image's edge.
  virtual void ClampDisplayRect();
  // Derived controls that build their own image from a descriptor answer true.
  virtual bool HandlesDescriptor(CImageDescriptor& /*descriptor*/) { return false; }
  // Fills the control's inner size with the background colour.
  virtual void DrawBackground(CDrawContext& context, bool transparent);

  // The value given as image: a list for a slideshow, else one image. The list's
  // errors (310149, 310150) are recorded in the error object when one is given.
  bool SetImageValue(const CValue& value, bool applying, bool check, CXError* error = nullptr);
  // Sets the path (a path holding ESC is dropped) and loads it again.
  void SetImagePath(const std::u16string& path);
  // The held image object released; with an object: the path cleared, a reference
  // taken, its size kept and the whole image displayed.
  void SetImageObject(IPaintImage* image);
  // Decodes image file bytes through the painter service.
  void LoadImageFromBytes(const uint8_t* bytes, uint32_t size);
  void ComputeDisplayRect();
  // The style's mode; the image is loaded again when it changed.
  void SetStyleMode(int32_t mode);
  // The first image of the list the value names (its lines, or with option bit 2 the
  // image files of the folder it names under `directory`), '/' turned into '\\',
  // joined to the directory: true with the text in `out`. Nothing that leaves the
  // directory is answered. (ImageSlideshow.cpp, as the rest of the slideshow.)
  bool GetFirstImageFile(const std::u16string& directory, CValue& out, CXError* error = nullptr);
  // Whether the value is shown as a slideshow list.
  bool IsAnimationEnabled(const CValue& value);
  // Builds the list from the value: its lines, or with option bit 2 the image files of
  // the site folder it names. A value that is not a text records 310149 and answers
  // false; a folder value of several lines records 310150, and a value that gives no
  // list (no such folder, a folder outside the site) is taken as a single image.
  bool LoadImageList(const CValue& value, bool applying, bool check, CXError* error);
  // The slideshow commands (kSlideshowStart to kSlideshowLast); false for another
  // command, or when the list could not be built again.
  bool RunAnimationCommand(int32_t command, CXError* error);
  // The image shown from a 1-based number (wrapping as SetCurrentImageIndex).
  void SetCurrentImageNumber(int32_t number);
  // The colour the background is filled with.
  uint32_t FindBackgroundColour(bool transparent);
  // Builds cached drawing `entry` (0 or 1) at the drawing size.
  bool BuildCachedDrawing(int32_t entry, bool transparent);
  // Draws the control into the surface at (0, 0).
  void DrawToTarget(IPaintSurface* target, bool transparent);
  // Records a change of property 34 (the image) for the page's answer.
  void MarkImageChanged();
  // Releases the cached drawings that are not busy.
  void ReleaseCachedDrawings();
  // The drawing interface's request: entry 0 (built when missing), or with flag bit 3
  // entry 1 as it is; a reference for the caller, null when none.
  IPaintSurface* GetDrawing(int32_t flags);
  // The control's picture for the framework: entry 0, built when missing; 310089
  // (name, width, height) into the error object when no drawing can be made.
  IPaintSurface* GetPicture(CXError* error);

  // The slideshow list.
  bool HasImageList() override { return (m_nImageOptions & kImageOptionList) != 0 && !m_tabImages.empty(); }
  int32_t GetImageCount() override { return static_cast<int32_t>(m_tabImages.size()); }
  void SetAnimationActive(bool on) override { m_bActif = on ? 1 : 0; }
  void SetCurrentImageIndex(int32_t index) override;

  // --- Properties ---
  QZ_KIND_ACCESSORS(QZ_IMAGE_PROPERTIES)

  // Block 6 (5 to 99 read; 5 has no length and keeps the defaults of what it lacks).
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // The base refresh; kinds 2 and 3 then need the painter service (its error thrown).
  void Refresh(int32_t first, int32_t second) override;

  // --- What the host's drawing services reach (ImageDrawingDoors.cpp) ---
  // Kind 1: the drawing interface with a reference added; null for any other kind.
  IControlDrawing* QueryDrawingInterface(int32_t kind);
  IImageSource* GetImageSource();  // no reference added
  // Releases cached drawing 0 or 1 unless it is busy.
  void ReleaseCachedDrawing(int32_t entry);
  // Builds entry 1 when missing; null when none can be made.
  IPaintSurface* GetSourceDrawing();

 protected:
  // The displayed part as it is (a derived control's own clamping).
  void StoreDisplayRect(const CImageRect& rect) { m_rcDisplay = rect; }
  // The current request is told about the control (its facade) when its value is
  // about to change and when its drawing is handed out; nothing without the engine.
  virtual void NoteImageToRequest() {}
  // Unless host flag 4 is set, kinds other than 2, 3 and 5 throw 310187.
  void RequireImageKind();
  // The painter service must exist (310089 thrown otherwise).
  void EnsurePainterService();
  // Reads an image file of the page's site: false when the path leaves the roots or
  // the file cannot be read.
  virtual bool ReadImageFile(const std::u16string& path, std::vector<uint8_t>& bytes);
  // Whether the path names an existing file under the same roots: its full path.
  bool FindSiteImageFile(const std::u16string& path, std::u16string& file);

 private:
  struct CCachedDrawing {
    IPaintSurface* pDrawing = nullptr;
    uint8_t bBusy = 0;
  };

  bool SetImagePathAndLoad(const std::u16string& path, bool applying);
  void ReloadImage();
  void LoadImageFromDescriptor(CImageDescriptor& descriptor);
  // The image (its reference taken over; null: none) replaces the image object; its
  // size kept and the displayed part computed again.
  void TakeImageObject(IPaintImage* image);
  bool LoadImageFile(const std::u16string& path);
  void ReleaseImageObject();
  void ReleaseEntry(int32_t entry);
  void SortImageList();
  static void LoadSortOptions(CSerialStream& stream, int32_t& flags, int32_t& sort);
  static void DescriptorLoader(CImageDescriptor& descriptor);
  // The slideshow (ImageSlideshow.cpp).
  bool GetImageListRoots(CImageListRoots& roots);
  bool BuildImageList(const std::u16string& text, const CImageListRoots& roots, std::vector<std::u16string>& list,
                      CXError* error);
  void RecordSlideshowError(CXError* error, int32_t id);
  // A slideshow folder's pending value is held back unless the page lists it again.
  bool HoldsDirectoryListApply(int32_t flags);

  int32_t m_nImageKind = kImageKindAuto;
  CImagePart m_rcImagePart;
  std::u16string m_sImagePath;
  CImageStyle m_oImageStyle;
  int32_t m_nImageOptions = kImageDefaultOptions;
  int32_t m_nTemporisation = kImageDefaultPeriod;
  int32_t m_nSortFlags = -1;
  int32_t m_bSort = 0;
  IPaintImage* m_pImageObject = nullptr;
  CImageRect m_rcDisplay;
  int32_t m_nImageWidth = 0;
  int32_t m_nImageHeight = 0;
  CCachedDrawing m_tabCachedDrawings[2];
  CValue m_oImageValue;
  std::vector<std::u16string> m_tabImages;
  int32_t m_bActif = 0;
  int32_t m_nImage = 0;
  int32_t m_nTransparentRequest = 0;

  // The two interfaces of the host's drawing services and what they hold.
  class CDrawingDoor;
  class CSourceDoor;
  std::unique_ptr<CDrawingDoor> m_pDrawingDoor;
  std::unique_ptr<CSourceDoor> m_pSourceDoor;
};

}  // namespace qz
