/*
 * Keeps the lenient mode as one flag per thread; nested scopes each restore the value they found
 * when they began.
 */
#include "controls/framework/indexed/LenientAccess.h"

namespace qz {

namespace {
thread_local bool tlsLenientAccess = false;
}  // namespace

bool IsLenientElementAccess() { return tlsLenientAccess; }

CLenientElementAccessScope::CLenientElementAccessScope(bool on) : m_bPrevious(tlsLenientAccess) {
  tlsLenientAccess = on;
}

CLenientElementAccessScope::~CLenientElementAccessScope() { tlsLenientAccess = m_bPrevious; }

}  // namespace qz
