#pragma once
// The chart as the engine meets it: CChartControl with the image family's answers to
// change tracking and the AJAX answer writer, and its client state: the JSON
// description the browser draws the chart from (a settings part and a data part, built
// from the chart's engine), the option summary the browser posts back, and the zoom
// window. Elements of the registry's row 33 are of this class.
#include <cstdint>
#include <memory>
#include <string>

#include "controls/rich/chart/ChartControl.h"
#include "engine/kinds/ImageFamilyKinds.h"

namespace qz {

class CChartKind;

class CChartClientState final : public CImageClientState {
 public:
  explicit CChartClientState(CChartKind& chart);

  // The settings part (after a refresh of the engine), then "," unless last.
  int32_t WriteStaticMembers(bool last, CJsObjectWriter& writer) override;
  // The data part, the same way.
  int32_t WriteStateMembers(bool last, CJsObjectWriter& writer) override;
  // Kind 8: the option summary as a JSON object; other kinds as the image's.
  [[nodiscard]] int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) override;

  // The description built anew from the chart's engine and settings.
  void BuildChartJson();
  const std::string& Settings() const { return m_settings; }
  const std::string& Data() const { return m_data; }
  bool HasDescription() const { return m_bBuilt; }
  // The option summary's members (UTF-8 JSON object).
  std::string OptionSummary();

  double m_dZoomXMin = 0.0;
  double m_dZoomXMax = 1.0;
  double m_dZoomYMin = 0.0;
  double m_dZoomYMax = 1.0;

 private:
  void WriteChartSettings(std::string& out);
  void WriteChartData(std::string& out);

  CChartKind& m_chart;
  std::string m_settings;
  std::string m_data;
  bool m_bBuilt = false;
};

class CChartKind final : public CImageFamilyKind<CChartControl> {
 public:
  explicit CChartKind(CElement* owner) : CImageFamilyKind(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

  CChartClientState& GetChartState() {
    if (!m_pState) m_pState = std::make_unique<CChartClientState>(*this);
    return *m_pState;
  }
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;
  bool TakeZoomWindow(const double (&zoom)[4]) override;

 protected:
  bool NotifyEngineChange(intptr_t what) override;

 private:
  std::unique_ptr<CChartClientState> m_pState;
};

}  // namespace qz
