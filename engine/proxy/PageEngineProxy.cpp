/*
 * Carries host calls into the page engine: creating controls, reading and writing properties,
 * finding, opening and running pages, sending answers, and building link addresses and HTML
 * identifiers. The proxy's code uses no members of its own; a call finds its target when it is
 * made, through GetPageEngine(), through component 31 of the language context passed in, or from
 * an element or facade argument. The proxy's methods are noexcept, so work that may throw runs
 * inside GuardedEntry, often with a fallback answer and the caller's error object. When an
 * argument, the engine or the component is missing, the answer is mostly 0 or null, while
 * RunPageCode has a code of its own for a page not run.
 */
#include "engine/host/PageEngineProxy.h"

#include <new>
#include <string>
#include <string_view>

#include "controls/framework/control/TableFamily.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/framework/registry/PropertyTable.h"
#include "engine/host/HostServices.h"
#include "engine/host/Languages.h"
#include "engine/host/PageComponent.h"
#include "engine/PageEngine.h"
#include "engine/page/PageNavigation.h"
#include "engine/host/LanguageContext.h"
#include "engine/host/PageOpening.h"
#include "engine/routes/UrlRoutes.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/host/ModuleState.h"
#include "foundation/text/TextCompare.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {


// Capability bits of the capability matrix.
constexpr uint8_t kCapabilityRead = 1;
constexpr uint8_t kCapabilityWrite = 2;
constexpr uint8_t kCapabilityOther = 4;

// The type codes whose aliases make the owner part of an HTML identifier.
bool IsIdentifierOwnerType(int32_t typeCode) { return HasKindFlag(typeCode, kKindIdOwner); }
// HasProperty uses kProxyControlTypeCount as the row length of the capability matrix, so a
// catalogue that grows without a new matrix column stops the build here.
static_assert(kProxyControlTypeCount == kControlTypeCount, "the capability matrix has a column per catalogue code");
constexpr uint32_t kIdentifierMapping = 7;

// Answers null for a null context, when nothing is found under 31, or when what is found reports
// another module number. That number is the only ground for the static_cast, as no run-time type
// check is made.
CPageComponent* ModuleComponent(IHostLanguageContext* context) {
  if (context == nullptr) return nullptr;
  CComponentObject* component = context->FindComponent(31);
  if (component == nullptr || component->GetModuleNumber() != 31) return nullptr;
  return static_cast<CPageComponent*>(component);
}

// A name mapped for an identifier: host mapping mode 7, spaces replaced by "_".
void MapIdentifierPart(CRefString& text) {
  (void)MapTextInPlace(text, kIdentifierMapping);
  // Spaces are replaced after the host mapping, so any space the mapping leaves in the text
  // becomes "_" too.
  std::u16string out(text.GetText(), size_t(text.GetLength()));
  for (char16_t& c : out)
    if (c == u' ') c = u'_';
  text = CRefString(out.c_str());
}

}  // namespace

// Gives the naming mode GetPropertyName hands to the host: 2 gives 1, 35 gives 2, and any other
// number gives 0.
int32_t PropertyNamingMode(int32_t vmType) { return vmType == 2 ? 1 : vmType == 35 ? 2 : 0; }

// Answers null when memory runs out. The caller gives the object back through DestroyProxy, which
// matches this new.
CPageEngineProxy* CreatePageEngineProxy() noexcept { return new (std::nothrow) CPageEngineProxy(); }

// The object deletes itself, so it must come from new, as CreatePageEngineProxy makes it, and must
// not be touched after this call.
void CPageEngineProxy::DestroyProxy() noexcept { delete this; }

int32_t CPageEngineProxy::CreateControl(int32_t typeCode, CElement** out) noexcept {
  return GuardedEntry([&]() -> int32_t { return CreateChildControl(typeCode, out, nullptr); });
}

