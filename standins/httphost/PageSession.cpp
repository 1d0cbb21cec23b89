#include "standins/httphost/PageSession.h"

#include <cstring>
#include <future>
#include <utility>

#include "controls/basic/masks/HostLocale.h"
#include "controls/basic/upload/UploadControl.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/ModuleFrame.h"
#include "engine/PageEngine.h"
#include "engine/PageExports.h"
#include "engine/kinds/OptionListKind.h"
#include "engine/page/Page.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueHooks.h"
#include "platform/Module.h"
#include "platform/TextCodec.h"
#include "standins/host/HostExecutionStub.h"
#include "standins/host/HostServicesStub.h"
#include "standins/host/HostStub.h"
#include "standins/host/HostUploadStore.h"
#include "standins/host/HostWebServerStub.h"

namespace qz::httphost {

namespace {

constexpr int32_t kValue = 1;
constexpr int32_t kCaption = 3;
// The character set of a page whose texts are Unicode: its answers are UTF-8.
constexpr int32_t kUnicodeCharset = 65001;
constexpr int32_t kAjaxRequest = 1;
// The list's initial content (property 30) and the rows it makes.
constexpr int32_t kListContent = 30;
constexpr const char* kCountries = "France\r\nBelgique & <Luxembourg>\r\nSuisse \xE2\x82\xAC";
// The static where the page's code shows what the posted control holds after a post.
constexpr const char* kReadBackAlias = "LIB_Lu";

CValue Text(const char* utf8) {
  CValue value;
  RequireRefOk(value.SetText(platform::Utf8ToUtf16(utf8).c_str()));
  return value;
}

std::string ValueText(CElement& element, int32_t property) {
  CValue value;
  try {
    element.GetPropertyByNumber(property, value);
  } catch (const CXError&) {
    return {};
  } catch (const CXPropNomImplemente&) {
    return {};
  }
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return {};
  return platform::Utf16ToUtf8(text.GetText());
}

// The module's error as the host shows it: its message, else its number, else what the
// refusal itself says (`otherwise`).
std::string ErrorText(const CXError& error, const char* otherwise = "the module gave no reason") {
  const std::string text = platform::Utf16ToUtf8(error.GetMessage());
  if (!text.empty()) return text;
  return error.GetId() != 0 ? "error " + std::to_string(error.GetId()) : otherwise;
}

// The demonstration page as its designer made it: one control of every built kind.
// Each row: type, alias, kind name, the property that holds what the control shows
// (the value, or the caption of the kinds without one: the posted text goes there),
// then what the designer set.
struct CDesignedControl {
  int32_t nType;
  const char* szAlias;
  const char* szKind;
  int32_t nShown;
  int32_t nOptions;       // options of a check box or radio button (0: none)
  const char* szCaption;  // property 3 of the kinds with a value (null: none)
  const char* szShown;    // the shown property as text (null: none)
};
constexpr CDesignedControl kDesignedPage[] = {
    {kTypeEdit, "SAI_Nom", "edit", kValue, 0, nullptr, nullptr},
    {kTypeCheckBox, "INT_Options", "check box", kValue, 2, "Livraison express\tEmballage cadeau", nullptr},
    {kTypeRadio, "SEL_Mode", "radio button", kValue, 3, "Poste\tCoursier\tRetrait", nullptr},
    {kTypeSwitch, "INTER_Actif", "switch", kValue, 0, nullptr, nullptr},
    {kTypeStatic, "LIB_Titre", "static text", kCaption, 0, nullptr, "Commande"},
    {kTypeHtmlStatic, "LIB_Note", "HTML static text", kCaption, 0, nullptr, "Note"},
    {kTypeButton, "BTN_Valider", "button", kCaption, 0, nullptr, "Valider"},
    {kTypeLink, "LIEN_Aide", "link", kValue, 0, nullptr, "Aide"},
    {kTypeHtmlText, "HTM_Texte", "HTML text", kValue, 0, nullptr, "Texte"},
    {kTypeHorizontalRule, "HR_Trait", "horizontal rule", kCaption, 0, nullptr, nullptr},
    {kTypeInlineFrame, "IFRM_Cadre", "inline frame", kValue, 0, nullptr, "about:blank"},
    {kTypeList, "SEL_Pays", "list", kValue, 0, nullptr, nullptr},
    {kTypeStatic, kReadBackAlias, "static text", kCaption, 0, nullptr, ""},
};

const CDesignedControl* DesignOf(const CElement& element) {
  for (const CDesignedControl& row : kDesignedPage) {
    if (std::strcmp(row.szAlias, element.GetAlias()) == 0) return &row;
  }
  return nullptr;
}

void DesignPage(CPage& page) {
  page.SetName(u"PAGE_Demonstration");
  for (const CDesignedControl& row : kDesignedPage) {
    CElement* made = nullptr;
    if (CreateControl(row.nType, &page, false, made) != 1 || !made) continue;
    made->SetName(platform::Utf8ToUtf16(row.szAlias).c_str());
    if (auto* control = dynamic_cast<CControl*>(made)) control->SetAlias(row.szAlias);
    page.AddChild(made, true);
    made->Release();
    if (row.nType == kTypeCheckBox) static_cast<CCheckBoxKind*>(made)->SetOptionCount(row.nOptions);
    if (row.nType == kTypeRadio) static_cast<CRadioKind*>(made)->SetOptionCount(row.nOptions);
    if (row.nType == kTypeSwitch) {
      auto* control = static_cast<CSwitchKind*>(made);
      control->GetOption(0)->SetPropertyByNumber(61, Text("non"), 0);
      control->GetOption(1)->SetPropertyByNumber(61, Text("oui"), 0);
      control->SetPropertyByNumber(kCaption, Text("Non\tOui\r\nActif"), 0);
    }
    // A list's rows: its initial content, one row per line.
    if (row.nType == kTypeList) made->SetPropertyByNumber(kListContent, Text(kCountries), 0);
    if (row.szCaption) made->SetPropertyByNumber(kCaption, Text(row.szCaption), 0);
    if (row.szShown) made->SetPropertyByNumber(row.nShown, Text(row.szShown), 0);
  }
}

}  // namespace

const char* CharsetName(ECharset charset) { return charset == ECharset::kUtf8 ? "utf-8" : "iso-8859-1"; }

bool CharsetFromName(const std::string& name, ECharset& charset) {
  if (name == "utf-8") {
    charset = ECharset::kUtf8;
  } else if (name == "iso-8859-1") {
    charset = ECharset::kLatin1;
  } else {
    return false;
  }
  return true;
}

// What every session shares: the stand-in host's control surfaces, the Unicode locale
// and the page's description. Made and attached once, read-only while sessions run.
struct CPageModule::CShared {
  explicit CShared(const std::string& libraryDirectory)
      : host(libraryDirectory),
        web(host.Handle()),
        execution(host.Handle()),
        services(host.Handle()),
        uploads(host.Handle()) {}

