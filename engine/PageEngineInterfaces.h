/*
 * Fixes the call layout between the host side and the page-engine manager: two abstract classes
 * whose functions are reached by their position in the virtual table, so declaration order is the
 * contract and the trailing numbers record it. Each interface leads to the other, through
 * GetSecondInterface or GetMain. Every operation is noexcept, so an implementation has to catch
 * its own exceptions and report failure through a result, an out parameter or a CXError.
 * Inserting, removing or reordering a function moves every later slot.
 */
#pragma once
// The page-engine manager's two interfaces as the host and the control proxy hold
// them, operations in slot order. The manager (engine/PageEngine.h) implements both.
#include <cstdint>

#include "foundation/errors/EntryGuard.h"

namespace qz {

// Declarations are enough because these types appear below only behind pointers and references.
class CElement;
class CElementFacade;
class CRefString;
class CRequestHolder;
class CValue;
class CXError;
class IHostDataContext;
class IHostProject;
class IPageEngineSecond;
class IUrlRouteSink;

// The manager's main interface (slot order).
class QZ_HOST_CALLED IPageEngineMain {
 public:
  virtual int32_t GetInterfaceVersion() noexcept = 0;                                                  // 0
  // AddRef and Release have the same signature in both interfaces, so in a class deriving from
  // both, one override of each fills both tables, whichever pointer the caller holds.
  virtual int32_t AddRef() noexcept = 0;                                                               // 1
  virtual int32_t Release() noexcept = 0;                                                              // 2
  // The interfaces are separate bases, so crossing over must go through this call or GetMain, not
  // a reinterpreting cast: slot 3 is this function here but Answer1 in the second table.
  virtual IPageEngineSecond* GetSecondInterface() noexcept = 0;                                        // 3
  virtual CRequestHolder* GetRequestHolder() noexcept = 0;                                             // 4
  virtual CElementFacade* GetCurrentPageFacade() noexcept = 0;                                         // 5
  virtual int32_t GetSizeA() noexcept = 0;                                                             // 6
  virtual int32_t GetSizeB() noexcept = 0;                                                             // 7
  virtual void RefreshEditControls() noexcept = 0;                                                     // 8
  virtual void GetPropertyByName(CElementFacade* facade, const char* name, CValue& out) noexcept = 0;  // 9
  virtual CElementFacade* FindPageByName(const char16_t* name, IHostProject* project) noexcept = 0;    // 10
  // The target is untyped, so the compiler cannot catch a wrong object. The pointer has to be made
  // from exactly the type the implementation casts back to, since a base-class pointer may hold a
  // different address.
  virtual int32_t IsMiniPage(void* target) noexcept = 0;                                               // 11
  // A CPageTarget opened as a nested call: the page's facade, or 0.
  virtual intptr_t OpenNestedPage(void* target, int32_t flags, intptr_t value) noexcept = 0;             // 12
  virtual void SetCompatibilityOption(int32_t flag) noexcept = 0;                                        // 13
  virtual int32_t GetCompatibilityOption() noexcept = 0;                                                 // 14
  virtual int32_t IsPageOfKind3(void* target) noexcept = 0;                                              // 15
  virtual void SetPendingLoadMode(int32_t mode) noexcept = 0;                                            // 16
  virtual int32_t GetPendingLoadMode() noexcept = 0;                                                     // 17
  // One UTF-16 unit is returned, so a separator of several characters or a surrogate pair cannot
  // be expressed.
  virtual char16_t GetGroupSeparator(CElement* element) noexcept = 0;                                    // 18
  virtual char16_t GetDecimalSeparator(CElement* element) noexcept = 0;                                  // 19
  virtual void GetPropertyByNumber(CElementFacade* facade, int32_t property, CValue& out) noexcept = 0;  // 20
  [[nodiscard]] virtual int32_t RenderControlImage(CElementFacade* facade, void* source, int32_t reuse, CValue& out,
                                                   int32_t& imageKind, CXError* error) noexcept = 0;  // 21
  // Opens the page of a CPageTarget in the project (null: the current project).
  virtual CElementFacade* OpenPageFacade(void* target, IHostProject* project, CXError* error) noexcept = 0;  // 22
  virtual intptr_t GetFacadeItem(CElementFacade* facade) noexcept = 0;                                       // 23
  [[nodiscard]] virtual int32_t BuildTargetUrl(void* target, IHostProject* project,
                                               CRefString& url) noexcept = 0;                            // 24
  virtual void SetOldPageKinds(int32_t option) noexcept = 0;                                             // 25
  virtual intptr_t CallTableOperation(CElementFacade* facade, intptr_t a, CXError* error) noexcept = 0;  // 26
  // State: a CByteBuffer holding a saved page state; the flags are not used.
  virtual CElementFacade* CreatePageFromState(const void* state, int32_t flags, CXError* error) noexcept = 0;  // 27
  // The route file's bytes, the address and the host's match sink.
  [[nodiscard]] virtual int32_t MatchUrlRoute(const uint8_t* routeFile, uint32_t size, const char16_t* url,
                                              IUrlRouteSink* sink,
                                              CXError* error) noexcept = 0;                     // 28
  virtual intptr_t WriteAjaxPart(CElementFacade* facade, intptr_t a, intptr_t b) noexcept = 0;  // 29
  [[nodiscard]] virtual int32_t SetPropertyByNumber(CElementFacade* facade, int32_t property,
                                                    const CValue& value) noexcept = 0;             // 30
  virtual CElementFacade* FindPageByTarget(void* target, IHostProject* project) noexcept = 0;      // 31
  virtual void GetCssImage(CElement* element, const CValue& value, CRefString& out) noexcept = 0;  // 32
  virtual void* GetImageInfoCache() noexcept = 0;                                                  // 33
  [[nodiscard]] virtual int32_t WriteAjaxRedirect(const char* url, intptr_t value) noexcept = 0;   // 34
  // The last two out parameters are references to the caller's own pointer variables, so the call
  // can make them point at other facades.
  virtual int32_t GetElementImage(CElementFacade* facade, intptr_t a, intptr_t b, int32_t flag, intptr_t c,
                                  int32_t& outFlag, CElementFacade*& outFacade,
                                  CElementFacade*& outSecond) noexcept = 0;  // 35

