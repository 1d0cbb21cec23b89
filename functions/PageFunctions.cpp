// The page and navigation functions: each unpacks its arguments and runs the navigation
// operation of the call's component (engine/page/PageNavigation.h).
#include "functions/PageFunctions.h"

#include <cstring>

#include "engine/host/PageComponent.h"
#include "engine/page/PageNavigation.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "functions/CallContext.h"
#include "functions/LanguageCall.h"
#include "functions/NavigationCallReader.h"

namespace qz {
namespace {

// These codes tell HandBack what the address passed to it points at, so each must stay paired with
// its variable's type: an int32_t, a CValue, a narrow text pointer, a wide text pointer or a
// CRefBuffer.
constexpr uint32_t kNavResultInteger = 0x08;
constexpr uint32_t kNavResultValue = 0x1F;
constexpr uint32_t kNavResultNarrowText = 0x13;
constexpr uint32_t kNavResultText = 0x7E;
constexpr uint32_t kNavResultBuffer = 0x1C;
// Function 347 runs its page with the titled nesting pair; 189 with the modal one.
constexpr uint32_t kTitledRunRow = 346;

// Null when the call has no component or has one of another class; Navigate relies on that to
// choose the neutral result.
CPageComponent* PageComponentOf(const CLanguageCall& call) { return dynamic_cast<CPageComponent*>(call.Component()); }

// A null text argument becomes the empty text, so operations fed through here never receive a null
// pointer. Callers that need to tell null from empty read the slot themselves.
const char16_t* TextAt(void* const* arguments, int index) {
  const char16_t* text = *static_cast<const char16_t* const*>(arguments[index]);
  return text ? text : u"";
}

int32_t IntAt(void* const* arguments, int index) {
  int32_t value = 0;
  // The slot is copied as bytes, which needs no alignment from the argument storage.
  std::memcpy(&value, arguments[index], sizeof value);
  return value;
}

// Runs the operation on a navigation of the call's component; a component without a
// page side hands back the neutral result.
template <typename Operation>
int32_t Navigate(const CLanguageCall& call, uint32_t resultWord, Operation operation) {
  // When this gives null the operation is not run at all, so the neutral result is the only one
  // handed back. On the normal path Navigate hands back nothing itself: an operation with a result
  // must do so inside its lambda.
  CPageComponent* component = PageComponentOf(call);
  if (component == nullptr) {
    call.HandBackNeutral(resultWord);
    return 0;
  }
  // The reader is declared before the navigation built on it, so it is destroyed after it. Both
  // live only for this call, and the operation runs before Navigate returns, which is why the
  // lambdas may capture locals and arguments by reference.
  CNavigationCallReader reader(call);
  CPageNavigation navigation(*component, reader);
  operation(navigation);
  return 0;
}

}  // namespace

int32_t DisplayPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) { n.DisplayPage(TextAt(arguments, 0)); });
}

int32_t OpenPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) { n.OpenPage(TextAt(arguments, 0)); });
}

int32_t ClosePageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  // The null value means that the page closes without a return value.
  return Navigate(call, resultWord, [&](CPageNavigation& n) { n.ClosePageByName(TextAt(arguments, 0), nullptr); });
}

int32_t ClosePageWithValueFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) {
    CValue value;
    // Position 2 counts from 1 and is the argument after the page name. If it cannot be read, null
    // is passed and the close proceeds as in ClosePageFunction. The value is declared outside the
    // condition so that its address stays valid during the close.
    n.ClosePageByName(TextAt(arguments, 0), call.GetArgument(2, value) ? &value : nullptr);
  });
}

int32_t CloseCurrentPageWithValue(const CLanguageCall& call, void* const*, uint32_t resultWord) {
  // No value is passed here or in the next function; the navigation has the call reader, through
  // which it can fetch arguments itself. The empty name stands for the current page.
  return Navigate(call, resultWord, [&](CPageNavigation& n) { n.ClosePageWithValue(u""); });
}

int32_t ClosePageWithValues(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) { n.ClosePageWithValue(TextAt(arguments, 0)); });
}

int32_t UsePageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) { n.UsePage(TextAt(arguments, 0)); });
}

namespace {

// Function 103: the page's address as 8-bit text (as the request answers: UTF-8 or code
// page 1252).
int32_t PageAddress(const CLanguageCall& call, uint32_t resultWord, const char16_t* name, int32_t form) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) {
    CRefBuffer address;
    n.GetPageAddress(name, form, address);
    // An empty address is handed back as a null pointer rather than as an empty text. The pointer
    // leads into the local buffer, so the hand-back has to happen before the lambda ends.
    const char* text = address.IsEmpty() ? nullptr : address.GetText();
    call.HandBack(&text, kNavResultNarrowText);
  });
}

int32_t HandBackWide(const CLanguageCall& call, const CRefString& text) {
  // Same rule as for narrow text: empty becomes null. The pointer belongs to `text`, which the
  // caller must keep alive until this returns.
  const char16_t* data = text.IsEmpty() ? nullptr : text.GetText();
  call.HandBack(&data, kNavResultText);
  return 0;
}

}  // namespace

int32_t CurrentPageAddress(const CLanguageCall& call, void* const*, uint32_t resultWord) {
  // The empty name asks for the current page, and form 0 is what the variants without a form
  // argument use.
  return PageAddress(call, resultWord, u"", 0);
}

int32_t NamedPageAddress(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return PageAddress(call, resultWord, TextAt(arguments, 0), 0);
}

int32_t NamedPageAddressInForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return PageAddress(call, resultWord, TextAt(arguments, 0), IntAt(arguments, 1));
}

