#include "foundation/serial/TokenRequest.h"

#include <atomic>

namespace qz {
namespace {

std::atomic<IRequestHolder*> gRequestHolder{nullptr};

}  // namespace

void SetRequestHolder(IRequestHolder* holder) { gRequestHolder.store(holder); }

IRequestHolder* GetRequestHolder() { return gRequestHolder.load(); }

}  // namespace qz