  standin::HostStubClient host;
  standin::HostWebClient web;
  standin::HostExecutionClient execution;
  standin::HostServicesClient services;
  standin::HostUploadClient uploads;
  bool attached = false;
  void* unicodeLocale = nullptr;
  CByteBuffer description;

  bool Attach(std::string& error) {
    if (!host.IsLoaded()) {
      error = "cannot load the stand-in host libqzhostrt.so";
      return false;
    }
    if (!web.IsLoaded() || !execution.IsLoaded() || !services.IsLoaded() || !uploads.IsLoaded()) {
      error = "cannot bind the stand-in web server";
      return false;
    }
    // A server keeps no record of the calls it served.
    host.SetRecording(false);
    bExternalInitLibrary(nullptr);
    CAttachBlock block{12, host.Handle(), 0, 0, nullptr};
    if (Execution(kCommandAttach, &block) != 1 || !GetPageEngine()) {
      error = "the module's attach failed";
      ExternalTermLibrary();
      return false;
    }
    attached = true;
    bInitVKConvFromVM(host.Handle(), 2, 1);
    unicodeLocale = host.NewLocale(0);
    host.SetLocaleFlag(unicodeLocale, kLocaleCharset, kUnicodeCharset);
    // The page as its designer saved it: its description bytes.
    auto* designed = new CPage(nullptr, 0);
    try {
      designed->AfterCreate();
      DesignPage(*designed);
      designed->SaveToBuffer(description);
    } catch (const CXError& failure) {
      error = "the page could not be designed: " + platform::Utf16ToUtf8(failure.GetMessage());
    } catch (const CXPropNomImplemente&) {
      error = "the page could not be designed: a control lacks a property its row sets";
    }
    designed->Release();
    if (description.GetSize() <= 0) {
      if (error.empty()) error = "the page's description could not be saved";
      return false;
    }
    return true;
  }

