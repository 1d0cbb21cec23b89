#pragma once
// CProgressBarControl: the progress bar (PROGBAR), a decimal value between a minimum
// and a maximum; its displayed text (property 21) is the value's position between the
// bounds, formatted through a numeric display mask ("9 999%" by default). The
// engine side (client state) lives in engine/kinds/ProgressBarKind.{h,cpp}.
#include <cstdint>
#include <memory>
#include <string>

#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"

namespace qz {

class CNumericMask;
class CXError;

inline constexpr int32_t kProgressBarVersion = 16301;
inline constexpr int32_t kProgressBarOldestVersion = 16300;
inline constexpr int32_t kProgressBarNewestVersion = 16399;

// Display flags.
inline constexpr uint32_t kProgressShowText = 0x1;     // m_bAffichePourcentage
inline constexpr uint32_t kProgressEmptyIfZero = 0x2;  // m_bVideSiNull

#define QZ_PROGRESS_BAR_PROPERTIES(X) \
  X(1, Value, GetSet, 15)             \
  X(16, PendingValue, Set, 0)         \
  X(21, DisplayedValue, Get, 15)      \
  X(64, Minimum, GetSet, 15)          \
  X(65, Maximum, GetSet, 15)          \
  X(74, Vertical, GetSet, 15)         \
  X(123, GaugeColour, GetSet, 15)

class CProgressBarControl : public CControl {
 public:
  explicit CProgressBarControl(CElement* owner);
  ~CProgressBarControl() override;

  int32_t GetTypeCode() const override { return kTypeProgressBar; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  int32_t GetUnicodeOption() override { return 1; }
  int32_t IsUnicodeElement() override { return 1; }
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;
  CControlEventHelperBase* CreateDefaultEventHelper() override;
  // The plain control's, then the bar colour of this output is kept.
  void PrepareOutput(int32_t argument) override;

  QZ_KIND_ACCESSORS(QZ_PROGRESS_BAR_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // The first field of the posted text becomes the value; answers the rest, null
  // without a comma. The client state's suspension is raised while it runs.
  const char* ParsePostedValue(const char* text, CXError* error);

  double GetValue() const { return m_dValeur; }
  double GetMinimum() const { return m_dBorneMin; }
  double GetMaximum() const { return m_dBorneMax; }
  // The position of the value between the bounds (0 when they are equal).
  double GetPosition() const;
  // The displayed text (property 21) as a wide text.
  std::u16string GetDisplayedText();
  const std::u16string& GetMaskText() const { return m_sMasque; }
  void SetMaskText(std::u16string_view text);
  uint32_t GetDisplayFlags() const { return m_nDisplayFlags; }
  void SetDisplayFlag(uint32_t flag, bool on) { m_nDisplayFlags = on ? m_nDisplayFlags | flag : m_nDisplayFlags & ~flag; }
  uint32_t GetBarColourWord() const;

 protected:
  // The client state's suspension counter (none at this level).
  virtual void SuspendClientState(int32_t /*delta*/) {}

 private:
  void SetBarColourWord(uint32_t colour);

  double m_dBorneMin = 0.0;
  double m_dBorneMax = 100.0;
  int32_t m_nProperty74 = 0;
  std::u16string m_sMasque = u"9 999%";
  uint32_t m_nDisplayFlags = kProgressEmptyIfZero;
  double m_dValeur = 0.0;
  std::unique_ptr<CNumericMask> m_pMask;  // made on first use from m_sMasque
  uint32_t m_nBarColour = 0xFBADC0DEu;
};

}  // namespace qz