int32_t CPageEngineProxy::CreateChildControl(int32_t typeCode, CElement** out, CElement* parent) noexcept {
  // Without a place for the control nothing is created. Otherwise *out is cleared before the
  // guarded call, so a creation that fails before storing a control leaves null there and not the
  // caller's old pointer.
  if (out == nullptr) return 0;
  *out = nullptr;
  // The qualification is needed: inside this class a plain CreateControl names the member above,
  // which takes other arguments.
  return GuardedEntry<int32_t>(0, nullptr, [&] { return qz::CreateControl(typeCode, parent, false, *out); });
}

int32_t CPageEngineProxy::ReleaseInterface(IHostCountedObject* object) noexcept {
  return GuardedEntry([&]() -> int32_t {
    if (object) object->Release();
    return 0;
  });
}

void CPageEngineProxy::PushDefaultPalette(IColourPalette* palette) noexcept {
  GuardedEntry([&] {
    // With no engine the palette is ignored, and the caller is not told.
    if (CPageEngine* engine = GetPageEngine()) GuardedEntry([&] { engine->PushDefaultPalette(palette); });
  });
}

const char* CPageEngineProxy::GetVersionText() noexcept { return kPageEngineVersionText; }

// Gives back one engine reference, the counterpart of the one GetManager adds. Calls must not
// outnumber the references taken, or another holder's reference is dropped.
void CPageEngineProxy::ReleaseManager() noexcept {
  GuardedEntry([&] {
    if (CPageEngine* engine = GetPageEngine()) engine->Release();
  });
}

// Goes through TrySetProperty, which is handed the error object; SetPropertyByNumber calls the
// element directly and can only answer done or not done.
int32_t CPageEngineProxy::SetProperty(CElement* element, int32_t property, const CValue* value,
                                      CXError* error) noexcept {
  if (element == nullptr || value == nullptr) return 0;
  return GuardedEntry<int32_t>(0, error, [&] { return TrySetProperty(element, property, *value, 1, error); });
}

int32_t CPageEngineProxy::GetProperty(CElement* element, int32_t property, CValue* value, CXError* error) noexcept {
  if (element == nullptr || value == nullptr) return 0;
  return GuardedEntry<int32_t>(0, error, [&] { return TryGetProperty(element, property, *value, error); });
}

// Searches in one of two places. With a parent, the name is looked for in the parent's element
// itself, its children and its descendants; without one, it is taken as a page name and looked up
// among the engine's loaded pages. A null or empty name finds nothing.
CElement* CPageEngineProxy::FindElement(const char16_t* name, CElementFacade* parent) noexcept {
  if (name == nullptr || *name == u'\0') return nullptr;
  return GuardedEntry<CElement*>(nullptr, nullptr, [&]() -> CElement* {
    if (parent != nullptr)
      return parent->GetElement().FindElement(name, nullptr, kFindSelf | kFindChildren | kFindDescendants);
    CPageEngine* engine = GetPageEngine();
    if (engine == nullptr) return nullptr;
    IEnginePage* page = engine->FindLoadedPage(name, nullptr);
    return page ? page->GetPageElement() : nullptr;
  });
}

// Tests one bit of a matrix cell. A testKind of 0 asks for the write bit and ignores flag; any
// other testKind asks for the read bit when flag is not 0 and for the third bit when it is. A cell
// of 3 (read and write) thus answers 1 for testKind 0, but 0 for testKind 1 with flag 0.
int32_t CPageEngineProxy::HasProperty(int32_t typeIndex, int32_t property, int32_t testKind, int32_t flag) noexcept {
  if (property < 0 || property >= kProxyPropertyCount || property >= kPropertyNumberCount) return 0;
  if (typeIndex < 0 || typeIndex >= kProxyControlTypeCount) return 0;
  // The matrix has a row per property and a column per control type, so property 2 of type 5 lies
  // at 2 * kProxyControlTypeCount + 5. The range checks above must come first, as they keep this
  // index inside the table.
  const uint8_t cell = gstCapabilityMatrix.aby[property * kProxyControlTypeCount + typeIndex];
  const uint8_t bit = testKind == 0 ? kCapabilityWrite : flag != 0 ? kCapabilityRead : kCapabilityOther;
  return (cell & bit) != 0 ? 1 : 0;
}

