/*
 * Parses JSON text through the host's content service and lets module visitors walk the result.
 * ParsePostedJsonWithHost wraps the parsed content in a root that owns it; the root's HandContent,
 * or a member's own walk, sends each host visit through the adapter, which wraps the value as a
 * CPostedJsonMember. The visitor then reads that member as a value or text, or walks further down.
 * Exceptions stay out of the host's walk: the adapter keeps them, and they are thrown again once
 * the walk has returned.
 */
#include "engine/host/PostedJson.h"

#include <cstring>
#include <exception>
#include <limits>
#include <string>

#include "engine/host/HostInterfaces.h"
#include "engine/host/HostJsonContent.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

// Hands the host's member visits to a module visitor, keeping what it throws until
// the host's walk has returned.
class CPostedJsonVisitAdapter final : public IHostJsonMemberVisitor {
 public:
  CPostedJsonVisitAdapter(IPostedJsonVisitor& visitor, CXError* error) : m_visitor(visitor), m_pError(error) {}
  int32_t VisitMember(const char16_t* name, int32_t length, IHostJsonContent* value) override {
    if (!value) return kPostedJsonFailed;
    try {
      // The member lives only for this call and refers to the host's value, so a visitor must copy
      // out what it wants to keep.
      CPostedJsonMember member(*value);
      // A null name or a length of 0 or less becomes an empty view, which also keeps a negative
      // length from turning into a huge size_t.
      const std::u16string_view text = name && length > 0 ? std::u16string_view(name, static_cast<size_t>(length))
                                                          : std::u16string_view();
      return m_visitor.VisitMember(text, member, m_pError);
    } catch (...) {
      m_thrown = std::current_exception();
      return kPostedJsonFailed;
    }
  }
  void RethrowKept() {
    if (m_thrown) std::rethrow_exception(m_thrown);
  }

 private:
  IPostedJsonVisitor& m_visitor;
  CXError* m_pError;
  std::exception_ptr m_thrown;
};

int32_t WalkWithAdapter(IHostJsonContent& content, IPostedJsonVisitor& visitor, CXError* error, bool elements = false) {
  CPostedJsonVisitAdapter adapter(visitor, error);
  const int32_t answer = elements ? content.WalkElements(&adapter) : content.WalkMembers(&adapter);
  // Must follow the walk: when a visitor threw, the host's answer is dropped and the caller gets
  // the exception instead.
  adapter.RethrowKept();
  return answer;
}

class CPostedJsonRoot final : public IPostedJsonValue {
 public:
  explicit CPostedJsonRoot(IHostJsonContent* content) : m_pContent(content) {}
  // The root holds one content reference; a copy would release it twice.
  CPostedJsonRoot(const CPostedJsonRoot&) = delete;
  CPostedJsonRoot& operator=(const CPostedJsonRoot&) = delete;
  int32_t GetKind() override { return m_pContent->GetKind(); }
  int32_t HandContent(IPostedJsonTarget& target, CXError* error) override {
    auto* visitor = dynamic_cast<IPostedJsonVisitor*>(&target);
    // An object's members, or an array's elements (each visited with an empty name).
    if (!visitor) return 0;
    return WalkWithAdapter(*m_pContent, *visitor, error, m_pContent->GetKind() == kHostJsonArray);
  }
  void Release() override { delete this; }

 private:
  ~CPostedJsonRoot() { m_pContent->Release(); }
  IHostJsonContent* m_pContent;
};

}  // namespace

int32_t CPostedJsonMember::GetKind() const { return m_content.GetKind(); }

int32_t CPostedJsonMember::WalkMembers(IPostedJsonVisitor& visitor, CXError* error) {
  return WalkWithAdapter(m_content, visitor, error);
}

int32_t CPostedJsonMember::WalkElements(IPostedJsonVisitor& visitor, CXError* error) {
  return WalkWithAdapter(m_content, visitor, error, true);
}

bool CPostedJsonMember::ReadValue(CValue& out) const {
  out.Clear();
  switch (m_content.GetKind()) {
    case kHostJsonText: {
      int32_t length = 0;
      const char16_t* text = m_content.GetText(&length);
      RequireRefOk(out.SetString(CRefString(text ? text : u"", text ? length : 0)));
      return true;
    }
    case kHostJsonInteger: {
      const int64_t n = m_content.GetInteger();
      // 2147483647 still fits and is stored as an int; 2147483648 goes to SetInt64 with no loss.
      if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()) {
        out.SetInt(static_cast<int32_t>(n));
      } else {
        out.SetInt64(n);
      }
      return true;
    }
    case kHostJsonReal: out.SetDouble(m_content.GetReal()); return true;
    case kHostJsonBoolean: {
      int32_t length = 0;
      const char16_t* text = m_content.GetText(&length);
      // Only the exact four characters true give 1; null, other text or another case gives 0.
      out.SetBoolean(text && length == 4 && std::u16string_view(text, 4) == u"true" ? 1 : 0);
      return true;
    }
    default: return false;
  }
}

bool CPostedJsonMember::ReadText(std::u16string& out) const {
  out.clear();
  int32_t length = 0;
  const char16_t* text = m_content.GetText(&length);
  // A null text means the value cannot be read as text, while a zero-length one succeeds with an
  // empty string.
  if (!text) return false;
  if (length > 0) out.assign(text, static_cast<size_t>(length));
  return true;
}

IPostedJsonValue* ParsePostedJsonWithHost(const char* text, CXError* error) {
  IHostMainObject* main = GetHostMainObject();
  if (!text || !main) return nullptr;
  auto* service = static_cast<IHostJsonContentService*>(
      main->GetService(kServiceJsonContent.nKind, kServiceJsonContent.nId, kServiceJsonContent.pszName, error));
  if (!service) return nullptr;
  IHostJsonContent* content = nullptr;
  try {
    content = service->Parse(text, std::strlen(text));
  } catch (...) {
    service->Release();  // released on every path, a failed parse included
    throw;
  }
  service->Release();
  if (!content) return nullptr;
  try {
    return new CPostedJsonRoot(content);
  } catch (...) {
    // No root exists to own the content when the allocation fails, so its reference is given back
    // here.
    content->Release();
    throw;
  }
}

}  // namespace qz
