#pragma once
// The host's language context, as the page engine sees it when it opens pages, runs
// their code and hands them parameters. The context belongs to the host language
// runtime; these are the operations the module calls, in slot order, each with the
// host's position number in a comment. Nothing relies on vtable positions.
#include <cstdint>
#include <string>

namespace qz {

class CComponentObject;
class CElement;
class CRefString;
class CValue;
class CXError;
class IHostCountedObject;
class IHostProject;
class IOutText;
struct CLoadDescription;

// The call description of a page procedure, as the language context fills it: the page
// that holds the procedure (its name as the context names it), the procedure's name,
// and a handle of the context's own.
struct CPageProcedureCall {
  std::u16string sPageName;
  std::u16string sProcedureName;
  intptr_t nHandle = 0;
};

// A member of an object of the language (GetHtmlIdentifier): released by the caller.
class IHostLanguageMember {
 public:
  virtual void Release() = 0;
  // The member's HTML identifier text (may be empty).
  virtual const char16_t* GetIdentifierText() = 0;

 protected:
  ~IHostLanguageMember() = default;
};

class IHostLanguageContext {
 public:
  // The component of the module with that number (31 for this module), or null.
  virtual CComponentObject* FindComponent(int32_t moduleNumber) = 0;
  // The project the context runs in (borrowed), or null.
  virtual IHostProject* GetProject() = 0;
  // The element the context's code runs for (borrowed), or null.
  virtual CElement* GetElement() = 0;
  // The page-state test: whether a page call is already running.
  virtual bool IsPageCallRunning() = 0;
  // The member `member` within the object `owner` (null owner: the context's own
  // scope), or null. The caller releases the answer.
  virtual IHostLanguageMember* FindMember(const char16_t* owner, const char16_t* member) = 0;
  // An object of that name known to the context: answers whether it exists, and its
  // element (borrowed; null when it has none).
  virtual bool FindObject(const char16_t* name, CElement*& element) = 0;

  virtual int32_t GetPageLoadMode(const char16_t* resolvedName) = 0;                     // 6
  virtual CXError* LoadPageDescription(CLoadDescription* description) = 0;               // 10
  // Fills the text of a server page target and answers the value the request takes.
  virtual intptr_t GetServerPageOffer(IOutText* text) = 0;                             // 17
  virtual void ReleaseHeldObject(void* held) = 0;                                       // 21
  virtual void PushValueParameter(const CValue& value) = 0;                              // 54
  virtual void RunServerPage(int32_t a, int32_t b, int32_t c, int32_t d, CXError* error) = 0;  // 67
  virtual int32_t GetLoadValue() = 0;                                                    // 89
  // The object the page loader reads with; the caller releases it (may be null).
  virtual IHostCountedObject* GetLoaderObject() = 0;                                     // 111
  virtual void PushIntegerParameter(int64_t value) = 0;                                  // 150
  virtual void UseParameterDefault(CXError* error) = 0;                                  // 179
  virtual void GetParameterLimits(uint64_t pageId, uint32_t flagCode, int32_t& minimum, int32_t& maximum,
                                  int32_t& anyNumber, CXError* error) = 0;               // 180
  // A parameter posted by the browser: always handed over as a text.
  virtual void PushPostedParameter(const char16_t* text, CXError* error) = 0;            // 237
  virtual void SwitchPageContext(void* contextHolder) = 0;                               // 239
  virtual void PushTextParameter(const char16_t* text, int32_t zero) = 0;                // 243
  // --- page procedures ---
  // The procedure a name designates ("page.procedure", qualified with the project as a
  // page name is): 0 when the context knows none (nothing described), 1 when it can be
  // called (the description filled), 2 when it is described but cannot be called.
  virtual int32_t DescribePageProcedure(const char16_t* name, CPageProcedureCall* call) = 0;
  // Runs the described procedure with the two values of its caller; its value in `out`.
  // Answers 1 when it ran, else 0 with the error in `error`.
  virtual int32_t RunPageProcedure(const CPageProcedureCall* call, intptr_t a, intptr_t b, CValue* out,
                                   CXError* error) = 0;

 protected:
  ~IHostLanguageContext() = default;
};

// The host's "VM" execution object (GetService kind 2, id 0, "VM"): a language context of
// its own, in which a server page that the request takes is loaded. Its receiver
// releases it.
class IHostVmContext : public IHostLanguageContext {
 public:
  virtual void Release() = 0;

 protected:
  ~IHostVmContext() = default;
};

}  // namespace qz
