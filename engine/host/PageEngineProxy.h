#pragma once
// The flat interface through which the host drives controls and pages without knowing
// their classes (pQueryProxy 19): it creates controls by type code, finds elements,
// reads and writes properties by number, answers property capabilities and names,
// opens pages, sends raw answers and builds element identifiers for HTML. It holds no
// state: every operation works on the process-wide page-engine manager or on the
// objects it is given. Each pQueryProxy 19 call makes a new one; DestroyProxy deletes
// it. Operations are listed in slot order (numbers in comments); every operation is
// guarded: nothing thrown inside leaves it.
#include <cstdint>

#include "engine/host/HostInterfaces.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

class CByteBuffer;
class CElement;
class CElementFacade;
class CRefString;
class CValue;
class CXError;
class IBuiltInMessageComponent;
class IColourPalette;
class IHostCountedObject;
class IHostLanguageContext;
class IHostProject;
class IPageEngineMain;
class IUrlRouteSink;

inline constexpr const char* kPageEngineVersionText = "24.0.89.0";
inline constexpr int32_t kProxyPropertyCount = 137;
inline constexpr int32_t kProxyControlTypeCount = 134;
inline constexpr int32_t kRunPageCodeNotRun = int32_t(0x80000001u);
inline constexpr const char16_t* kAutomaticLoginPage = u"PAGE_LoginModeAuto";

// The eight link arguments of BuildLinkUrl: where the address goes, its form, and the
// parameters the link passes to its page.
struct CLinkArguments {
  CRefString* pUrl;                   // out: the address (emptied first)
  intptr_t nForm;                     // 0 relative; 1 "http://"; 2 "https://"; other: the request's scheme
  intptr_t nParameterCount;           // 0 to 255
  const char16_t* const* ppszNames;   // null, or per parameter its name (null: known by its position)
  const char16_t* const* ppszValues;  // per parameter its value (null: empty)
  intptr_t anReserved[3];             // 0
};
inline constexpr intptr_t kMaxLinkParameters = 255;

class QZ_HOST_CALLED CPageEngineProxy {
 public:
  CPageEngineProxy() = default;
  CPageEngineProxy(const CPageEngineProxy&) = delete;
  CPageEngineProxy& operator=(const CPageEngineProxy&) = delete;

  virtual void DestroyProxy() noexcept;                                                    // 0
  [[nodiscard]] virtual int32_t CreateControl(int32_t typeCode, CElement** out) noexcept;  // 1
  virtual int32_t ReleaseInterface(IHostCountedObject* object) noexcept;                   // 2
  virtual void PushDefaultPalette(IColourPalette* palette) noexcept;                       // 3
  virtual void Nothing4() noexcept {}                                                      // 4
  virtual const char* GetVersionText() noexcept;                                           // 5
  virtual void Nothing6() noexcept {}                                                      // 6
  virtual void Nothing7() noexcept {}                                                      // 7
  virtual void ReleaseManager() noexcept;                                                  // 8
  virtual void Nothing9() noexcept {}                                                      // 9
  [[nodiscard]] virtual int32_t SetProperty(CElement* element, int32_t property, const CValue* value,
                                            CXError* error) noexcept;                                             // 10
  virtual int32_t GetProperty(CElement* element, int32_t property, CValue* value, CXError* error) noexcept;       // 11
  virtual CElement* FindElement(const char16_t* name, CElementFacade* parent) noexcept;                           // 12
  [[nodiscard]] virtual int32_t CreateChildControl(int32_t typeCode, CElement** out, CElement* parent) noexcept;  // 13
  virtual int32_t HasProperty(int32_t typeIndex, int32_t property, int32_t testKind, int32_t flag) noexcept;      // 14
  virtual int32_t GetPropertyCount() noexcept;                                                                    // 15
  virtual void Nothing16() noexcept {}                                                                            // 16
  [[nodiscard]] virtual int32_t CallPageProcedure(const char16_t* pageName, intptr_t a, IHostLanguageContext* context,
                                                  intptr_t b, CValue* out, CXError* error) noexcept;        // 17
  virtual void Nothing18() noexcept {}                                                                      // 18
  virtual int32_t SetComponentWord(IHostLanguageContext* context, int32_t value, CXError* error) noexcept;  // 19
  virtual int32_t ShowBuiltInMessage(const char16_t* name, const char16_t* text, IBuiltInMessageComponent* component,
                                     CXError* error) noexcept;               // 20
  [[nodiscard]] virtual int32_t SetHolidays(const char16_t* text) noexcept;  // 21
  virtual int32_t ClearHolidays() noexcept;                                  // 22
  [[nodiscard]] virtual int32_t SendRawAnswer(const CByteBuffer* buffer, const char* contentType, const char* charset,
                                              intptr_t value, CXError* error) noexcept;  // 23
  [[nodiscard]] virtual int32_t RunPageCode(const char16_t* pageName, int32_t flag, IHostLanguageContext* context,
                                            CValue* value, CXError* error) noexcept;  // 24
  [[nodiscard]] virtual int32_t MatchUrlRoute(const uint8_t* routeFile, uint32_t size, const char16_t* address,
                                              IUrlRouteSink* sink, CXError* error) noexcept;    // 25
  virtual IPageEngineMain* GetManager() noexcept;                                               // 26
  virtual void Nothing27() noexcept {}                                                          // 27
  virtual int32_t GetPropertyName(int32_t property, int32_t vmType, CRefString* out) noexcept;  // 28
  virtual CElementFacade* OpenPageByName(const char16_t* pageName, int32_t loadMode, IHostProject* project,
                                         CXError* error) noexcept;  // 29
  [[nodiscard]] virtual int32_t BuildLinkUrl(const CLinkArguments* link, const char16_t* pageName,
                                             IHostLanguageContext* context, intptr_t last) noexcept;  // 30
  [[nodiscard]] virtual int32_t SetPropertyByNumber(CElement* element, int32_t property,
                                                    const CValue* value) noexcept;                           // 31
  virtual int32_t GetPropertyByNumber(CElement* element, int32_t property, CValue* value) noexcept;          // 32
  virtual CElementFacade* CreateTableObject(intptr_t first, intptr_t second) noexcept;                       // 33
  virtual int32_t GetHtmlIdentifier(CValue* value, IHostLanguageContext* context, CXError* error) noexcept;  // 34
  // 35: the automatic-login question: the project's page "PAGE_LoginModeAuto" runs
  // nested from the current page, and its returned value, read as a boolean, is the
  // answer. False when this module has no component in the context, when the page cannot
  // run or fails (its error in `error`), and when its value cannot be read as a boolean.
  virtual int32_t AskAutomaticLogin(IHostLanguageContext* context, CElementFacade* calling, CXError* error) noexcept;

 protected:
  virtual ~CPageEngineProxy() = default;
};

// pQueryProxy 19: a new proxy, or null when it cannot be made. Never throws.
CPageEngineProxy* CreatePageEngineProxy() noexcept;

// The naming mode of the host's descriptor names for a VM type: 1 for type 2, 2 for
// type 35, else 0.
int32_t PropertyNamingMode(int32_t vmType);

}  // namespace qz
