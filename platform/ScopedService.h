#pragma once
// Changes one atomic field of a module's services (foundation/core/ModuleServices.h,
// extlang/LeServices.h) for a scope and puts the saved value back when the scope ends:
// tests, and a caller that lends a service for the length of a call. Scopes nest.
#include <atomic>
#include <utility>

namespace qz::platform {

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

}  // namespace qz::platform
