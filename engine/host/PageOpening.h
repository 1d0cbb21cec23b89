#pragma once
// Page targets and the opening of pages: the target that names a page in a project,
// the choice of the load mode, the load description handed to the host, the loading
// of a page's compiled description, the numbered parameters P1 to P256 posted by the
// browser, and the scope in which a page's language context is active.
//
// Building the page control from the loaded description is the page state's work:
// LoadPage hands that one step to an IPageStateLoader (CPage fills it in); everything
// around it (mode, retries, errors, the held object) is done here.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/strings/RefString.h"
#include "foundation/strings/UrlParts.h"

namespace qz {

class CComponentObject;
class CRequestHolder;
class CXError;
class IEnginePage;
class IHostLanguageContext;
class IHostProject;
class IHostVmContext;

// ---- load modes ----
inline constexpr int32_t kLoadModeDefault = 0x10002;  // 65538
inline constexpr int32_t kLoadModeAjaxFirst = 0x10005;
inline constexpr int32_t kLoadMode6 = 0x10006;
inline constexpr int32_t kLoadModeAjaxLast = 0x10007;

// Load options (bits).
inline constexpr uint32_t kLoadDetached = 1;          // not listed; host answer 0x43A is success
inline constexpr uint32_t kLoadNoRequestDescription = 2;
inline constexpr uint32_t kLoadConstructorBit = 4;
inline constexpr uint32_t kLoadFlag8000 = 8;

// Host error codes the loader tests.
inline constexpr int32_t kHostRetryWithCaller = 0x401;
inline constexpr int32_t kHostNotFound = 0x404;
inline constexpr int32_t kHostDetachedOk = 0x43A;


// The load description shared with the host (25 words of 32 bits in the 32-bit
// layout; words that hold addresses are pointer-sized, so on x86-64 the record grows).
struct CLoadDescription {
  int32_t nSize;             // 0: 100
  void* pCallingPage;        // 1
  void* pCallingPageAgain;   // 2: the calling page on the retry after 0x401
  int32_t nLoadMode;         // 3
  void* pDescriptionBuffer;  // 4: CByteBuffer the host fills
  uint32_t nFlags;           // 5: 0x204 when errors are not raised, | 0x8000
  int32_t nLoadValue;        // 6: the context's position-89 value
  int32_t* pLoadWord;        // 7: out word 1
  char16_t* pPathBuffer;     // 8: 261 wide characters
  void** pDataContext;       // 9: out word 2
  int32_t anHost10[2];       // 10, 11
  int32_t nPageValue;        // 12: filled by the host
  int32_t nPageKind;         // 13: filled by the host (13 marks a special kind)
  int32_t nEmptyPath;        // 14: filled by the host
  int32_t nRaise;            // 15
  int32_t nHost16;           // 16
  void* pHeldObject;         // 17: filled by the host, released through position 21
  int32_t nCallerValue;      // 18
  int32_t anHost19[6];       // 19 to 24 (20 starts at -1)
};
#if defined(QZ_M32_CHECK)
static_assert(sizeof(CLoadDescription) == 100);
static_assert(offsetof(CLoadDescription, pCallingPage) == 4 && offsetof(CLoadDescription, nLoadMode) == 12);
static_assert(offsetof(CLoadDescription, pDescriptionBuffer) == 16 && offsetof(CLoadDescription, nFlags) == 20);
static_assert(offsetof(CLoadDescription, pPathBuffer) == 32 && offsetof(CLoadDescription, pDataContext) == 36);
static_assert(offsetof(CLoadDescription, nPageValue) == 48 && offsetof(CLoadDescription, nPageKind) == 52);
static_assert(offsetof(CLoadDescription, nRaise) == 60 && offsetof(CLoadDescription, pHeldObject) == 68);
static_assert(offsetof(CLoadDescription, nCallerValue) == 72 && offsetof(CLoadDescription, anHost19) == 76);
#endif
inline constexpr int32_t kLoadDescriptionBytes = 100;
inline constexpr int32_t kPathBufferChars = 261;
inline constexpr int32_t kSpecialPageKind = 13;
// A fresh description: all 0 but the size (100) and word 20 (-1).
void InitLoadDescription(CLoadDescription& description);

// ---- page targets ----

// A parameter a target hands to its page: a name (empty: the parameter is known by its
// position, counted from 1) and a value; a left-out parameter is not written.
struct CTargetParameter {
  CRefString sName;
  CRefString sValue;
  bool bLeftOut = false;
};

// A page name or an absolute URL with the project in which the name is meant, and the
// parameters that go with it in the page's address.
class CPageTarget : public CUrlParts {
 public:
  CPageTarget(const CRefString& text, IHostProject* project);
  CPageTarget(const char16_t* text, IHostProject* project);
  // A non-empty text is resolved as above. An empty text names the page itself: the
  // target copies the page's own URL parts, takes its kind from the page's kind word
  // (1 gives 3, 2 gives 2, 4 gives 5, any other 1) and its resolved name from the
  // parts' fourth accessor. Without a page (null parts) the component records 310034.
  CPageTarget(const CRefString& text, const CUrlParts* pageParts, int32_t pageKindWord, IHostProject* project,
              CComponentObject* component);
  ~CPageTarget() override = default;

