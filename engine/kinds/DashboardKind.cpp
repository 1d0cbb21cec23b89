#include "engine/kinds/DashboardKind.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "engine/HostJsonContent.h"
#include "engine/PostedJson.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"

namespace qz {
namespace {

using Reader = CDashboardConfigReader;

Reader::Kind KindOf(int32_t hostKind) {
  switch (hostKind) {
    case kHostJsonObject: return Reader::Kind::Object;
    case kHostJsonArray: return Reader::Kind::Array;
    case kHostJsonText: return Reader::Kind::Text;
    case kHostJsonInteger: return Reader::Kind::Integer;
    case kHostJsonReal: return Reader::Kind::Real;
    case kHostJsonBoolean: return Reader::Kind::Boolean;
    default: return Reader::Kind::Null;
  }
}

// The elements of an array member.
class CElementCollector final : public IPostedJsonVisitor {
 public:
  int32_t VisitMember(std::u16string_view, CPostedJsonMember& value, CXError*) override {
    if (aElements.size() >= static_cast<size_t>(kWidgetMaxRowValues)) return kPostedJsonFailed;
    CValue read;
    const Reader::Kind kind = KindOf(value.GetKind());
    double number = 0;
    if (kind == Reader::Kind::Integer || kind == Reader::Kind::Real || kind == Reader::Kind::Boolean) {
      if (!value.ReadValue(read)) return kPostedJsonFailed;
      number = kind == Reader::Kind::Boolean ? read.GetAsBoolean(0) : read.GetDouble(0);
    }
    aElements.push_back(Reader::Element{kind, number});
    return kPostedJsonGoOn;
  }
  std::vector<Reader::Element> aElements;
};

// The members of one widget object.
class CWidgetVisitor final : public IPostedJsonVisitor {
 public:
  explicit CWidgetVisitor(Reader& reader) : m_reader(reader) {}
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) override {
    const Reader::Kind kind = KindOf(value.GetKind());
    if (kind == Reader::Kind::Array && Reader::IsArrayMember(name)) {
      CElementCollector collector;
      if (value.WalkElements(collector, error) != 1) return kPostedJsonFailed;
      return m_reader.ArrayMember(name, collector.aElements) == Reader::kGoOn ? kPostedJsonGoOn : kPostedJsonFailed;
    }
    if (Reader::IsArrayMember(name)) return kPostedJsonFailed;  // a single value for an array member
    int64_t integer = 0;
    double real = 0;
    std::u16string text;
    if (kind == Reader::Kind::Integer || kind == Reader::Kind::Real || kind == Reader::Kind::Boolean) {
      CValue read;
      if (!value.ReadValue(read)) return kPostedJsonFailed;
      if (kind == Reader::Kind::Integer) {
        if (read.GetInt64Widened(integer) != 0) return kPostedJsonFailed;
      } else if (kind == Reader::Kind::Boolean) {
        integer = read.GetAsBoolean(0) ? 1 : 0;
      } else {
        real = read.GetDouble(0);
      }
    }
    if (kind == Reader::Kind::Text || kind == Reader::Kind::Integer || kind == Reader::Kind::Real ||
        kind == Reader::Kind::Boolean) {
      (void)value.ReadText(text);
    }
    return m_reader.Member(name, kind, integer, real, text) == Reader::kGoOn ? kPostedJsonGoOn : kPostedJsonFailed;
  }

 private:
  Reader& m_reader;
};

// The elements of the outer array: one widget object each.
class CArrangementVisitor final : public IPostedJsonVisitor {
 public:
  explicit CArrangementVisitor(Reader& reader) : m_reader(reader) {}
  int32_t VisitMember(std::u16string_view, CPostedJsonMember& value, CXError* error) override {
    if (value.GetKind() != kHostJsonObject || m_reader.EnterObject() != Reader::kEnter) return kPostedJsonFailed;
    CWidgetVisitor widget(m_reader);
    return value.WalkMembers(widget, error) == 1 ? kPostedJsonGoOn : kPostedJsonFailed;
  }

 private:
  Reader& m_reader;
};

int32_t ReadLeadingInt(const char*& cursor) {
  const char* comma = std::strchr(cursor, ',');
  const std::string field(cursor, comma ? static_cast<size_t>(comma - cursor) : std::strlen(cursor));
  cursor = comma ? comma + 1 : cursor + field.size();
  errno = 0;
  const long long n = std::strtoll(field.c_str(), nullptr, 10);
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return -1;
  return static_cast<int32_t>(n);
}

}  // namespace

bool ReadArrangementDocument(const char* text, CDashboardWidgetArray& list, CXError* error) {
  list.RemoveAll();
  CXError own;
  CXError* target = error ? error : &own;
  Reader reader(list, target);
  if (reader.EnterArray() != Reader::kEnter) return false;
  CArrangementVisitor visitor(reader);
  if (ReadPostedJson(text, kHostJsonArray, visitor, target)) return true;
  // A document of another shape: the reader's own error unless one was given.
  if (target->IsCleared()) target->SetError(errors::kErrInvalidValue, u"JSON");
  list.RemoveAll();
  return false;
}

const char* CDashboardEventHelper::ParsePostedValue(const char* text, CXError* error) {
  if (!text || !*text) return text;
  const char* cursor = text;
  m_nWidget = ReadLeadingInt(cursor);
  m_bChanged = ReadLeadingInt(cursor) != 0 ? 1 : 0;
  m_pLayout.reset();
  if (*cursor) {
    auto layout = std::make_unique<CDashboardWidgetArray>();
    if (ReadArrangementDocument(cursor, *layout, error)) m_pLayout = std::move(layout);
  }
  return nullptr;
}

int32_t CDashboardEventHelper::ProcessEvent(int32_t event, CValue* data, CXError* error) {
  if (event < kDashboardEventShow || event > kDashboardEventRestore) {
    return CControlEventHelper::ProcessEvent(event, data, error);
  }
  std::unique_ptr<CDashboardWidgetArray> layout = std::move(m_pLayout);
  const int32_t widget = m_nWidget;
  m_nWidget = -1;
  m_dashboard.m_bChanged = m_bChanged ? 1 : 0;
  m_bLastChanged = m_bChanged;
  m_bChanged = 0;
  if ((event == kDashboardEventMoved || event == kDashboardEventResized) && !layout) return 1;
  return m_dashboard.ProcessUserEvent(event, widget, layout.get(), error);
}

// Row 111 of the kind catalogue.
int32_t CreateDashboard(CElement** out, CElement* parent) { return CreateKind<CDashboardKind>(out, parent); }

}  // namespace qz