  void Detach() {
    if (unicodeLocale) static_cast<IHostLocale*>(unicodeLocale)->Release();
    unicodeLocale = nullptr;
    if (attached) {
      Execution(kCommandDetach, nullptr);
      ExternalTermLibrary();
    }
    attached = false;
  }
};

CPageModule::CPageModule(const std::string& libraryDirectory) {
  platform::SetModuleDirectory(libraryDirectory);
  m_pShared = std::make_unique<CShared>(libraryDirectory);
  m_bReady = m_pShared->Attach(m_sError);
}

CPageModule::~CPageModule() { m_pShared->Detach(); }

// What lives on the session's thread: its open page.
struct CPageSession::CState {
  CState(CPageModule::CShared& shared, ECharset charset) : m(shared), charset(charset) {}
  CPageModule::CShared& m;
  const ECharset charset;
  CPage* page = nullptr;

  ~CState() { Close(); }

  void Close() {
    if (!page) return;
    page->GetContextHolder()->Detach(false, false);
    page->Release();
    page = nullptr;
  }

  // The page loaded from the description, opened for requests.
  CPage* Load() {
    Close();
    auto* loaded = new CPage(nullptr, 0);
    loaded->AfterCreate();
    try {
      loaded->LoadFromBuffer(m.description.GetData(), static_cast<size_t>(m.description.GetSize()), false, nullptr);
    } catch (const CXError&) {
      loaded->Release();
      return nullptr;
    }
    loaded->Open(nullptr);
    loaded->GetContextHolder()->Attach(m.execution.Object(), loaded);
    page = loaded;
    return page;
  }

  std::vector<CControlView> Controls() {
    std::vector<CControlView> views;
    if (!page) return views;
    for (int32_t i = 0; i < page->GetChildCount(); ++i) {
      CElement* child = page->GetChild(i);
      const CDesignedControl* design = DesignOf(*child);
      if (!design) continue;
      views.push_back(
          {child->GetAlias(), child->GetTypeCode(), design->szKind, design->nShown, ValueText(*child, design->nShown)});
    }
    return views;
  }

  // The posted text as the host hands it to the control: through its facade's handler
  // for the kinds that read the browser's values, and what the handler leaves (or the
  // whole text, for the kinds without one) set as the control's shown property, as the
  // page's code would. Answers the module's refusal as the host shows it (empty: none).
  std::string Apply(CElement& element, int32_t property, const std::string& value) {
    CIfacePtr<CElementFacade> facade(element.GetFacade());
    if (!facade) return "the control has no facade";
    const char* left = value.c_str();
    if (auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler())) {
      CXError error;
      left = handler->ParsePostedValue(value.c_str(), &error);
      handler->Release();
      if (error.GetId() != 0) return ErrorText(error);
    }
    if (!left) return {};
    if (GetPageEngine()->GetMainInterface()->SetPropertyByNumber(facade.Get(), property, Text(left)) == 0) {
      return "the control refused the value as its property " + std::to_string(property);
    }
    return {};
  }

