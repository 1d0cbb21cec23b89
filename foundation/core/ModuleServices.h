#pragma once
// The module's services: every service, hook and module-wide setting that the code of
// qz240page reaches without a path to its owner. One object per module, owned by the
// module frame: the frame fills it when the module starts (the page-engine manager is
// built) and empties it when the module ends. Code that has a path to a service's
// owner (a constructor argument, the object that uses it, the page, the manager) is
// handed the service explicitly instead; only code without one (deep foundation code)
// reads it here.
//
// Each layer keeps its fields in a section of its own, so that layers grow their
// sections without touching each other's lines. The services of the layers above the
// foundation are only declared here (no upward include). Fields are atomic: request
// threads read them while the frame or a test changes them.
//
// Tests change a field through a CScopedService, which puts the saved value back when
// it ends; nothing else writes the fields but the module frame.
#include <atomic>
#include <utility>

namespace qz {

class CModuleServices {
 public:
  // ---- foundation ---------------------------------------------------------------------
  struct CFoundation {
  };
  CFoundation foundation;
  // ---- end of foundation --------------------------------------------------------------

  // ---- controls/masks -----------------------------------------------------------------
  struct CMasks {
  };
  CMasks masks;
  // ---- end of controls/masks ----------------------------------------------------------

  // ---- controls/framework -------------------------------------------------------------
  struct CFramework {
  };
  CFramework framework;
  // ---- end of controls/framework ------------------------------------------------------

  // ---- engine -------------------------------------------------------------------------
  struct CEngine {
  };
  CEngine engine;
  // ---- end of engine ------------------------------------------------------------------

  // ---- extlang ------------------------------------------------------------------------
  // qz240le stands on platform and interfaces only and cannot include this header: its
  // module frame owns the services of its own (extlang/LeServices.h).
  // ---- end of extlang -----------------------------------------------------------------
};

namespace services_detail {
// Constant-initialised: usable before the frame has filled it (and during static
// initialisation), every field then holding its default.
extern constinit CModuleServices gModuleServices;
}  // namespace services_detail

// The module's one services object.
inline CModuleServices& ModuleServices() { return services_detail::gModuleServices; }

// Changes one field of the services for a scope and puts the saved value back when
// the scope ends (tests, and a caller that lends a service for the length of a call).
template <typename T>
class CScopedService {
 public:
  CScopedService(std::atomic<T>& field, T value) : m_field(field), m_saved(field.exchange(std::move(value))) {}
  ~CScopedService() { m_field.store(std::move(m_saved)); }
  CScopedService(const CScopedService&) = delete;
  CScopedService& operator=(const CScopedService&) = delete;

  // The value the field held when the scope began.
  const T& Saved() const { return m_saved; }

 private:
  std::atomic<T>& m_field;
  T m_saved;
};

}  // namespace qz