  // The page kind, classified on first use from the resolved name and kept.
  int32_t GetTargetKind();
  IHostProject* GetProject() const { return m_pProject; }
  const CRefString& GetResolvedName() const { return m_sResolvedName; }

  void AddParameter(const char16_t* name, const char16_t* value, bool leftOut = false) {
    m_tabParameters.push_back({CRefString(name ? name : u""), CRefString(value ? value : u""), leftOut});
  }
  const std::vector<CTargetParameter>& GetParameters() const { return m_tabParameters; }

 private:
  void Resolve(const CRefString& text);

  int32_t m_nPageKind = 0;
  bool m_bKindKnown = false;
  IHostProject* m_pProject;  // borrowed
  CRefString m_sResolvedName;
  std::vector<CTargetParameter> m_tabParameters;
};

// FindPageTarget: the loaded page of the target's resolved name, else of its text
// (the manager's rules for names and projects); null when none.
IEnginePage* FindPageTarget(CPageTarget& target, IHostProject* project);
// ResolvePageTarget: the open page the target designates, starting from the page of
// the context's element. A target with a text keeps that page only when it is
// active and bears the target's name, else searches the loaded pages; a target
// without a text answers that page, else the manager's current page. Null when none.
IEnginePage* ResolvePageTarget(CPageTarget& target, IHostLanguageContext* context);

// The manager's one-shot pending mode, else for an AJAX request the request's mode
// (position 69), else 0. A pending mode is reset once taken.
int32_t TakePendingLoadMode(CRequestHolder* holder);
// A pending mode other than 0 wins; otherwise the context's mode for the resolved
// name (position 6), where anything but 65538 and 65541 to 65543 becomes 65538.
int32_t ChooseLoadMode(CPageTarget& target, IHostLanguageContext* context, int32_t pending);

// Chooses the load mode of one load: the standard chooser takes the pending mode;
// a fixed chooser applies a fixed mode.
class CLoadModeChooser {
 public:
  static CLoadModeChooser Standard() { return CLoadModeChooser(false, 0); }
  static CLoadModeChooser Fixed(int32_t mode) { return CLoadModeChooser(true, mode); }
  int32_t Choose(CPageTarget& target, IHostLanguageContext* context, CRequestHolder* holder) const;

 private:
  CLoadModeChooser(bool fixed, int32_t mode) : m_bFixed(fixed), m_nMode(mode) {}
  bool m_bFixed;
  int32_t m_nMode;
};

// What the host answered when the page's description was loaded, for the page state
// to build the page control from.
struct CLoadedDescription {
  CLoadDescription* pDescription;
  const void* pDescriptionBytes;  // the description buffer
  size_t nDescriptionSize;
  const char16_t* pszPhysicalPath;  // empty when the host gave none
  int32_t nLoadWord;
  void* pDataContext;
};

// The page-state step of LoadPage: builds the page control from the description
// (physical path, load word, database context, LoadFromBuffer, page value and load
// mode, the request's description and the entries visitor). Answers the new page or
// throws; the CPage code implements it.
class IPageStateLoader {
 public:
  virtual IEnginePage* BuildLoadedPage(CPageTarget& target, const CLoadedDescription& loaded,
                                       IHostLanguageContext* context, uint32_t options) = 0;