int32_t CPageEngineProxy::GetPropertyCount() noexcept { return kProxyPropertyCount; }

int32_t CPageEngineProxy::CallPageProcedure(const char16_t* pageName, intptr_t a, IHostLanguageContext* context,
                                            intptr_t b, CValue* out, CXError* error) noexcept {
  return GuardedEntry<int32_t>(0, error, [&]() -> int32_t {
    CPageComponent* component = ModuleComponent(context);
    if (component == nullptr) return 0;
    return GuardedEntry<int32_t>(0, error, [&] {
      CPageNavigation navigation(*component);
      // Dereferencing context is valid here because ModuleComponent answers null for a null
      // context, and that case has already returned.
      return navigation.CallPageProcedure(pageName ? pageName : u"", a, *context, b, out, error);
    });
  });
}

// Answers 1 once the value is stored and 0 when the context has no page component; the error
// argument is not used.
int32_t CPageEngineProxy::SetComponentWord(IHostLanguageContext* context, int32_t value, CXError*) noexcept {
  return GuardedEntry([&]() -> int32_t {
    CPageComponent* component = ModuleComponent(context);
    if (component == nullptr) return 0;
    component->m_anWordsA[2] = value;
    return 1;
  });
}

int32_t CPageEngineProxy::ShowBuiltInMessage(const char16_t* name, const char16_t* text,
                                             IBuiltInMessageComponent* component, CXError* error) noexcept {
  return GuardedEntry<int32_t>(0, error, [&]() -> int32_t {
    CPageEngine* engine = GetPageEngine();
    if (engine == nullptr) return 0;
    return GuardedEntry<int32_t>(
        0, error, [&] { return static_cast<int32_t>(engine->LoadBuiltInMessages(component, name, text, error)); });
  });
}

// The lines go to AddHolidayLines without a call to ClearHolidays first; a null text is passed on
// as an empty one. The answer 1 means the engine took the call.
int32_t CPageEngineProxy::SetHolidays(const char16_t* text) noexcept {
  return GuardedEntry([&]() -> int32_t {
    CPageEngine* engine = GetPageEngine();
    if (engine == nullptr) return 0;
    return GuardedEntry<int32_t>(0, nullptr, [&] {
      engine->AddHolidayLines(text ? text : u"");
      return 1;
    });
  });
}

int32_t CPageEngineProxy::ClearHolidays() noexcept {
  return GuardedEntry([&]() -> int32_t {
    CPageEngine* engine = GetPageEngine();
    if (engine == nullptr) return 0;
    engine->ClearHolidays();
    return 1;
  });
}

int32_t CPageEngineProxy::SendRawAnswer(const CByteBuffer* buffer, const char* contentType, const char* charset,
                                        intptr_t value, CXError* error) noexcept {
  return GuardedEntry<int32_t>(0, error, [&]() -> int32_t {
    CPageEngine* engine = GetPageEngine();
    if (engine == nullptr) return 0;
    return GuardedEntry<int32_t>(0, error, [&] {
      // A null buffer is sent as no bytes with a count of 0, not refused.
      const void* bytes = buffer ? buffer->GetData() : nullptr;
      const uint32_t count = buffer ? uint32_t(buffer->GetSize()) : 0;
      // The answer part of the manager's current page, when there is one.
      IEnginePage* current = engine->GetCurrentPage();
      IPageSite* site = current ? current->GetPageElement()->GetPage() : nullptr;
      IPageAnswerPart* part = site ? site->GetAnswerPart() : nullptr;
      // Null content type and charset become empty texts. This local object stays alive through
      // the SendResponseData call, which is given its body content beside the bytes and their
      // count.
      CHttpAnswerEx answer(part, contentType ? contentType : "", charset ? charset : "", bytes, value, 0);
      return SendResponseData(engine->GetRequestHolder(), bytes, count, answer.GetBodyContent(), error);
    });
  });
}