  // The files of an upload control, handed over as the browser's last part arrived.
  std::string Upload(CElement& element, void* request, const std::vector<CPostedFile>& files) {
    for (const CPostedFile& file : files) {
      if (!m.uploads.AddFile(request, platform::Utf8ToUtf16(file.sClientName).c_str(), file.sBytes)) {
        return "the host could not keep the file " + file.sClientName;
      }
    }
    CIfacePtr<CElementFacade> facade(element.GetFacade());
    auto* handler = facade ? static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler()) : nullptr;
    if (!handler) return "the control takes no files";
    CXError error;
    const int32_t answer = handler->HandlePosted(kUploadEventFinished, nullptr, &error);
    handler->Release();
    if (error.GetId() != 0) return ErrorText(error);
    if (answer != 0) return "the control refused the files";
    return {};
  }

  // The page's code after a post: the read-back static shows, as text, what the posted
  // control holds now (its shown property read back from the module).
  void ReadBack(CElement& posted, int32_t property) {
    CElement* shown = page->FindElementByName(kReadBackAlias, false);
    if (!shown || shown == &posted) return;
    CIfacePtr<CElementFacade> facade(shown->GetFacade());
    if (!facade) return;
    (void)GetPageEngine()->GetMainInterface()->SetPropertyByNumber(facade.Get(), kCaption,
                                                                   Text(ValueText(posted, property).c_str()));
  }

  CPostResult Post(const CPostedRequest& posted) {
    CPostResult result;
    if (!page && !Load()) {
      result.nHostStatus = 503;
      result.sHostText = "The page could not be loaded from its description.";
      return result;
    }
    CElement* element = nullptr;
    const CDesignedControl* design = nullptr;
    if (!posted.sAlias.empty()) {
      element = page->FindElementByName(posted.sAlias.c_str(), false);
      design = element ? DesignOf(*element) : nullptr;
      if (!design) {
        result.nHostStatus = 404;
        result.sHostText = "No control of the page is named " + posted.sAlias + ".";
        return result;
      }
    }
    void* request = m.web.NewRequest();
    m.web.SetThreadRequest(request);
    m.web.SetAnswer(request, "GetRequestKind", kAjaxRequest);
    m.web.SetAnswer(request, "IsUtf8Answer", charset == ECharset::kUtf8 ? 1 : 0);
    if (element && posted.tabFiles.empty()) m.web.SetParameter(request, posted.sAlias.c_str(), posted.sValue.c_str());
    page->BeginRequestTracking();
    std::string refused;
    if (element) {
      refused = posted.tabFiles.empty() ? Apply(*element, design->nShown, posted.sValue)
                                        : Upload(*element, request, posted.tabFiles);
      if (!refused.empty()) refused = "The module refused the value of " + posted.sAlias + ": " + refused;
    }
    if (refused.empty() && !posted.sJson.empty()) {
      CXError error;
      if (page->ApplyPostedJson(posted.sJson.c_str(), nullptr, &error) != 1) {
        refused = "The module refused the JSON state: " +
                  ErrorText(error, "it is no JSON object whose members name the page's controls");
      }
    }
    if (refused.empty()) {
      if (element && posted.tabFiles.empty()) ReadBack(*element, design->nShown);
      (void)page->WriteRequestAnswer(1, nullptr, nullptr, nullptr);
      for (const auto& answer : m.web.Answers(request)) {
        result.tabAnswers.push_back({answer.nStatus, answer.sContentType, answer.sBody});
      }
    } else {
      // The host shows the module's error in place of the answer.
      page->EndRequestTracking();
      result.nHostStatus = 500;
      result.sHostText = refused;
    }
    m.web.SetThreadRequest(nullptr);
    m.web.FreeRequest(request);
    return result;
  }
};

CPageSession::CPageSession(CPageModule& module, ECharset charset) : m_module(module), m_eCharset(charset) {
  m_thread = std::thread([this] { Loop(); });
  Run([&] {
    // The locale service answers this thread's pages with the charset's locale.
    if (m_module.m_bReady) {
      m_module.m_pShared->services.SetThreadLocale(charset == ECharset::kUtf8 ? m_module.m_pShared->unicodeLocale
                                                                              : nullptr);
    }
    m_pState = std::make_unique<CState>(*m_module.m_pShared, charset);
  });
}

CPageSession::~CPageSession() {
  Run([&] {
    m_pState.reset();
    if (m_module.m_bReady) m_module.m_pShared->services.SetThreadLocale(nullptr);
  });
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bStop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void CPageSession::Run(const std::function<void()>& job) {
  std::packaged_task<void()> task(job);
  std::future<void> done = task.get_future();
  std::function<void()> call = [&task] { task(); };
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_jobs.push_back(&call);
  }
  m_wake.notify_all();
  done.get();
}

void CPageSession::Loop() {
  for (;;) {
    std::function<void()>* job = nullptr;
    {
      std::unique_lock<std::mutex> guard(m_lock);
      m_wake.wait(guard, [&] { return m_bStop || !m_jobs.empty(); });
      if (m_jobs.empty()) return;
      job = m_jobs.front();
      m_jobs.pop_front();
    }
    (*job)();
  }
}

std::vector<CControlView> CPageSession::LoadPage() {
  std::vector<CControlView> views;
  Run([&] {
    if (m_module.m_bReady && m_pState->Load()) views = m_pState->Controls();
  });
  return views;
}

std::vector<CControlView> CPageSession::Controls() {
  std::vector<CControlView> views;
  Run([&] {
    if (m_module.m_bReady && (m_pState->page || m_pState->Load())) views = m_pState->Controls();
  });
  return views;
}

CPostResult CPageSession::Post(const CPostedRequest& request) {
  CPostResult result;
  Run([&] {
    if (!m_module.m_bReady) {
      result.nHostStatus = 503;
      result.sHostText = "The module is not attached: " + m_module.m_sError;
      return;
    }
    result = m_pState->Post(request);
  });
  return result;
}

}  // namespace qz::httphost
