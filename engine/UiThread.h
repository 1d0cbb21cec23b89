#pragma once
// The user-interface thread of the page-engine manager and the object-services module
// qz240obj that gives it its window.
//
// Some drawing services of qz240obj need a window and a message loop: the manager
// starts one thread on demand, which asks qz240obj for a window and then runs the
// window's message queue; the host reaches the window synchronously with message 1025.
// The queue is the module's own (a locked deque): messages are handed to the window's
// handler on the user-interface thread, and a sender waits until its message has
// been handled.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/core/ComUnknown.h"
#include "foundation/errors/XError.h"
#include "platform/Module.h"
#include "platform/Sync.h"

namespace qz {

class IHostMainObject;
class IHostProject;

// Messages of the window queue.
inline constexpr uint32_t kUiMessageClose = 0x0010;  // the window closes itself
inline constexpr uint32_t kUiMessageQuit = 0x0012;   // the loop ends
inline constexpr uint32_t kUiMessageHost = 0x0401;   // 1025: the host's work for the window

// The version qz240obj must answer to CheckVersion.
inline constexpr int32_t kObjectServicesVersion = 24;
// The Windows name of the module, and the room of its full file name (terminator included).
inline constexpr char kObjectServicesModuleName[] = "qz240obj.dll";
inline constexpr size_t kObjectServicesPathRoom = 260;

// A window of qz240obj as the thread drives it. The window stays valid until the
// thread tells qz240obj that it ends (object-services position 19).
class IUiWindow {
 public:
  virtual intptr_t HandleMessage(uint32_t message, intptr_t wParam, intptr_t lParam) = 0;
  // Whether the handle still names a window (false once it closed).
  virtual int32_t IsWindow() = 0;

 protected:
  ~IUiWindow() = default;
};

// The window request handed to the object-services interface (position 17).
struct CWindowRequest {
  IHostMainObject* pHostMainObject;
  IHostProject* pProject;  // the manager's current project
  int32_t nZero1;
  int32_t nWindowFlag;
  IUiWindow* hWindow;  // filled by qz240obj
  int32_t nZero2;
  int32_t nZero3;
};

#define QZ_OBJ_RESERVED_SLOT(n) \
  virtual void Reserved##n() {}

// qz240obj's object-services interface (its proxy 18).
class IObjectServices : public IComUnknown {  // 0 QueryInterface, 1 AddRef, 2 Release
 public:
  QZ_OBJ_RESERVED_SLOT(3)
  QZ_OBJ_RESERVED_SLOT(4)
  QZ_OBJ_RESERVED_SLOT(5)
  QZ_OBJ_RESERVED_SLOT(6)
  QZ_OBJ_RESERVED_SLOT(7)
  QZ_OBJ_RESERVED_SLOT(8)
  QZ_OBJ_RESERVED_SLOT(9)
  QZ_OBJ_RESERVED_SLOT(10)
  QZ_OBJ_RESERVED_SLOT(11)
  QZ_OBJ_RESERVED_SLOT(12)
  QZ_OBJ_RESERVED_SLOT(13)
  QZ_OBJ_RESERVED_SLOT(14)
  QZ_OBJ_RESERVED_SLOT(15)
  QZ_OBJ_RESERVED_SLOT(16)
  // 17: creates the window; non-zero on success (the record's window handle is set).
  [[nodiscard]] virtual int32_t CreateUiWindow(CWindowRequest* request, CXError* error) = 0;
  QZ_OBJ_RESERVED_SLOT(18)
  // 19: the window's thread ends (the window, null when none was made).
  virtual void OnWindowThreadEnd(IUiWindow* window) = 0;
  QZ_OBJ_RESERVED_SLOT(20)
  QZ_OBJ_RESERVED_SLOT(21)
  QZ_OBJ_RESERVED_SLOT(22)
  QZ_OBJ_RESERVED_SLOT(23)
  QZ_OBJ_RESERVED_SLOT(24)
  QZ_OBJ_RESERVED_SLOT(25)
  QZ_OBJ_RESERVED_SLOT(26)
  // 27: takes the host main object.
  virtual void SetHostMainObject(IHostMainObject* main) = 0;