int32_t CPageEngineProxy::RunPageCode(const char16_t* pageName, int32_t flag, IHostLanguageContext* context,
                                      CValue* value, CXError* error) noexcept {
  return GuardedEntry<int32_t>(0, error, [&]() -> int32_t {
    // A context that is already running a page call is refused before its component is looked up.
    // The caller gets the not-run code whether or not it passed an error object to receive the
    // reason.
    if (context && context->IsPageCallRunning()) {
      if (error) GuardedAction(error, [&] { error->SetError(errors::kErrPageCallRunning, pageName ? pageName : u""); });
      return kRunPageCodeNotRun;
    }
    CPageComponent* component = ModuleComponent(context);
    if (component == nullptr) return kRunPageCodeNotRun;
    return GuardedEntry<int32_t>(kRunPageCodeNotRun, error, [&] {
      // The page runs nested from the current page, as the navigation functions run it.
      CPageNavigation navigation(*component);
      CValue returned;
      CXError runError;
      const bool ran = navigation.RunNestedPage(pageName ? pageName : u"", flag != 0, returned, runError);
      // Only a run that reported something touches the caller's error; after a run without one,
      // whatever error held before stays.
      if (error && !runError.IsCleared()) error->CopyFrom(runError);
      // The value is overwritten whether or not the page ran, so callers must look at the answer
      // before using it.
      if (value) *value = returned;
      return ran ? 1 : kRunPageCodeNotRun;
    });
  });
}

// Runs the page named by kAutomaticLoginPage nested and answers 1 only when it ran and returned a
// value that reads as true. A missing component, a page that does not run or a false value gives
// 0.
int32_t CPageEngineProxy::AskAutomaticLogin(IHostLanguageContext* context, CElementFacade* /*calling*/,
                                            CXError* error) noexcept {
  return GuardedEntry<int32_t>(0, error, [&]() -> int32_t {
    CPageComponent* component = ModuleComponent(context);
    if (component == nullptr) return 0;
    CPageNavigation navigation(*component);
    CValue returned;
    CXError runError;
    const bool ran = navigation.RunNestedPage(kAutomaticLoginPage, true, returned, runError);
    if (error && !runError.IsCleared()) error->CopyFrom(runError);
    // A value that cannot be read as a boolean logs no one in.
    return ran && returned.GetAsBoolean(0) != 0 ? 1 : 0;
  });
}

int32_t CPageEngineProxy::MatchUrlRoute(const uint8_t* routeFile, uint32_t size, const char16_t* address,
                                        IUrlRouteSink* sink, CXError* error) noexcept {
  // Without the qualification this would call the method itself, which takes the same arguments,
  // and never end.
  return GuardedEntry(0, error, [&] { return qz::MatchUrlRoute(routeFile, size, address, sink, error) ? 1 : 0; });
}

IPageEngineMain* CPageEngineProxy::GetManager() noexcept {
  return GuardedEntry([&]() -> IPageEngineMain* {
    CPageEngine* engine = GetPageEngine();
    if (engine == nullptr) return nullptr;
    // The reference is added before the interface is handed out, so the caller owns one and must
    // give it back, for which ReleaseManager serves.
    engine->AddRef();
    return engine->GetMainInterface();
  });
}

int32_t CPageEngineProxy::GetPropertyName(int32_t property, int32_t vmType, CRefString* out) noexcept {
  return GuardedEntry([&]() -> int32_t {
    // Emptied before the checks, so a refused number or a property without a name leaves an empty
    // text and not the caller's old one.
    if (out) out->Empty();
    // The number indexes gstPropertyTable below, so it must lie within that table's range as well
    // as within the proxy's own, as in HasProperty.
    if (out == nullptr || property < 0 || property >= kPropertyNumberCount || property >= kProxyPropertyCount) return 0;
    IHostDescriptorNames* naming = Module().pHostDescriptorNames;
    if (naming == nullptr) return 0;
    const char16_t* name = naming->NameProperty(&gstPropertyTable[property], PropertyNamingMode(vmType));
    if (name == nullptr || *name == u'\0') return 0;
    return GuardedEntry(0, [&] {
      *out = CRefString(name);
      return 1;
    });
  });
}

