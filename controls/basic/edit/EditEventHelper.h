#pragma once
// The edit control's browser-event helper. In token input the posted text is the
// field's token state (ReadTokenState). Otherwise the text the browser posts for the
// field becomes the control's displayed text and is read back into its value by the
// control's own rules (CEditControl::SetPostedText): the handler consumes the text
// and answers no value for the host to set. Between requests it keeps the control's
// value and displayed text (Save, Load), so that the next request shows them again.
#include <cstdint>

#include "controls/framework/browser/EventHelper.h"

namespace qz {

class CEditControl;

// The version word of the helper's saved data (from 2 on with the tokens).
inline constexpr int32_t kEditHelperDataVersion = 2;
inline constexpr int32_t kEditOldestHelperDataVersion = 1;

class CEditEventHelper : public CControlEventHelper {
 public:
  explicit CEditEventHelper(CEditControl& edit);

  const char* ParsePostedValue(const char* text, CXError* error) override;
  int32_t Save(CByteBuffer& buffer) override;
  // Restores what Save wrote (the value, the text shown and the tokens); bytes that
  // do not read leave the control unchanged.
  int32_t Load(const CByteBuffer& bytes) override;

  // The answer of the last posted text: 0, or the conversion's error (the stored
  // value was kept).
  int32_t GetLastParseResult() const { return m_nLastResult; }

 protected:
  // In token input the browser posts the field's whole token state as one JSON
  // object; reading it needs the host's JSON service, which the engine's helper of
  // the field reaches. This one leaves the tokens as they are.
  virtual void ReadTokenState(const char* /*text*/, CXError* /*error*/) {}
  CEditControl& Edit() const { return m_edit; }

 private:
  int32_t LoadHeld(const CByteBuffer& bytes);

  CEditControl& m_edit;
  int32_t m_nLastResult = 0;
};

}  // namespace qz