int32_t WebFolderAddress(const CLanguageCall& call, void* const*, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) {
    CRefString url;
    n.GetWebFolderAddress(url);
    HandBackWide(call, url);
  });
}

int32_t WebFolderDirectory(const CLanguageCall& call, void* const*, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) {
    CRefString path;
    // True is the default for the flag that the one-argument variant takes from the call, where
    // any nonzero integer counts as true.
    n.GetWebFolderDirectory(true, path);
    HandBackWide(call, path);
  });
}

int32_t WebFolderDirectoryAsAsked(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) {
    CRefString path;
    n.GetWebFolderDirectory(IntAt(arguments, 0) != 0, path);
    HandBackWide(call, path);
  });
}

int32_t ShowCurrentPageFunction(const CLanguageCall& call, void* const*, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) { n.ShowPage(u""); });
}

int32_t ShowPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) { n.ShowPage(TextAt(arguments, 0)); });
}

namespace {

int32_t ImageMapClick(const CLanguageCall& call, uint32_t resultWord, bool wantX) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) {
    // The coordinate is copied to a local because HandBack takes an address; `wantX` picks the
    // horizontal value, otherwise the vertical one.
    const int32_t coordinate = n.GetImageMapClick(wantX);
    call.HandBack(&coordinate, kNavResultInteger);
  });
}

}  // namespace

int32_t ImageMapClickX(const CLanguageCall& call, void* const*, uint32_t resultWord) {
  return ImageMapClick(call, resultWord, true);
}

int32_t ImageMapClickY(const CLanguageCall& call, void* const*, uint32_t resultWord) {
  return ImageMapClick(call, resultWord, false);
}

int32_t RedirectToUrl1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  // The absent second text is passed as null, whereas the longer variants pass a null argument on
  // as an empty text, so the operation can tell "not given" from "given but empty".
  return Navigate(call, resultWord, [&](CPageNavigation& n) { n.RedirectToUrl(TextAt(arguments, 0), nullptr, false); });
}

int32_t RedirectToUrl2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Navigate(call, resultWord,
                  [&](CPageNavigation& n) { n.RedirectToUrl(TextAt(arguments, 0), TextAt(arguments, 1), false); });
}

int32_t RedirectToUrl3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) {
    n.RedirectToUrl(TextAt(arguments, 0), TextAt(arguments, 1), IntAt(arguments, 2) != 0);
  });
}

namespace {

int32_t ServerAddress(const CLanguageCall& call, uint32_t resultWord, const char16_t* option) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) {
    CRefBuffer address;
    n.GetServerAddress(option, address);
    // As with page addresses, an empty answer becomes a null pointer, and the buffer must outlive
    // the hand-back.
    const char* text = address.IsEmpty() ? nullptr : address.GetText();
    call.HandBack(&text, kNavResultNarrowText);
  });
}

int32_t Fetch(const CLanguageCall& call, uint32_t resultWord, const char16_t* url, const char16_t* parameters,
              bool asBody) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) {
    CRefBuffer answer;
    n.FetchUrl(url, parameters, asBody, answer);
    // The buffer is handed over as the module's counted buffer (the host copies it).
    call.HandBack(&answer, kNavResultBuffer);
  });
}

}  // namespace

int32_t ServerAddressFunction(const CLanguageCall& call, void* const*, uint32_t resultWord) {
  return ServerAddress(call, resultWord, nullptr);
}

int32_t ServerAddressWithPath(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  // Read directly instead of through TextAt, so a null argument stays null and asks for the same
  // thing as the variant without arguments.
  return ServerAddress(call, resultWord, *static_cast<const char16_t* const*>(arguments[0]));
}

int32_t RefreshPageFunction(const CLanguageCall& call, void* const*, uint32_t resultWord) {
  // The variant without arguments behaves as if a nonzero flag had been given to the next one.
  return Navigate(call, resultWord, [&](CPageNavigation& n) { n.RefreshPage(true); });
}

int32_t RefreshPageAsAsked(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) { n.RefreshPage(IntAt(arguments, 0) != 0); });
}

int32_t FetchUrl1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  // Null parameters mean that none were given; the two longer variants always pass a text,
  // possibly empty. The body flag stays false until the third argument sets it.
  return Fetch(call, resultWord, TextAt(arguments, 0), nullptr, false);
}

int32_t FetchUrl2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Fetch(call, resultWord, TextAt(arguments, 0), TextAt(arguments, 1), false);
}

int32_t FetchUrl3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Fetch(call, resultWord, TextAt(arguments, 0), TextAt(arguments, 1), IntAt(arguments, 2) != 0);
}

int32_t RunPageForIntegerFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) {
    // The page runs inside this call, so the integer is handed back only after RunPageForInteger
    // has returned.
    const int32_t result = n.RunPageForInteger(TextAt(arguments, 0));
    call.HandBack(&result, kNavResultInteger);
  });
}

int32_t RunPageModalFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) {
    // Two functions share this stub, and the row of the one called picks the nesting pair. Rows
    // count from 0, so function 347 is row 346. Without a context the modal pair is used.
    const bool titled = call.Context() && call.Context()->nFunctionPosition == kTitledRunRow;
    CValue value;
    n.RunPageModal(TextAt(arguments, 0), titled ? kNestingPairTitled : kNestingPairModal, value);
    // The value is handed back whatever the run did: if RunPageModal leaves it untouched, the
    // caller receives it as it was constructed.
    call.HandBack(&value, kNavResultValue);
  });
}

int32_t CloseModalPageFunction(const CLanguageCall& call, void* const*, uint32_t resultWord) {
  return Navigate(call, resultWord, [&](CPageNavigation& n) { n.CloseModalPage(); });
}

}  // namespace qz