CElementFacade* CPageEngineProxy::OpenPageByName(const char16_t* pageName, int32_t loadMode, IHostProject* project,
                                                 CXError* error) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, error, [&]() -> CElementFacade* {
    CPageEngine* engine = GetPageEngine();
    if (engine == nullptr) return nullptr;
    return GuardedEntry<CElementFacade*>(nullptr, error, [&] {
      IPageEngineMain* main = engine->GetMainInterface();
      // Must be set before the page is opened, since OpenPageFacade takes no load mode of its own.
      // A loadMode of 0 sets nothing, so a mode already pending is left as it is.
      if (loadMode != 0) main->SetPendingLoadMode(loadMode);
      CPageTarget target(pageName, project);
      return main->OpenPageFacade(&target, project, error);
    });
  });
}

int32_t CPageEngineProxy::BuildLinkUrl(const CLinkArguments* link, const char16_t* pageName,
                                       IHostLanguageContext* context, intptr_t) noexcept {
  return GuardedEntry([&]() -> int32_t {
    if (link == nullptr || link->pUrl == nullptr) return 0;
    // From here on a refusal leaves an empty address, so the caller cannot take an old one for the
    // result.
    link->pUrl->Empty();
    if (link->nParameterCount < 0 || link->nParameterCount > kMaxLinkParameters) return 0;
    // Values are required as soon as there are parameters, while the names may be missing
    // altogether.
    if (link->nParameterCount > 0 && link->ppszValues == nullptr) return 0;
    // This inner guard makes a failure while building come back here as 0, so the clearing below
    // still runs; the outer guard alone would skip it.
    const int32_t built = GuardedEntry<int32_t>(0, nullptr, [&] {
      CPageTarget target(pageName ? pageName : u"", context ? context->GetProject() : nullptr);
      for (intptr_t i = 0; i < link->nParameterCount; ++i) {
        // Without a names array each value is added with a null name, so the values "a" and "b"
        // become two unnamed parameters in that order.
        target.AddParameter(link->ppszNames ? link->ppszNames[i] : nullptr, link->ppszValues[i]);
      }
      // The writers of the address escape the names, the values and the page's parts.
      BuildPageUrl(target, int32_t(link->nForm), *link->pUrl);
      // An address that came out empty counts as not built.
      return link->pUrl->GetLength() > 0 ? 1 : 0;
    });
    // A failed building leaves no part of an address behind.
    if (built == 0) link->pUrl->Empty();
    return built;
  });
}

// Calls the element's setter directly and answers 1 when it returns. A null argument or a setter
// that throws gives 0, with no reason reported.
int32_t CPageEngineProxy::SetPropertyByNumber(CElement* element, int32_t property, const CValue* value) noexcept {
  if (element == nullptr || value == nullptr) return 0;
  return GuardedEntry<int32_t>(0, nullptr, [&] {
    element->SetPropertyByNumber(property, *value, 1);
    return 1;
  });
}

int32_t CPageEngineProxy::GetPropertyByNumber(CElement* element, int32_t property, CValue* value) noexcept {
  if (element == nullptr || value == nullptr) return 0;
  return GuardedEntry<int32_t>(0, nullptr, [&] {
    element->GetPropertyByNumber(property, *value);
    return 1;
  });
}

CElementFacade* CPageEngineProxy::CreateTableObject(intptr_t first, intptr_t second) noexcept {
  // The host passes the facade as a plain integer, so first must hold the address of a living
  // CElementFacade; only 0 is caught here.
  auto* facade = reinterpret_cast<CElementFacade*>(first);
  if (facade == nullptr) return nullptr;
  return GuardedEntry<CElementFacade*>(nullptr, nullptr, [&]() -> CElementFacade* {
    CElement& element = facade->GetElement();
    // Both tests must pass: the kind has to be list-like and the object has to implement the table
    // interface. Otherwise table is null and so is the answer.
    auto* table = IsListLikeKind(element.GetTypeCode()) ? dynamic_cast<ITableFamilyControl*>(&element) : nullptr;
    CElement* made = table ? table->MakeTableObject(second) : nullptr;
    if (made == nullptr) return nullptr;
    // The object lives on through its facade's reference; the maker's goes back.
    const CElementRef object(made);
    // The answer is computed before object is destroyed, so the facade is obtained while the
    // maker's reference still keeps the element alive. Giving that reference back earlier could
    // destroy the element first.
    return made->GetFacade();
  });
}

