#pragma once
// Pages built from saved page states and compiled descriptions: the page loader that
// LoadPage hands its one page-state step to, the reader of the description's entries,
// the manager's page-from-state and the opening sequence that loads, opens and
// settles a page.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/host/PageOpening.h"

namespace qz {

class CByteBuffer;
class CPage;
class CPageComponent;
class CXError;
class IHostLanguageContext;

// The old-flags conversion of page blocks of formats 7012 to 7111: the option word
// that an older flags word w stands for.
uint32_t ConvertOldPageFlags(int32_t w);

// The context the page being loaded gives its elements (null outside a load).
void* CurrentPageLoadContext();

// Builds the page control from a loaded description: a new page (constructor flag:
// load option bit 2) with the target, the physical path, the load word and database
// context, the description's bytes (children included, with the context's loader
// object, released afterwards), the host's page value and the load mode, the request's
// description (unless load option bit 1) and the description's entries.
class CPageStateLoader final : public IPageStateLoader {
 public:
  IEnginePage* BuildLoadedPage(CPageTarget& target, const CLoadedDescription& loaded, IHostLanguageContext* context,
                               uint32_t options) override;
};

// The entries of a page description (a version header, a count, then per entry a block
// with a zero-terminated 8-bit name, five words when the version is not 0 (missing
// values 0) and five further words), each handed to the visitor. An empty buffer has
// none; damaged bytes raise 310011.
using DescriptionEntryVisitor =
    std::function<void(const char* name, const int32_t (&first)[5], const int32_t (&second)[5])>;
void ReadDescriptionEntries(const uint8_t* data, size_t size, const DescriptionEntryVisitor& visit);

// A new page (no owner, no flag, no target) loaded from the saved state: the page with
// one reference, or null with the error copied into `error` (the page is released).
CPage* CreatePageFromState(const uint8_t* data, size_t size, bool skipChildren, CXError* error);

// The comma-separated names of a page's frame list (its child pages), without empty
// entries.
std::vector<std::u16string> SplitFrameList(const std::u16string& list);

// How the opening sequence loads its page.
struct COpenPageRequest {
  IHostLanguageContext* pContext = nullptr;
  uint32_t nLoadOptions = 0;
  CLoadModeChooser chooser = CLoadModeChooser::Standard();
  CPage* pCallingPage = nullptr;
  // The parameters the page's opening code receives (texts, in order), or null for
  // none; a page opened by a language call gets the call's further arguments.
  const std::vector<std::u16string>* pParameters = nullptr;
  // The component that opens the page (null: none): marked as opening a page for the
  // sequence, and refusing page refreshes while the page's opening code runs.
  CPageComponent* pComponent = nullptr;
};

// The opening sequence: loads the target's page, settles its database context, opens
// it (initialisation, posted parameters of AJAX requests, load events), opens the
// frame sub-pages named in its frame list and makes it the current page while it
// stays open. Answers the page with one reference (the caller's); throws CXError (or
// std::bad_alloc), and then every page the sequence loaded is closed and leaves the
// manager, also one that failed before it was open.
CPage* OpenPageSequence(CPageTarget& target, const COpenPageRequest& request);

// The manager's opening of a target outside the opening sequence: the page loads
// detached, without asking the request for its description (a probe's load also
// carries the flag 0x8000), with the standard load-mode chooser. With a language
// context, a server-page target that the request takes with the host's "VM" execution
// object loads in that object instead (released before the answer). Unless probing,
// the loaded page then opens and runs its opening code (initialisation and load
// events) with the caller's value; it is neither listed with the manager nor made
// current. Answers the page with one reference (the caller's), or null with the
// error copied into `error`; a page that failed while it opened is closed.
CPage* OpenTargetPage(CPageTarget& target, IHostLanguageContext* context, int32_t callerValue, bool probe,
                      CXError* error);

// Takes back an opening whose result cannot be handed over: the page is closed when
// it is open, and in any case leaves the manager's list and stops being current.
// The caller keeps its own reference.
void AbandonOpenedPage(CPage& page) noexcept;

}  // namespace qz