 protected:
  // Protected and non-virtual: deleting through an interface pointer does not compile, which
  // leaves Release as the way to give the object up. A virtual destructor would also take table
  // slots of its own, and declared ahead of the operations it would shift them all.
  ~IPageEngineMain() = default;
};

// The manager's second interface (slot order); the process-wide pointer points here.
class QZ_HOST_CALLED IPageEngineSecond {
 public:
  virtual int32_t Answer2() noexcept = 0;                                                            // 0
  virtual int32_t AddRef() noexcept = 0;                                                             // 1
  virtual int32_t Release() noexcept = 0;                                                            // 2
  virtual int32_t Answer1() noexcept = 0;                                                            // 3
  virtual IPageEngineMain* GetMain() noexcept = 0;                                                   // 4
  // A class cannot declare the same name and parameter list twice, so slots 5, 7 and 14 need
  // separate names although their signatures match.
  virtual int32_t Answer0A() noexcept = 0;                                                           // 5
  virtual CRequestHolder* GetRequestHolder() noexcept = 0;                                           // 6
  virtual int32_t Answer0B() noexcept = 0;                                                           // 7
  virtual void SetCurrentProject(IHostProject* project) noexcept = 0;                                // 8
  virtual IHostProject* GetCurrentProject() noexcept = 0;                                            // 9
  virtual void SetDefaultDataContext(IHostDataContext* context) noexcept = 0;                        // 10
  virtual IHostDataContext* GetDefaultDataContext() noexcept = 0;                                    // 11
  virtual CElementFacade* GetRootFacade() noexcept = 0;                                              // 12
  // Takes and returns nothing but must stay declared: without it CloseOpenPages would move from
  // slot 15 to 14, and a caller using slot 15 would reach StartUiThreadOnly.
  virtual void Nothing13() noexcept = 0;                                                             // 13
  virtual int32_t Answer0C() noexcept = 0;                                                           // 14
  virtual void CloseOpenPages(void* context, int32_t flags) noexcept = 0;                            // 15
  [[nodiscard]] virtual int32_t StartUiThreadOnly(int32_t startFlags, CXError* error) noexcept = 0;  // 16
  virtual void Nothing17() noexcept = 0;                                                             // 17
  // The 17 in the name is not the position in this table: this is slot 18, and slot 17 is
  // Nothing17.
  virtual intptr_t RequestOperation17() noexcept = 0;                                                // 18
  [[nodiscard]] virtual int32_t StartUiThread(int32_t startFlags, CXError* error) noexcept = 0;      // 19
  virtual void StopUiThread() noexcept = 0;                                                          // 20
  [[nodiscard]] virtual int32_t PostToUiThread(intptr_t parameter, CXError* error) noexcept = 0;     // 21
  // The result carries no type, so it must be cast to its real class before it is used or
  // destroyed; deleting through a void pointer is undefined.
  virtual void* CreateSwitchSet() noexcept = 0;                                                      // 22
  virtual void* CreateSwitchList() noexcept = 0;                                                     // 23
  virtual void LoadProjectValues() noexcept = 0;                                                     // 24

 protected:
  // Kept out of the table as in IPageEngineMain, so slot 24 stays the last one and the object's
  // life is governed by AddRef and Release.
  ~IPageEngineSecond() = default;
};

}  // namespace qz
