#pragma once
// The page-engine manager's answers to the browser-event layer: the current web request
// through the manager's request holder, the manager's palettes and image-information
// store, and the element operations of the control base. The manager installs it when
// it is made and removes it when it goes. Operations whose owner is not part of the
// engine (the page control, the list controls, the host's database services)
// keep the neutral answers of IBrowserServices. Posted JSON texts are parsed by the
// host's JSON service.
#include <cstdint>

#include "engine/browser/BrowserServices.h"

namespace qz {

class CPageEngine;

class CEngineBrowserServices final : public IBrowserServices {
 public:
  explicit CEngineBrowserServices(CPageEngine& engine) : m_engine(engine) {}
  CEngineBrowserServices(const CEngineBrowserServices&) = delete;
  CEngineBrowserServices& operator=(const CEngineBrowserServices&) = delete;

  // --- the control base ---
  int32_t RunEvent(CElement& element, int32_t kind, int32_t runMode, CXError* error) override;
  int32_t GetPageRunMode(CElement& element) override;

  // --- the manager's current web request ---
  bool IsAjaxRequest() override;
  bool GetRequestParameter(const char* name, CRefBuffer& out, CXError* error) override;
  bool GetCssText(int32_t kind, const CValue& value, CRefBuffer& out) override;
  bool RegisterRequestObject(int32_t kind, IRequestHook* object) override;
  IRequestStorageObject* GetStorageObject() override;

  // --- the manager ---
  // The entry name is the palette's colour number in decimal; any other name answers 0.
  uint32_t ResolvePaletteColour(CElement& control, const char16_t* name) override;
  bool HasPageEngine() override;
  CImageInfoCache* GetImageInfoCache() override;

  // --- the host's JSON service ("ContenuJSON") ---
  IPostedJsonValue* ParsePostedJson(const char* text, CXError* error) override;

 private:
  CPageEngine& m_engine;
};

}  // namespace qz