// Replaces the text in value, a member name with or without an owner in front, by its HTML
// identifier. A member known to the context supplies its own identifier; failing that, one is put
// together from the owner and the member name. The answer 1 means value holds the result, 0 that
// none could be made.
int32_t CPageEngineProxy::GetHtmlIdentifier(CValue* value, IHostLanguageContext* context, CXError* error) noexcept {
  if (value == nullptr || context == nullptr) return 0;
  return GuardedEntry<int32_t>(0, error, [&]() -> int32_t {
    const char16_t* read = nullptr;
    if (value->GetText(&read, nullptr) != 0 || read == nullptr) return 0;
    // A copy is taken because value is given a new text further down, while the parts of the old
    // one are still needed.
    const std::u16string text(read);
    // The last dot divides the text: "A.B.C" gives the owner "A.B" and the member "C", and "C"
    // alone has no owner.
    const size_t dot = text.rfind(u'.');
    const bool hasOwner = dot != std::u16string::npos;
    const std::u16string owner = hasOwner ? text.substr(0, dot) : std::u16string();
    const std::u16string member = hasOwner ? text.substr(dot + 1) : text;

    if (IHostLanguageMember* found = context->FindMember(hasOwner ? owner.c_str() : nullptr, member.c_str())) {
      const char16_t* identifier = found->GetIdentifierText();
      // Copied before Release, since the identifier's characters may go away with the member.
      const std::u16string copy = identifier ? identifier : u"";
      found->Release();
      if (copy.empty()) {
        if (error) error->SetError(errors::kErrEmptyIdentifier);
        return 0;
      }
      RequireRefOk(value->SetText(copy.c_str()));
      return 1;
    }
    // An unknown name without an owner is kept as it stands and still counts as a success.
    if (!hasOwner) return 1;

    CRefString ownerPart;
    CElement* element = nullptr;
    // There are three outcomes: an object with an element builds the owner part from aliases, an
    // object without an element is an error, and an unknown owner falls back to its own text.
    if (context->FindObject(owner.c_str(), element)) {
      if (element == nullptr) {
        if (error) error->SetError(errors::kErrNoSuchElement, text.c_str());
        return 0;
      }
      std::string narrow;
      // Climbs from the element to the page, putting each alias in front of those gathered so far,
      // so the outermost owner comes first. Levels whose kind lacks kKindIdOwner add nothing, and
      // when no level has it the owner part stays empty.
      for (CElement* level = element; level != nullptr && level->GetTypeCode() != kTypePage;
           level = level->GetOwner()) {
        if (IsIdentifierOwnerType(level->GetTypeCode())) narrow = std::string("_") + level->GetAlias() + narrow;
      }
      // Aliases are code page 1252 texts.
      std::u16string wide;
      // The cast to uint8_t matters where char is signed: byte 0x80 would otherwise be passed as a
      // negative number instead of being converted to the euro sign, U+20AC.
      for (const char c : narrow) wide.push_back(Cp1252ToUnicode(static_cast<uint8_t>(c)));
      ownerPart = CRefString(wide.c_str());
    } else {
      ownerPart = CRefString(owner.c_str());
      MapIdentifierPart(ownerPart);
      // Added after the mapping, so the separator itself does not pass through it.
      RequireRefOk(ownerPart.AppendText(u"_"));
    }
    CRefString memberPart(member.c_str());
    // With an empty owner part the member is written as given, spaces included; only a member
    // behind an owner part is mapped.
    if (ownerPart.GetLength() > 0) MapIdentifierPart(memberPart);
    RequireRefOk(ownerPart.AppendString(memberPart));
    // The value is written only once the whole identifier is ready, so the error returns above
    // leave the caller's text unchanged.
    RequireRefOk(value->SetText(ownerPart.GetText()));
    return 1;
  });
}

}  // namespace qz