 protected:
  ~IPageStateLoader() = default;
};

struct CLoadPageArguments {
  void* pCallingPage = nullptr;
  IHostLanguageContext* pContext = nullptr;
  int32_t nValue = 0;
  bool bRaise = false;
  uint32_t nOptions = 0;
  CLoadModeChooser chooser = CLoadModeChooser::Standard();
  CRequestHolder* pHolder = nullptr;  // null: the manager's
  // The page-state step, handed by the caller (the page side); null: none, and the
  // load fails with 310019.
  IPageStateLoader* pStateLoader = nullptr;
};

// Loads a page: a new page, or throws _CXErrorModule31 (310019 naming the target's
// text, for module "QZPage"; a host error 0x404 passes as it is). The host's held
// object is released on every path. `specialKind` is set when the host reported
// kind 13.
IEnginePage* LoadPage(CPageTarget& target, const CLoadPageArguments& arguments, bool& specialKind);

// Opens the target's page as a probe, without running its code: a detached load
// that does not ask the request for the description (load options 11, with the
// standard chooser). Answers the page (the caller holds its one reference), or null
// with the load's error copied into `error`.
IEnginePage* ProbeTargetPage(CPageTarget& target, IHostLanguageContext* context, CXError* error,
                             IPageStateLoader* loader = nullptr);
// OpenPageInModes: probes the target with the pending load mode set to 65541, then to
// 65543 (the pending mode is restored after each); the first page obtained, or null.
IEnginePage* OpenPageInModes(CPageTarget& target, IHostLanguageContext* context, CXError* error,
                             IPageStateLoader* loader = nullptr);

// Offers a server-page target (kind 5) to the AJAX request (position 71): 1 when
// the request took it.
int32_t OfferTargetToRequest(CPageTarget& target, IHostLanguageContext* context, bool flag, CXError* error,
                             CRequestHolder* holder = nullptr);

// GetVmForTarget: for a server-page target (kind 5), the host's "VM" execution object,
// kept only when the request takes the target with it (OfferTargetToRequest with the
// flag clear answers 1); otherwise it is released and the answer is null. The caller
// releases what it gets.
IHostVmContext* GetVmForTarget(CPageTarget& target, CXError* error = nullptr, CRequestHolder* holder = nullptr);

// ---- parameters ----

// The limit of posted parameters.
inline constexpr int32_t kMaxPostedParameters = 256;

// Hands the parameters P(count+1) to P(upper) posted in the request to the page's
// context (position 237, always as texts, never evaluated), the upper bound being
// the procedure's maximum (256 when it takes any number). A missing parameter stops
// the run when it is not above the minimum or is above the maximum; otherwise the
// context uses its default (position 179). Stops as soon as the error is neither
// clear nor at level 2. Answers the number of parameters handed over.
// The posted fields are read through the reader (null: the current request's fields).
class IPostedFieldReader {
 public:
  // Whether the field was posted; its value text in `value`.
  [[nodiscard]] virtual bool ReadField(const char16_t* name, CRefString& value, CXError* error) = 0;

 protected:
  ~IPostedFieldReader() = default;
};
[[nodiscard]] int32_t PushPostedParameters(IHostLanguageContext& context, uint64_t pageId, int32_t count,
                                           CXError& error, IPostedFieldReader* reader = nullptr,
                                           CRequestHolder* holder = nullptr);

// ---- page-context scope ----

struct CPageContextRecord {
  void* pContextHolder = nullptr;
  int32_t nNesting = 0;
};

// Entering increments the nesting; the first entry switches the context to the page
// (position 239); leaving the last entry switches back. A null record does nothing.
class CPageContextScope {
 public:
  CPageContextScope(IHostLanguageContext& context, CPageContextRecord* record);
  ~CPageContextScope();
  CPageContextScope(const CPageContextScope&) = delete;
  CPageContextScope& operator=(const CPageContextScope&) = delete;

 private:
  IHostLanguageContext& m_context;
  CPageContextRecord* m_pRecord;
};

}  // namespace qz
