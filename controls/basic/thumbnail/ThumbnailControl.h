#pragma once
// CThumbnailControl: the thumbnail (THUMB, type 26). An image shown reduced to the
// control's size, always whole; its original is drawn in full while the page engine
// renders the control's image for a request that asks for the original. It has a
// value of its own, the thumbnail value (property 68), saved in its block.
//
// The reduced picture and the original come from the exchange object of the image
// descriptor the thumbnail was given (IThumbnailExchange); without one the thumbnail
// loads the descriptor as any image does.
//
// The engine side lives in engine/kinds/ThumbnailKind.cpp, which also makes the
// registry's elements of the kind.
#include <cstdint>
#include <string>

#include "controls/framework/registry/KindProperties.h"
#include "controls/basic/image/ImageControl.h"

namespace qz {

class CByteBuffer;

// The saved block: 3 written, 1 to 99 read; the length and the value from 2.
inline constexpr int32_t kThumbnailVersion = 3;
inline constexpr int32_t kThumbnailOldestVersion = 1;
inline constexpr int32_t kThumbnailNewestVersion = 99;
inline constexpr int32_t kThumbnailFirstValueVersion = 2;

// What a thumbnail asks of the exchange object of an image descriptor: image file
// bytes (binary data) for a picture at a size in a display kind, or for the original.
class IThumbnailExchange {
 public:
  virtual bool GetPicture(int32_t width, int32_t height, uint32_t displayKind, const CImageDescriptor& descriptor,
                          CValue& out) = 0;
  virtual bool GetOriginal(const CImageDescriptor& descriptor, CValue& out) = 0;

 protected:
  ~IThumbnailExchange() = default;
};

// The properties CThumbnailControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_THUMBNAIL_PROPERTIES(X) \
  X(68, Thumbnail, GetSet, 15)

class CThumbnailControl : public CImageControl {
 public:
  explicit CThumbnailControl(CElement* owner);
  ~CThumbnailControl() override;

  int32_t GetTypeCode() const override { return kTypeThumbnail; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  uint32_t GetMemoryFootprint(int32_t unused) override;
  // The image's rows without 210, 211 and 212.
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  CElementFacade* CreateFacade() override;
  // After the image's rule, a text thumbnail value is reduced to a resource path.
  int32_t ApplyPendingValue(int32_t flags) override;

  // Property 68: the thumbnail value (a narrow text widened; an empty text empties it).
  QZ_KIND_ACCESSORS(QZ_THUMBNAIL_PROPERTIES)

  // --- The image level, as a thumbnail ---
  // The whole image is always displayed: the rectangle is ignored.
  void SetDisplayRect(const CImageRect& rect) override;
  // Display kinds 3, 6, 7 and 8 (low 16 bits) only; any other becomes 6.
  void SetDisplayKind(uint32_t kind) override;
  void Draw(CDrawContext& context, bool transparent) override;
  int32_t GetImageWidth() override;
  int32_t GetImageHeight() override;
  bool IsGeneratedImage(const CValue& value, int32_t property, int32_t flags) override;
  // A failed new image keeps the descriptor and the original; a taken one drops them.
  bool SetSingleImage(const CValue& value, bool applying, bool skipCheck, bool check) override;
  // {0, 0, width, height} of the original in original mode, else of the image.
  void ClampDisplayRect() override;
  // The exchange object's picture at the control's inner size; true when it gave an image.
  bool HandlesDescriptor(CImageDescriptor& descriptor) override;

  // The page engine renders the original while this is set.
  void SetOriginalMode(bool on) { m_bOriginalMode = on ? 1 : 0; }
  bool IsOriginalMode() const { return m_bOriginalMode != 0; }
  const CValue& GetThumbnailValue() const { return m_oThumbnailValue; }
  CImageDescriptor* GetThumbDescriptor() const { return m_pThumbDescriptor; }
  IPaintImage* GetOriginalImage() const { return m_pOriginalImage; }

  // The facade's operations: the descriptor's content from its file or from the
  // exchange object's original (only for a descriptor of no owner or of this control).
  void FillDescriptorContent(CImageDescriptor& descriptor);
  void SaveAsImage(CByteBuffer& buffer);
  // Loaded as an image control, then the display kind restricted again.
  void LoadAsImage(const CByteBuffer& buffer, IHostLocale* locale);

  // The image's blocks, then block 3 with the thumbnail value.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 private:
  void EnsureOriginalImage();
  void ReleaseOriginal();

  CValue m_oThumbnailValue;
  int32_t m_bOriginalMode = 0;
  CImageDescriptor* m_pThumbDescriptor = nullptr;
  IPaintImage* m_pOriginalImage = nullptr;
  CImageStyle m_oOriginalStyle;
};

}  // namespace qz
