/*
 * Reaches the host's execution object through a context holder to make child contexts, pass on
 * notifications, and read or write settings. Each call fetches the object anew and treats an empty
 * holder as an ordinary case, answering false or 0 or doing nothing. The setting calls go one step
 * further and ask that object for its store service.
 */
#include "controls/framework/element/CodeContext.h"

#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostServices.h"
#include "foundation/core/Holders.h"

namespace qz {
namespace {

// The arguments a composite's context is made with.
constexpr int32_t kChildContextFirst = 0;
constexpr int32_t kChildContextSecond = 4;

IHostSettingStore* SettingStore(const CHostObjectHolder& holder) {
  IHostExecution* host = holder.GetObject();
  return host ? static_cast<IHostSettingStore*>(host->GetHostService(kHostServiceSettings)) : nullptr;
}

}  // namespace

bool AttachChildContext(CHostObjectHolder& target, const CHostObjectHolder& enclosing, uint64_t parentId,
                        void* hostObject, CElement* owner) {
  IHostExecution* parent = enclosing.GetObject();
  if (!parent) return false;
  // The creation's reference, let go also when the attach throws.
  const CIfacePtr<IHostExecution> child(
      parent->CreateChildContext(kChildContextFirst, kChildContextSecond, parentId, hostObject));
  if (!child) return false;
  // Attached while the creation's reference is still held, so the child stays alive until the
  // target has its own.
  target.Attach(child.Get(), owner);
  return true;
}

uint64_t GetContextId(const CHostObjectHolder& holder) {
  IHostExecution* host = holder.GetObject();
  return host ? host->GetContextId() : 0;
}

void NotifyContextReset(const CHostObjectHolder& holder) {
  if (IHostExecution* host = holder.GetObject()) host->NotifyReset();
}

void NotifyContextInitialised(const CHostObjectHolder& holder) {
  if (IHostExecution* host = holder.GetObject()) host->NotifyInitialised();
}

bool ReadSetting(const CHostObjectHolder& holder, const char16_t* key, std::u16string& text, std::string& narrow) {
  // Emptied before the first test, so no false return leaves an earlier setting's text behind.
  text.clear();
  narrow.clear();
  IHostSettingStore* store = SettingStore(holder);
  if (!store || !key) return false;
  const char16_t* wide = nullptr;
  const char* bytes = nullptr;
  if (!store->Read(key, &wide, &bytes)) return false;
  // The store may give either form alone; the one it leaves null stays empty.
  if (wide) text = wide;
  if (bytes) narrow = bytes;
  return true;
}

bool WriteSetting(const CHostObjectHolder& holder, const char16_t* key, const char16_t* text, int32_t lifetime) {
  IHostSettingStore* store = SettingStore(holder);
  if (!store || !key) return false;
  // A null text is written as an empty one, while a null key is refused above.
  return store->Write(key, text ? text : u"", lifetime, 0, 0, 0, 0) != 0;
}

}  // namespace qz
