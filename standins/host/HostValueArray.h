#pragma once
// The stand-in runtime's array of values (IHostExecution::CreateValueArray): it holds a
// reference to every object stored; an array of scheduled tasks (element type 111)
// describes itself by its tasks' names.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/framework/element/HostExecution.h"
#include "foundation/values/ValueHooks.h"
#include "functions/DeclaredTypes.h"
#include "standins/host/StandinText.h"

namespace qz::standin {

inline constexpr int32_t kStubTaskElementType = 111;

class StubValueArray final : public IHostValueArray {
 public:
  void AddRef() override { ++m_refs; }
  void Release() override {
    if (--m_refs == 0) delete this;
  }
  int32_t Initialise(int32_t count, int32_t elementType) override {
    if (count < 0 || !m_items.empty()) return 0;
    m_items.assign(static_cast<size_t>(count), nullptr);
    m_elementType = elementType;
    return 1;
  }
  int32_t Store(int32_t index, IValueObject* value, CXError*) override {
    if (index < 0 || static_cast<size_t>(index) >= m_items.size() || !value) return 0;
    value->AddRef();
    if (m_items[static_cast<size_t>(index)]) m_items[static_cast<size_t>(index)]->Release();
    m_items[static_cast<size_t>(index)] = value;
    return 1;
  }
  size_t Count() const { return m_items.size(); }
  // "name1,name2" for tasks ("-" for an empty slot); the element type otherwise.
  std::string Describe() const {
    if (m_elementType != kStubTaskElementType) return "type " + std::to_string(m_elementType);
    std::string out;
    for (IValueObject* item : m_items) {
      if (!out.empty()) out += ',';
      out += item ? Utf8(static_cast<CScheduledTaskValue*>(item)->Record().sName.GetText()) : "-";
    }
    return out;
  }

 private:
  ~StubValueArray() {
    for (IValueObject* item : m_items)
      if (item) item->Release();
  }
  std::atomic<int32_t> m_refs{1};
  int32_t m_elementType = 0;
  std::vector<IValueObject*> m_items;
};

}  // namespace qz::standin
