/*
 * Loads the object-services module and runs the thread that drives its window. Run asks the
 * services for a window, then takes messages from a locked queue and hands them to that window;
 * SendMessage waits for the answer, PostMessage does not. When the loop ends, the queue closes,
 * the window is let go and the end is signalled, in that order. The holder is reused by calling
 * PrepareNewThread before the next start.
 */
#include "engine/UiThread.h"

#include <chrono>

#include "engine/ThreadId.h"
#include "foundation/errors/ErrorTable.h"
#include "platform/TextCodec.h"

namespace qz {

// Lives on the stack of a waiting sender. It is outside the unnamed namespace because the header's
// CMessage names it as a type of qz.
struct CReply {
  bool bDone = false;
  intptr_t nAnswer = 0;
};

namespace {

constexpr char16_t kLoadingModuleName[] = u"QZPage";

using CheckVersionFn = int (*)();
using InitLibraryFn = int (*)(void*);
using TermLibraryFn = void (*)();

// 310107 with the file name, the system error and the context lines of a load.
void ReportModuleLoadError(CXError* error, const std::string& fileName, const std::string& directory,
                           uint32_t systemError, bool incompatible) {
  if (!error) return;
  const std::u16string file = platform::Utf8ToUtf16(fileName);
  const std::u16string wanted = platform::Utf8ToUtf16(kObjectServicesModuleName);
  error->SetError(gModuleErrorSource, errors::kErrModuleLoad, file);
  if (systemError) error->SetSystemError(systemError);
  if (incompatible) error->AddContextLine(u"Version incompatible");
  error->AddContextLine(u"DLL qui provoque le chargement : %s", kLoadingModuleName);
  error->AddContextLine(u"DLL a charger : %s", wanted.c_str());
  error->AddContextLine(u"DLL chargee : %s", file.c_str());
  if (!directory.empty()) {
    const std::u16string dir = platform::Utf8ToUtf16(directory);
    error->AddContextLine(u"Chemin des DLL : %s", dir.c_str());
  }
}

}  // namespace

// ---- qz240obj ------------------------------------------------------------------------------

std::string ObjectServicesDirectory() {
  std::string configured = platform::GetModuleDirectory();
  if (!configured.empty() && configured.front() == '/') return configured;
  // The address of a function in this module lets the platform find the file that contains it; a
  // relative setting ends up here too.
  return platform::ModuleDirectoryOf(reinterpret_cast<const void*>(&ObjectServicesDirectory));
}

int32_t LoadObjectServicesModule(CObjectServicesModule& module, CXError* error, const std::string& directory) {
  const std::string file = platform::MapModuleName(kObjectServicesModuleName);
  // Only a full path is ever loaded: without a directory, or with one that does not
  // leave room for the name, nothing is searched for and the load fails.
  std::string path;
  if (!directory.empty() && directory.front() == '/') {
    path = directory;
    if (path.back() != '/') path += '/';
    path += file;
  }
  // The room counts the terminator: a path of 259 bytes passes, one of 260 fails.
  if (path.empty() || path.size() + 1 > kObjectServicesPathRoom) {
    ReportModuleLoadError(error, path.empty() ? file : path, directory, platform::kErrorModNotFound, false);
    return 0;
  }
  platform::ModuleHandle handle = platform::LoadModule(path);
  if (!handle) {
    ReportModuleLoadError(error, path, directory, platform::LastModuleError(), false);
    return 0;
  }
  // Recorded before the checks, so that a version or initialisation failure still leaves a handle
  // for Unload to free.
  module.hModule = handle;
  if (auto checkVersion = platform::GetModuleFunction<CheckVersionFn>(handle, "CheckVersion")) {
    if (checkVersion() != kObjectServicesVersion) {
      ReportModuleLoadError(error, path, directory, 0, true);
      return 0;
    }
  }
  if (auto init = platform::GetModuleFunction<InitLibraryFn>(handle, "bExternalInitLibrary")) {
    if (init(handle) == 0) return 0;
  }
  module.pfnQueryProxy = platform::GetModuleFunction<CObjectServicesModule::QueryProxyFn>(handle, "pQueryProxy");
  module.pfnQueryProxyEx =
      platform::GetModuleFunction<CObjectServicesModule::QueryProxyExFn>(handle, "pQueryProxyEx");
  module.pfnDeclareProxy =
      platform::GetModuleFunction<CObjectServicesModule::DeclareProxyFn>(handle, "DeclareProxy");
  module.pfnCommandeComposante =
      platform::GetModuleFunction<CObjectServicesModule::CommandeComposanteFn>(handle, "CommandeComposante");
  return 1;
}

void CObjectServicesModule::Unload() {
  // The record is cleared first and the handle kept in a local, so a second call finds null and
  // does nothing.
  platform::ModuleHandle handle = hModule;
  *this = CObjectServicesModule{};
  if (!handle) return;
  if (auto term = platform::GetModuleFunction<TermLibraryFn>(handle, "ExternalTermLibrary")) term();
  platform::FreeModule(handle);
}

// ---- the thread holder ---------------------------------------------------------------------

CUiThread::~CUiThread() {
  // A std::thread destroyed while joinable ends the process, and a thread that joins itself can
  // never finish.
  if (m_thread.joinable()) {
    // Only the thread itself can drop the last reference while it runs: it is ending.
    if (m_thread.get_id() == std::this_thread::get_id()) {
      m_thread.detach();
    } else {
      m_thread.join();
    }
  }
  // Released after the join because Run still uses the services while it winds down.
  if (m_pServices) m_pServices->Release();
}

bool CUiThread::WindowExists() const {
  std::lock_guard<std::mutex> guard(m_windowLock);
  IUiWindow* window = m_hWindow.load();
  return window && window->IsWindow();
}

intptr_t CUiThread::SendMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  CReply reply;
  std::unique_lock<std::mutex> guard(m_queueLock);
  if (m_bQueueClosed) return 0;
  // The queue gets a pointer to a local, so this function must not return before bDone is set. The
  // window's thread must not call it: the wait would block the only thread that can answer.
  m_queue.push_back({message, wParam, lParam, &reply});
  // Senders and the window's thread wait on the same condition, so waking just one could wake the
  // wrong one.
  m_queueChanged.notify_all();
  m_queueChanged.wait(guard, [&] { return reply.bDone; });
  return reply.nAnswer;
}

