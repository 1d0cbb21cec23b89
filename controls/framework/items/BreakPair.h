#pragma once
// CBreakPair: the header and footer break of a looper group, found and saved together.
#include <cstdint>

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz {

class IHostCountedObject;

// What the table asks of a break band, whatever kind made it: which of the pair it is
// and its height.
class IBreakBand {
 public:
  virtual void SetBandHeader(bool header) = 0;
  virtual int32_t GetBandHeight() = 0;
  virtual void SetBandHeight(int32_t height) = 0;

 protected:
  ~IBreakBand() = default;
};

class CBreakPair final : public CElement {
 public:
  static constexpr int32_t kVersion = 20900;
  static constexpr int32_t kNewestVersion = 20999;
  static constexpr int32_t kBreakType = kTypeBreak;

  explicit CBreakPair(CElement* owner);
  ~CBreakPair() override;

  int32_t GetTypeCode() const override { return 71; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  [[nodiscard]] int32_t SetAttachedObject(IHostCountedObject* object) override;
  IHostCountedObject* GetAttachedObject() override { return m_pAttached; }
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // With flag bit 0: the header when its name matches, else the footer when its name
  // matches; null otherwise.
  CElement* FindBreak(const char16_t* name, const char* alias, int32_t flags);
  // With flags other than 0: the header's FindElement (flags without bits 0 and 1),
  // then the footer's; the break that answered goes to `breakOut`.
  CElement* FindInBreaks(const char16_t* name, const char* alias, int32_t flags, CElement*& breakOut);
  // The owner of both breaks.
  void SetBreaksOwner(CElement* owner);

  CElement* Header() const { return m_pHeader; }
  CElement* Footer() const { return m_pFooter; }
  const COwnedString& GetText() const { return m_sText; }
  void SetText(const char16_t* text) { m_sText.Set(text); }
  int32_t GetFirstWord() const { return m_nFirst; }
  void SetFirstWord(int32_t word) { m_nFirst = word; }

 private:
  void LoadBreak(CElement* breakElement, CSerialStream& stream, const CSerialOptions& options);

  CElement* m_pHeader;
  CElement* m_pFooter;
  COwnedString m_sText;
  int32_t m_nFirst = -1;
  int32_t m_nSecond = -1;
  IHostCountedObject* m_pAttached = nullptr;
};

}  // namespace qz
