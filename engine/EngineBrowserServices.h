#pragma once
// The page-engine manager's answers to the browser-event layer: the current web request
// through the manager's request holder, the manager's palettes and image-information
// store, the element operations of the control base (resource paths), the page's mode,
// change tracking and web folder, and the host's database context of the
// image-information store. Each manager has one, which its pages hand to their
// controls while the manager exists. The containers that repeat their rows (tables,
// loopers) answer the event sites of the controls they hold. The page's option for
// absolute media paths keeps the neutral answer of IBrowserServices. Posted JSON
// texts are parsed by the host's JSON service.
#include <cstdint>

#include "controls/framework/browser/BrowserServices.h"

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
  // The site names the control that holds the control's property `kind` row by row;
  // when it names none, a control the site repeats answers kind 1 (its value) itself.
  CElement* ResolveEventSite(IElementSite& site, CElement& control, int32_t kind) override;
  CElement* GetSiteControl(IElementSite& site) override;
  // The row the first owner that offers an event site is showing the control in.
  bool GetRowRecord(CElement& control, int32_t& row, int32_t& subRow) override;
  // The current row of a list (and of the kinds built on it) or of a combo box.
  int64_t GetCurrentRow(CElement& listControl) override;
  // The item visibility of a control whose format object is one (the chart), for the
  // page engine's state: the engine keeps no item state, so the items take the state
  // pair {-1, -1}.
  bool WriteItemVisibilityMembers(CElement& control, CJsObjectWriter& writer) override;
  int32_t GetItemVisibilityMode(CElement& control) override;
  // CElement::ReduceResourcePathString with the folders of the control's page (relative
  // to its language folder).
  bool ReduceResourcePath(CElement& control, const char16_t* path, CRefString& out) override;

  // --- the page ---
  // The page's mode (CPage::m_nPageMode); 0 for a site that is no page of the engine.
  int32_t GetPageModeWord(IPageSite& page) override;
  // The page's change tracking (MarkPropertyRefModified).
  int32_t MarkPropertyRefModified(CElement& element, int32_t property, int32_t form, int64_t index1,
                                  int64_t index2) override;
  // The web folder of the page's project (else the manager's current project) as the
  // current request gives it, with the host's project value.
  void GetWebFolderUrl(IPageSite& page, CRefString& out) override;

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
  IPaletteColours* GetPaletteColours() override;
  CImageInfoCache* GetImageInfoCache() override;
  // A new host database context ("JTContextExtended", kind 72, id 7) of the host's main
  // object; null with the host's reason in the error when it gives none.
  IImageInfoDatabase* CreateImageInfoDatabase(CXError& error) override;
  // Through the manager's Unicode service, made on first use and kept.
  bool MapUnicodeText(std::u16string& text, int32_t mode) override;

  // --- the host's JSON service ("ContenuJSON") ---
  IPostedJsonValue* ParsePostedJson(const char* text, CXError* error) override;

 private:
  CPageEngine& m_engine;
};

}  // namespace qz