bool CUiThread::PostMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  std::lock_guard<std::mutex> guard(m_queueLock);
  if (m_bQueueClosed) return false;
  m_queue.push_back({message, wParam, lParam, nullptr});
  m_queueChanged.notify_all();
  return true;
}

bool CUiThread::GetMessage(CMessage& out) {
  std::unique_lock<std::mutex> guard(m_queueLock);
  m_queueChanged.wait(guard, [&] { return !m_queue.empty(); });
  out = m_queue.front();
  m_queue.pop_front();
  return out.nMessage != kUiMessageQuit;
}

// No message is taken any more; senders still waiting get 0.
void CUiThread::EndQueue() {
  std::lock_guard<std::mutex> guard(m_queueLock);
  m_bQueueClosed = true;
  for (CMessage& message : m_queue) {
    if (message.pReply) message.pReply->bDone = true;
  }
  m_queue.clear();
  m_queueChanged.notify_all();
}

void CUiThread::PrepareNewThread() {
  std::lock_guard<std::mutex> guard(m_queueLock);
  m_queue.clear();
  m_bQueueClosed = false;
  // Left true, it would make WaitEnded return at once for the new thread.
  m_bEnded.store(false);
}

void CUiThread::MarkEnded() {
  std::lock_guard<std::mutex> guard(m_queueLock);
  m_bQueueClosed = true;
  m_bEnded.store(true);
  m_endedChanged.notify_all();
}

bool CUiThread::WaitEnded(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> guard(m_queueLock);
  // The predicate is tested before the first wait, so an end already signalled answers true even
  // with a timeout of 0.
  return m_endedChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_bEnded.load(); });
}

void CUiThread::Run(std::shared_ptr<CUiThread> self) {
  CUiThread& t = *self;
  t.m_nThreadId.store(static_cast<int32_t>(CurrentThreadId()));
  IUiWindow* window = nullptr;
  if (IObjectServices* services = t.m_pServices) {
    services->SetHostMainObject(t.m_pHostMainObject);
    if (t.m_nState.load() == kPrepared) {
      t.m_semaphore.Wait();
    }
    // Read again after the wait: a holder cancelled meanwhile gets no window but still goes
    // through the ending steps below.
    if (t.m_nState.load() == kRun) {
      CWindowRequest request{t.m_pHostMainObject, t.m_pProject, 0, t.m_nWindowFlag.load(), nullptr, 0, 0};
      if (services->CreateUiWindow(&request, &t.m_oError)) window = request.hWindow;
    }
  }
  t.m_hWindow.store(window);
  if (window) {
    CMessage message{};
    while (t.GetMessage(message)) {
      // Handled without the queue lock, so the handler can post messages to this same queue.
      const intptr_t answer = window->HandleMessage(message.nMessage, message.wParam, message.lParam);
      if (message.pReply) {
        std::lock_guard<std::mutex> guard(t.m_queueLock);
        message.pReply->nAnswer = answer;
        message.pReply->bDone = true;
        t.m_queueChanged.notify_all();
      }
      // Tested after the reply, so the sender of the message that closed the window still gets its
      // answer.
      if (!window->IsWindow()) break;
    }
  }
  t.EndQueue();
  {
    std::lock_guard<std::mutex> guard(t.m_windowLock);
    t.m_hWindow.store(nullptr);
    if (t.m_pServices) t.m_pServices->OnWindowThreadEnd(window);
  }
  t.m_nThreadId.store(0);
  {
    std::lock_guard<std::mutex> guard(t.m_queueLock);
    // Signalled last, so whoever WaitEnded frees finds the window gone and the thread identifier
    // back at 0.
    t.m_bEnded.store(true);
    t.m_endedChanged.notify_all();
  }
  // `self` goes here: when the manager has already let the holder go, the holder
  // ends with the thread.
}

}  // namespace qz