 protected:
  ~IObjectServices() = default;
};

#undef QZ_OBJ_RESERVED_SLOT

// qz240obj once loaded: its handle and the entry points bound by name (null when not
// exported).
struct CObjectServicesModule {
  using QueryProxyFn = void* (*)(int);
  using QueryProxyExFn = void* (*)(int, void*);
  using DeclareProxyFn = void (*)(void**, uint16_t*, void**, uint16_t*);
  using CommandeComposanteFn = intptr_t (*)(int, void*);

  platform::ModuleHandle hModule = nullptr;
  QueryProxyFn pfnQueryProxy = nullptr;
  QueryProxyExFn pfnQueryProxyEx = nullptr;
  DeclareProxyFn pfnDeclareProxy = nullptr;
  CommandeComposanteFn pfnCommandeComposante = nullptr;

  // Calls ExternalTermLibrary when exported, unloads the module and clears the record.
  void Unload();
};

// Loads qz240obj from `directory` (never through a search), checks its version,
// initialises it and binds its entry points: 1 on success. On failure answers 0 with
// error 310107 and its context lines in the error object (when one is given); an
// incompatible version leaves the module loaded in the record (unloaded with it).
[[nodiscard]] int32_t LoadObjectServicesModule(CObjectServicesModule& module, CXError* error,
                                               const std::string& directory);

// The directory qz240obj is loaded from: the module-directory setting when it is set
// (absolute), else the directory of this module; empty when neither is known.
std::string ObjectServicesDirectory();

// The thread holder. It is shared by the manager and the thread: the manager lets it
// go at stop, the thread when it has really ended.
class CUiThread {
 public:
  enum State : int32_t { kNeverStarted = 0, kRun = 1, kPrepared = 2, kCancelled = 3 };

  std::atomic<int32_t> m_nWindowFlag{0};
  // 0 no thread, -1 while a thread is being started, else the thread's identifier.
  std::atomic<int32_t> m_nThreadId{0};
  std::thread m_thread;
  platform::Semaphore m_semaphore{0, 1};
  std::atomic<int32_t> m_nState{kNeverStarted};
  CXError m_oError;
  std::atomic<IUiWindow*> m_hWindow{nullptr};

  // What the thread works with, given by the starter.
  IObjectServices* m_pServices = nullptr;  // one reference, released when the holder goes
  IHostMainObject* m_pHostMainObject = nullptr;
  IHostProject* m_pProject = nullptr;

  ~CUiThread();

  bool WindowExists() const;
  // Sends a message to the window and waits until it has been handled; 0 when the
  // thread ended before handling it.
  intptr_t SendMessage(uint32_t message, intptr_t wParam, intptr_t lParam);
  // Queues a message without waiting; false when the thread has ended.
  [[nodiscard]] bool PostMessage(uint32_t message, intptr_t wParam, intptr_t lParam);
  // Waits until the thread has ended, at most the time given; true when it has.
  bool WaitEnded(uint32_t timeoutMs);
  bool HasEnded() const { return m_bEnded.load(); }
  // Before a new thread starts on this holder: the queue opens again.
  void PrepareNewThread();
  // The thread could not be started: counts as ended.
  void MarkEnded();

  // The thread procedure.
  static void Run(std::shared_ptr<CUiThread> self);

 private:
  struct CMessage {
    uint32_t nMessage;
    intptr_t wParam;
    intptr_t lParam;
    struct CReply* pReply;  // null for a posted message
  };
  // Blocks until a message comes: false for the end of the queue.
  bool GetMessage(CMessage& out);
  void EndQueue();

  // Held while the handle is tested and while the thread lets its window go, so that
  // no test reaches a window that qz240obj is destroying.
  mutable std::mutex m_windowLock;
  std::mutex m_queueLock;
  std::condition_variable m_queueChanged;
  std::deque<CMessage> m_queue;
  bool m_bQueueClosed = false;
  std::atomic<bool> m_bEnded{false};
  std::condition_variable m_endedChanged;
};

}  // namespace qz
