#pragma once
// CRatingControl: the rating (RAT), a row of stars. Its value is kept relative to a
// scale factor, between the minimum rating (0 or 1) and the star count (2 to 100),
// and read rounded by its granularity (whole stars, half stars or exact). Its server
// painter is the rating painter; its engine side (client state) lives in
// engine/kinds/RatingKind.{h,cpp}.
#include <cstdint>
#include <string>

#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "drawing/painters/PaintedControls.h"

namespace qz {

inline constexpr int32_t kRatingVersion = 17006;
inline constexpr int32_t kRatingOldestVersion = 17001;
inline constexpr int32_t kRatingNewestVersion = 17201;
inline constexpr int32_t kRatingMinStars = 2;
inline constexpr int32_t kRatingMaxStars = 100;

#define QZ_RATING_PROPERTIES(X) \
  X(1, Value, GetSet, 15)       \
  X(21, DisplayedValue, Get, 15) \
  X(34, Image, GetSet, 15)      \
  X(64, Minimum, GetSet, 15)    \
  X(65, Maximum, GetSet, 15)    \
  X(82, StarImageStates, GetSet, 15)

class CRatingControl : public CControl {
 public:
  explicit CRatingControl(CElement* owner);

  int32_t GetTypeCode() const override { return kTypeRating; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  uint32_t GetMemoryFootprint(int32_t unused) override;
  // Kind 1: the rating painter.
  CPainter* CreatePainter(int32_t mode) override;
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;
  CControlEventHelperBase* CreateDefaultEventHelper() override;
  // The plain control's, then the star count of this output is kept.
  void PrepareOutput(int32_t argument) override;

  QZ_KIND_ACCESSORS(QZ_RATING_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // The first field of the posted text becomes the value; answers the rest, null
  // without a comma.
  const char* ParsePostedValue(const char* text, CXError* error);

  // The value clamped to 0..star count and rounded by the granularity.
  double GetRoundedValue() const;
  // 4 without a star image, else the configured count (at least 1).
  int32_t GetStarImageStateCount() const;
  int32_t GetStarCount() const { return m_nNbEtoileMax; }
  int32_t GetMinimumStars() const { return m_nNbEtoileMin; }
  int32_t GetGranularity() const { return m_eGranulariteValeur; }
  void SetGranularity(int32_t granularity);
  double GetScale() const { return m_dScale; }
  const std::u16string& GetStarImage() const { return m_sStarImage; }
  // The tooltip lines of the stars (separated by CR LF).
  const std::u16string& GetText2() const { return m_sText2; }
  void SetText2(std::u16string_view text) { m_sText2.assign(text); }
  void SetImageSize(int32_t width, int32_t height) {
    m_nImageWidth = width;
    m_nImageHeight = height;
  }
  int32_t GetImageWidth() const { return m_nImageWidth; }
  int32_t GetImageHeight() const { return m_nImageHeight; }
  // The rating as property 1 answers it.
  double GetRating() const { return GetRoundedValue() * m_dScale; }

  int32_t m_bUnePlancheParValeur = 0;
  int32_t m_bDessinValeurPrevAvec0 = 0;

  IRatingControl& PaintView() { return m_paintView; }

  // The star image file the name gives, read from the page's site (null outside a
  // served page or when it does not load; the failure is reported on the control).
  IPaintImage* LoadStarImage(const char16_t* name);

 private:
  double m_dValeur = 0.0;
  int32_t m_nNbEtoileMax = 5;
  int32_t m_nNbEtoileMin = 0;
  int32_t m_eGranulariteValeur = kRatingWholeStars;
  std::u16string m_sStarImage;
  int32_t m_nStarImageStates = 1;
  int32_t m_nStarCountAtOutput = 5;
  int32_t m_nImageWidth = 0;
  int32_t m_nImageHeight = 0;
  std::u16string m_sText2;
  double m_dScale = 1.0;

  class CPaintView final : public IRatingControl {
   public:
    explicit CPaintView(CRatingControl& rating) : m_rating(rating) {}
    int32_t GetInnerWidth() override { return m_rating.GetInnerWidth(); }
    int32_t GetInnerHeight() override { return m_rating.GetInnerHeight(); }
    bool TestState4() override { return m_rating.TestState4() != 0; }
    double GetRoundedValue() override { return m_rating.GetRoundedValue(); }
    int32_t GetStarCount() override { return m_rating.GetStarCount(); }
    const char16_t* GetStarImageName() override { return m_rating.GetStarImage().c_str(); }
    int32_t GetStarImageStateCount() override { return m_rating.GetStarImageStateCount(); }
    bool UsesImagePerStar() override { return m_rating.m_bUnePlancheParValeur != 0; }
    bool HasCurrentStarOption() override { return m_rating.m_bDessinValeurPrevAvec0 != 0; }
    IPaintImage* TakeHandedImage(int32_t& width, int32_t& height) override {
      width = height = 0;
      return nullptr;
    }
    IPaintImage* LoadImage(const char16_t* name, IPaintSurface* /*surface*/) override {
      return m_rating.LoadStarImage(name);
    }

   private:
    CRatingControl& m_rating;
  };
  CPaintView m_paintView{*this};
};

}  // namespace qz
