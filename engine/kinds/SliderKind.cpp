/*
 * Answers the browser side's questions about a slider or range slider: its members, its value, and
 * the offset and length of its band. The kind template sends five query kinds to its client state
 * and leaves the rest to the base control. Positions go through one helper that maps a value to
 * its fraction of the slider's range. One client-state class serves both sliders and tells them
 * apart by type code.
 */
#include "engine/kinds/SliderKind.h"

#include <cstdio>
#include <new>
#include <string>

#include "engine/PageEngine.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

namespace {

void AnswerText(CHostValueAnswer& answer, const std::string& text) {
  // The buffer reports failure by the code 100, which is turned into an exception here so that
  // callers need no check.
  if (answer.oValue.SetBufferFromText(text.c_str()) == 100) throw std::bad_alloc();
}

// A fraction as "%f" followed by "%".
std::string PercentText(double fraction) {
  char text[64];
  std::snprintf(text, sizeof text, "%f%%", fraction);
  return text;
}

}  // namespace

CSliderClientState::CSliderClientState(CSliderControl& slider) : CClientState(&slider), m_slider(slider) {}

bool CSliderClientState::IsRange() const { return m_slider.GetTypeCode() == kTypeRangeSlider; }

double CSliderClientState::F(int32_t x) const {
  const int32_t minimum = m_slider.GetMinimum();
  const int32_t maximum = m_slider.GetMaximum();
  // An empty or reversed range gives 0 instead of a division by zero. Otherwise 35 in a range of
  // 10 to 110 gives 25 / 100 = 0.25. The result is not clamped, so a value outside the range gives
  // a fraction outside 0 to 1.
  if (maximum <= minimum) return 0;
  return (double(x) - minimum) / (double(maximum) - minimum);
}

int32_t CSliderClientState::WriteStaticMembers(bool last, CJsObjectWriter& writer) {
  writer.AddIntegerMember("m_eSelection", false, m_slider.m_eSelection);
  writer.WriteBoolean("m_bVertical", false, m_slider.IsVertical());
  writer.WriteBoolean("m_bExtensionFond", last, m_slider.m_bExtensionFond != 0);
  return 1;
}

int32_t CSliderClientState::WriteStateMembers(bool last, CJsObjectWriter& writer) {
  // The optional upper value comes before the others, so m_dValeur, which is written in every
  // case, can carry the last flag.
  if (IsRange()) writer.AddIntegerMember("m_dValeurSuperieure", false, m_slider.GetUpperValue());
  writer.AddIntegerMember("m_nBorneInferieure", false, m_slider.GetMinimum());
  writer.AddIntegerMember("m_nBorneSuperieure", false, m_slider.GetMaximum());
  writer.AddIntegerMember("m_dValeur", last, m_slider.GetValue());
  return 1;
}

double CSliderClientState::CursorOffset() const {
  const bool vertical = m_slider.IsVertical();
  const double value = F(m_slider.GetValue());
  switch (m_slider.m_eSelection) {
    case kSliderSelectNone: return vertical ? 1 - value : value;
    case kSliderSelectFromMinimum: return vertical ? value : 0;
    // Horizontally the band begins at the value and runs to the end: at 0.25 the offset is 0.25
    // and BandLength gives 0.75.
    case kSliderSelectToMaximum: return vertical ? 0 : value;
    case kSliderSelectBetween: return vertical ? F(m_slider.GetUpperValue()) : value;
    default: return 0;
  }
}

double CSliderClientState::BandLength() const {
  switch (m_slider.m_eSelection) {
    case kSliderSelectNone:
    case kSliderSelectBetween:
      // F subtracts the minimum, so it is added back to a difference. In a range of 10 to 110 with
      // values 30 and 80, F(60) gives 0.5, the share between the two.
      return F(m_slider.GetUpperValue() - m_slider.GetValue() + m_slider.GetMinimum());
    case kSliderSelectFromMinimum: return F(m_slider.GetValue());
    case kSliderSelectToMaximum: return 1 - F(m_slider.GetValue());
    default: return 0;
  }
}

int32_t CSliderClientState::WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) {
  switch (descriptor.GetKind()) {
    case kQuerySliderValue:
      if (IsRange()) {
        // A range slider answers both values as one text, such as "30,80"; a plain slider answers
        // an integer, so the answer's type depends on the control.
        AnswerText(answer, std::to_string(m_slider.GetValue()) + "," + std::to_string(m_slider.GetUpperValue()));
      } else {
        answer.oValue.SetInt(m_slider.GetValue());
      }
      return 1;
    case kQuerySliderOffset: AnswerText(answer, PercentText(CursorOffset())); return 1;
    case kQuerySliderBand: AnswerText(answer, PercentText(BandLength())); return 1;
    default: return CClientState::WriteValue(descriptor, answer);
  }
}

// The slider queries listed here must match those CSliderClientState can answer; a new value kind
// needs a case in both places.
template <class Base>
int32_t CSliderKindOf<Base>::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  const int32_t kind = query.GetKind();
  switch (kind) {
    case kQueryStaticMembers:
    case kQueryStateMembers:
    case kQuerySliderValue:
    case kQuerySliderOffset:
    case kQuerySliderBand: return AnswerFromClientState(GetClientState(), kind, answer);
    default: return Base::QueryInfo(query, answer);
  }
}

template <class Base>
int32_t CSliderKindOf<Base>::GetDefaultOptionWord() {
  CPageEngine* engine = GetPageEngine();
  // Without a page engine the option word is 0.
  return engine ? engine->GetDefaultOptionWord() : 0;
}

// The template's member bodies are in this source file, so both versions are instantiated here for
// other sources to link against. Another base class would need its own line.
template class CSliderKindOf<CSliderControl>;
template class CSliderKindOf<CRangeSliderControl>;

// Rows 100 and 72 of the kind catalogue.
int32_t CreateSlider(CElement** out, CElement* parent) { return CreateKind<CSliderKind>(out, parent); }
int32_t CreateRangeSlider(CElement** out, CElement* parent) { return CreateKind<CRangeSliderKind>(out, parent); }

}  // namespace qz
