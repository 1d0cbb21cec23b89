// Stand-in of the host's locale service: the locale object the host gives a page or an
// element. Tests choose that locale (a stand-in locale of HostLocale.cpp, whose
// character set and language they set); the service answers it with a reference, or
// null while none is chosen. Calls are recorded as "Services.<operation>".
#include <mutex>

#include "controls/framework/element/HostLocale.h"
#include "controls/framework/element/HostServices.h"
#include "platform/Export.h"
#include "standins/host/HostRecord.h"

namespace qz::standin {

struct LocaleChoice {
  std::mutex lock;
  IHostLocale* pLocale = nullptr;  // one reference held
};

LocaleChoice& ChosenLocale() {
  static auto* choice = new LocaleChoice();
  return *choice;
}

// The calling thread's own choice, which overrides the process-wide one (one reference
// held): a host that serves pages of several locales at once gives each request thread
// its own.
thread_local IHostLocale* tThreadLocale = nullptr;

namespace {

IHostLocale* TakeChosenLocale() {
  if (tThreadLocale) {
    tThreadLocale->AddRef();
    return tThreadLocale;
  }
  LocaleChoice& choice = ChosenLocale();
  std::lock_guard<std::mutex> guard(choice.lock);
  if (choice.pLocale) choice.pLocale->AddRef();
  return choice.pLocale;
}

class StubLocaleService final : public IHostLocaleService {
 public:
  IHostLocale* GetPageLocale(IHostExecution* pageHost) override {
    RecordHostCall("Services.GetPageLocale", {reinterpret_cast<intptr_t>(pageHost)});
    return TakeChosenLocale();
  }
  IHostLocale* MakeElementLocale(uint64_t elementId) override {
    RecordHostCall("Services.MakeElementLocale", {static_cast<intptr_t>(elementId)});
    return TakeChosenLocale();
  }
};

}  // namespace

void* StandinLocaleService() {
  static auto* service = new StubLocaleService();
  return static_cast<IHostLocaleService*>(service);
}

}  // namespace qz::standin

// The locale object the service answers from now on (a reference is taken); null: none.
QZ_EXPORT void HostServices_SetLocale(void* locale) {
  auto* chosen = static_cast<qz::IHostLocale*>(locale);
  if (chosen) chosen->AddRef();
  qz::standin::LocaleChoice& choice = qz::standin::ChosenLocale();
  qz::IHostLocale* previous = nullptr;
  {
    std::lock_guard<std::mutex> guard(choice.lock);
    previous = choice.pLocale;
    choice.pLocale = chosen;
  }
  if (previous) previous->Release();
}

// The locale object the service answers on the calling thread from now on, before the
// process-wide one (a reference is taken); null: the process-wide one again.
QZ_EXPORT void HostServices_SetThreadLocale(void* locale) {
  auto* chosen = static_cast<qz::IHostLocale*>(locale);
  if (chosen) chosen->AddRef();
  qz::IHostLocale* previous = qz::standin::tThreadLocale;
  qz::standin::tThreadLocale = chosen;
  if (previous) previous->Release();
}

void qz::standin::ClearStandinLocale() { HostServices_SetLocale(nullptr); }
