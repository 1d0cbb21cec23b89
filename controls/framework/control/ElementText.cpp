// The code page and locale of an element, and the conversions of its text values.
#include "controls/framework/control/ElementText.h"

#include <string>

#include "controls/framework/control/VisualElement.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostLocale.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostServices.h"
#include "controls/framework/element/PageSite.h"
#include "foundation/core/RefBlock.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueHooks.h"
#include "platform/TextCodec.h"

namespace qz {
namespace {

constexpr int32_t kCharsetDefault = 0;
constexpr int32_t kCharsetDefaultOem = 127;
constexpr int32_t kConversionFlag8Bit = 64;

// The empty wide text kind: it becomes the empty 8-bit text.
constexpr uint8_t kTypeEmptyWide = 20;

// A missing host gives null, which the callers treat as having no locale.
IHostLocaleService* LocaleServiceOf(IHostExecution* host) {
  return host ? static_cast<IHostLocaleService*>(host->GetHostService(kHostServiceLocale)) : nullptr;
}

// Releases a locale object answered with a reference.
struct CLocaleRef {
  IHostLocale* pLocale;
  explicit CLocaleRef(IHostLocale* locale) : pLocale(locale) {}
  CLocaleRef(const CLocaleRef&) = delete;
  CLocaleRef& operator=(const CLocaleRef&) = delete;
  ~CLocaleRef() {
    if (pLocale) pLocale->Release();
  }
};

IHostExecution* PageHostOf(IPageSite* page) {
  CHostObjectHolder* holder = page ? page->GetPageHolder() : nullptr;
  return holder ? holder->GetObject() : nullptr;
}

// The 8-bit flag of the element's holder: the host works in 8-bit text.
bool HostIsNarrow(CElement& element) { return element.GetContextHolder()->GetTextWidth() != 0; }

// The bytes of an 8-bit text value.
bool NarrowBytes(const CValue& value, std::string& out) {
  CRefBuffer buffer;
  if (value.GetAsBuffer(buffer, nullptr) >= kValueFirstError) return false;
  // The stored length bounds the copy, not a terminator, so zero bytes inside the text are kept.
  out.assign(buffer.GetText() ? buffer.GetText() : "", static_cast<size_t>(buffer.GetLength()));
  return true;
}

// The value's text as wide text: an 8-bit text read in the code page, any other kind
// through the value conversions with the flags.
int32_t WideTextOf(const CValue& value, uint32_t codePage, int32_t flags, CRefString& out) {
  const uint8_t kind = value.GetTypeCode();
  if (CValue::IsNarrowTextType(kind)) {
    std::string bytes;
    std::u16string wide;
    // When the bytes cannot be read or the code page cannot be converted, control falls through to
    // the general conversion below, which does not use the code page.
    if (NarrowBytes(value, bytes) && MultiByteToWide(codePage, bytes.data(), bytes.size(), wide)) {
      RequireRefOk(out.SetText(wide.c_str()));
      return kValueDone;
    }
  }
  return CValue::CopyAsString(value, flags, nullptr, out);
}

// Finds the value's kind on the wide side of the twin table and rewrites the value as the 8-bit
// twin. A kind that is not there leaves the loop unchanged, so numbers and texts already in 8 bits
// pass through.
void NarrowInCodePage(CValue& value, uint32_t codePage) {
  const uint8_t kind = value.GetTypeCode();
  if (kind == kTypeEmptyWide) {
    value.ResetToText(0);
    return;
  }
  for (const CTextKindTwin& twin : kTextKindTwins) {
    if (twin.nWide != kind) continue;
    CRefString text;
    if (value.GetAsString(text, nullptr) >= kValueFirstError) return;
    // Any wide kind without characters ends as the plain empty 8-bit text: an empty type 24
    // becomes type 19, not 128.
    if (text.GetLength() == 0) {
      value.ResetToText(0);
      return;
    }
    if (twin.nNarrow == kTypeNarrowText) {
      CRefBuffer bytes;
      // On failure the value keeps its wide text.
      if (bytes.SetFromWide(text.GetText(), text.GetLength(), 0, codePage) < kValueFirstError)
        RequireRefOk(value.SetBuffer(bytes));
      return;
    }
    // The characters are already held in the local text, so changing the type cannot lose them
    // before they are written back.
    value.SetType(twin.nNarrow);
    static_cast<void>(value.Data().SetFromWideCp(codePage, text.GetText(), static_cast<uint32_t>(text.GetLength())));
    return;
  }
}

}  // namespace

// Mirror of NarrowInCodePage: matches the 8-bit side of the twin table and writes the wide twin.
// Whatever the loop does not handle reaches the value conversions at the end.
void WidenTextValueIn(CValue& value, uint32_t codePage) {
  const uint8_t kind = value.GetTypeCode();
  // A NULL text has no bytes to read; the value conversions keep its NULL bit.
  for (const CTextKindTwin& twin : kTextKindTwins) {
    if (twin.nNarrow != kind || value.IsNull()) continue;
    std::string bytes;
    std::u16string wide;
    // Leaves the loop without returning, so the value still gets the general conversion.
    if (!NarrowBytes(value, bytes) || !MultiByteToWide(codePage, bytes.data(), bytes.size(), wide)) break;
    if (twin.nWide == kTypeWideText) {
      RequireRefOk(value.SetText(wide.c_str()));
    } else {
      value.SetType(twin.nWide);
      static_cast<void>(value.Data().SetFromWide(wide.data(), static_cast<uint32_t>(wide.size())));
    }
    return;
  }
  static_cast<void>(CValue::WidenTextKind(value));
}

uint32_t LocaleCodePage(IHostLocale* locale) {
  if (!locale) return kCodePage1252;
  const int32_t charset = locale->GetCharset();
  // Both default sets are settled before the table lookup, so it is not asked about them.
  if (charset == kCharsetDefault || charset == kCharsetDefaultOem) return kCodePage1252;
  const uint32_t codePage = CharsetToCodePage(static_cast<uint32_t>(charset));
  return codePage ? codePage : kCodePage1252;
}

bool GetCodePageFor(IHostExecution* host, IHostExecution* pageHost, bool forcing, uint32_t& codePage) {
  codePage = kCodePage1252;
  IHostLocaleService* service = LocaleServiceOf(host);
  CLocaleRef locale(service ? service->GetPageLocale(pageHost) : nullptr);
  // No service or no locale counts as character set 0, so without forcing the answer is false.
  const int32_t charset = locale.pLocale ? locale.pLocale->GetCharset() : kCharsetDefault;
  // The code page is already 1252 here, so the caller has a usable one even when told that none is
  // specific. With forcing set, set 0 goes on to the table and the answer is true.
  if (!forcing && (charset == kCharsetDefault || charset == kCharsetDefaultOem)) return false;
  const uint32_t specific = CharsetToCodePage(static_cast<uint32_t>(charset));
  // A set without a known code page keeps 1252, yet the answer is still true.
  if (specific) codePage = specific;
  return true;
}

bool CVisualElement::QueryCodePage(uint32_t& codePage) {
  // In host mode 4 the answer is true even when the code page is just the 1252 default.
  if (HasHostFlag4()) {
    CLocaleRef locale(GetLocale());
    codePage = LocaleCodePage(locale.pLocale);
    return true;
  }
  IPageSite* page = GetPage();
  return GetCodePageFor(GetHostObject(), PageHostOf(page), page && page->ForcesCodePage(), codePage);
}

// Whichever way the locale is found, the caller owns a reference and must release it; the callers
// here wrap it in CLocaleRef.
IHostLocale* CVisualElement::GetLocale() {
  if (!HasHostFlag4()) {
    IHostLocaleService* service = LocaleServiceOf(GetHostObject());
    return service ? service->MakeElementLocale(GetUniqueId()) : nullptr;
  }
  // The element's own locale, then its page's, then the pages enclosing that page.
  for (CVisualElement* visual = this; visual;) {
    if (IHostLocale* own = visual->GetOwnLocale()) {
      // GetOwnLocale answers without a reference, so one is added to match the locale made by the
      // service.
      own->AddRef();
      return own;
    }
    IPageSite* page = visual->GetPage();
    CElement* pageElement = page ? page->GetPageElement() : nullptr;
    // A page's own element has that same page, so the step outward goes through its owner. For a
    // control on an internal page within a window, the walk visits the control, the internal page,
    // then the window.
    if (pageElement == visual) {
      CElement* outer = pageElement->GetOwner();
      page = outer ? outer->GetPage() : nullptr;
      pageElement = page ? page->GetPageElement() : nullptr;
    }
    // Ends the walk when the page's element is missing, is not visual or is the element just
    // visited; the last case would otherwise repeat for ever.
    visual = pageElement && pageElement != visual ? pageElement->AsVisual() : nullptr;
  }
  return nullptr;
}

uint32_t CVisualElement::GetLocaleCodePage() {
  CLocaleRef locale(GetLocale());
  return LocaleCodePage(locale.pLocale);
}

void CVisualElement::SetLocale(IHostLocale* locale) {
  // The new locale is referenced before the old one is released, so setting the same object again
  // cannot destroy it in between.
  if (locale) locale->AddRef();
  if (IHostLocale* held = GetOwnLocale()) held->Release();
  // With no rare part yet and a null locale there is nothing to store, so the rare part is not
  // asked for.
  if (m_pVisualRare || locale) VisualRare().pLocale = locale;
}

uint32_t GetControlCodePage(CElement* control) {
  for (CElement* element = control; element;) {
    // The first element that has a page settles the answer, even if only the 1252 default comes
    // out; enclosing controls are not asked after that.
    if (IPageSite* page = element->GetPage()) {
      const int32_t word = page->GetCodePageWord();
      // Any word but -1 is the code page itself, taken without checking it against a locale.
      if (word != -1) return static_cast<uint32_t>(word);
      CElement* pageElement = page->GetPageElement();
      CVisualElement* visual = pageElement ? pageElement->AsVisual() : nullptr;
      return LocaleCodePage(visual ? visual->GetOwnLocale() : nullptr);
    }
    CVisualElement* visual = element->AsVisual();
    if (visual && visual->GetOwnLocale()) return LocaleCodePage(visual->GetOwnLocale());
    CElement* enclosing = element->FindEnclosing(0);
    // FindEnclosing may answer the element itself, which must end the loop.
    element = enclosing != element ? enclosing : nullptr;
  }
  return kCodePage1252;
}

int32_t GetCurrentLanguage(CElement& element) {
  CVisualElement* visual = element.AsVisual();
  if (!visual) return 0;
  CLocaleRef locale(visual->GetLocale());
  return locale.pLocale ? locale.pLocale->GetLanguage() : 0;
}

bool IsUnicodeText(CElement& element, CHostObjectHolder* holder) {
  if (HasHostFlag4()) return true;
  if (!holder) holder = element.GetContextHolder();
  // Text width 0 means a wide host, the opposite sense of the 8-bit flag. A narrow host does not
  // decide alone: the element's own option may still make its texts wide.
  if (holder && holder->GetTextWidth() == 0) return true;
  return element.GetUnicodeOption() != 0;
}

void ResetTextValue(CElement& element, CValue& value) {
  value.ResetToText(IsUnicodeText(element, nullptr) ? 1 : 0);
}

void ResetTextValueFromContext(CHostObjectHolder& holder, CValue& value) {
  value.ResetToText(holder.GetTextWidth() == 0 ? 1 : 0);
}

int32_t ValueToText(CElement& element, const CValue& value, uint32_t codePage, CRefString& out) {
  return WideTextOf(value, codePage, HostIsNarrow(element) ? kConversionFlag8Bit : 0, out);
}

void CopyValueAsText(const CValue& source, bool makeWide, CValue& target) {
  const uint8_t kind = source.GetTypeCode();
  // Tested before the plain copy below, so that an empty value without any type of text still
  // becomes a text.
  if (makeWide && (source.IsEmpty() || CValue::IsEmptyText(source))) {
    target.ResetToText(1);
    return;
  }
  // A number is copied as a number when makeWide is clear and converted to text when it is set; an
  // 8-bit text is converted in both cases.
  if (kind == kTypeWideText || (!makeWide && !CValue::IsTextType(kind))) {
    target.Assign(source);
    return;
  }
  CRefString text;
  // A value that cannot be converted is handed over in its original type, so the target is set on
  // every path.
  if (CValue::CopyAsString(source, 0, nullptr, text) >= kValueFirstError) {
    target.Assign(source);
    return;
  }
  RequireRefOk(target.SetText(text.GetText()));
}

void ConvertTextValueToAnsi(CElement& element, CValue& value) {
  if (IsUnicodeText(element, nullptr)) return;
  NarrowInCodePage(value, GetControlCodePage(&element));
}

void ConvertTextValueToAnsiCP(CElement& element, CValue& value) {
  if (IsUnicodeText(element, nullptr)) return;
  NarrowInCodePage(value, HostTextCodePage());
}

void ConvertTextValueToAnsiIn(CElement& element, CValue& value, uint32_t codePage) {
  // Looks at the host's text width alone: unlike the two conversions above, host mode 4 and the
  // element's Unicode option do not stop it.
  if (HostIsNarrow(element)) NarrowInCodePage(value, codePage);
}

void SetUtf8Text(CValue& value, std::string_view utf8) {
  RequireRefOk(value.SetText(platform::Utf8ToUtf16(utf8).c_str()));
}

void GetValueText(CElement& element, const CValue& value, COwnedString& out) {
  CRefString text;
  if (CValue::IsWideText(value.GetTypeCode())) {
    static_cast<void>(value.GetAsString(text, nullptr));
  } else {
    // The status is dropped, so a failed conversion is not reported to the caller.
    static_cast<void>(ValueToText(element, value, GetControlCodePage(&element), text));
  }
  // An empty text is passed on as null, not as a pointer to an empty string.
  out.Set(text.GetLength() > 0 ? text.GetText() : nullptr);
}

int32_t CopyValueCheckText(const CValue& value, uint32_t codePage, CValue& target) {
  // Copied first, so the target holds the value even when the check below fails.
  target.Assign(value);
  const uint8_t kind = value.GetTypeCode();
  if (!CValue::IsTextType(kind) || CValue::IsWideText(kind)) return 0;
  CRefString converted;
  // The conversion is done for its status: it tells whether the text can be read as wide text,
  // first in the code page, then by the general conversion.
  return WideTextOf(value, codePage, 0, converted);
}

}  // namespace qz
