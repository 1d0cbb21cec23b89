#pragma once
// The module's side of the host's JSON service: a posted JSON text parsed by the
// service ("ContenuJSON") and walked with a module visitor. The walk visits an
// object's members in order; a visitor reads a member's value as a language value or
// walks it as an object again.
//
// The host's walk never sees anything a visitor throws: the walk ends there (as a
// failure) and the exception is thrown again once the host has returned.
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/framework/browser/BrowserServices.h"
#include "engine/browser/PostedValues.h"

namespace qz {

class CValue;
class CXError;
class IHostJsonContent;
class IPostedJsonVisitor;

// A value met during the walk (valid for the visit only).
class CPostedJsonMember {
 public:
  explicit CPostedJsonMember(IHostJsonContent& content) : m_content(content) {}
  // The value's kind (HostJsonKind).
  int32_t GetKind() const;
  // Walks the value's members: 1 when every visit answered 1, the first other answer
  // otherwise, 0 when the value is not an object.
  [[nodiscard]] int32_t WalkMembers(IPostedJsonVisitor& visitor, CXError* error);
  // Walks the elements of an array value: each is visited with an empty name. 1 when
  // every visit answered 1, the first other answer otherwise, 0 when the value is not
  // an array.
  [[nodiscard]] int32_t WalkElements(IPostedJsonVisitor& visitor, CXError* error);
  // The value as a language value: a text as a wide text, an integer as a 32-bit or
  // 64-bit integer, another number as a real, a boolean as a boolean. False (out
  // emptied) for null, arrays and objects.
  bool ReadValue(CValue& out) const;
  // The value as text: a text as it stands, a number or a boolean in its JSON form.
  // False (out emptied) for null, arrays and objects.
  bool ReadText(std::u16string& out) const;

 private:
  IHostJsonContent& m_content;
};

// The visitor of a posted object's members. Answers 1 to go on and 3 to report a
// failure (which ends the walk).
class IPostedJsonVisitor : public IPostedJsonTarget {
 public:
  virtual int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) = 0;
};

inline constexpr int32_t kPostedJsonGoOn = 1;
inline constexpr int32_t kPostedJsonFailed = 3;

// The parsed text as the browser services hand it out (IPostedJsonValue): its kind,
// and the walk of its members when the target is an IPostedJsonVisitor (any other
// target answers 0). Null when the host gives no service or the text is not JSON;
// the service object is released before the answer.
IPostedJsonValue* ParsePostedJsonWithHost(const char* text, CXError* error);

}  // namespace qz
