#pragma once
// The host's JSON service "ContenuJSON" (named service kind 563, id 4) and the host
// variables that posted JSON sets.
//
// The service parses a JSON text into a value the module walks: an object's members
// are visited in order, and a member's value is either walked as an object again or
// read as a language value. Names and texts cross as UTF-16 with their lengths (a
// posted name may hold any character); no module type crosses the boundary, and the
// module's visitors never let anything they throw reach the host's walk.
//
// Host objects list their operations in slot order (positions in comments).
#include <cstddef>
#include <cstdint>

#include "controls/framework/element/HostExecution.h"
#include "engine/host/HostServices.h"

namespace qz {

inline constexpr CNamedService kServiceJsonContent{563, 4, u"ContenuJSON"};

// The kinds of a parsed JSON value.
enum HostJsonKind : int32_t {
  kHostJsonNull = 0,
  kHostJsonObject = 1,
  kHostJsonArray = 2,
  kHostJsonText = 3,
  kHostJsonInteger = 4,
  kHostJsonReal = 5,
  kHostJsonBoolean = 6,
};

class IHostJsonContent;

// The module's visitor of an object's members.
class IHostJsonMemberVisitor {
 public:
  // Slot 0: one member: its name (`length` UTF-16 units) and its value, borrowed for
  // the call. Answers 1 to go on; any other answer ends the walk.
  virtual int32_t VisitMember(const char16_t* name, int32_t length, IHostJsonContent* value) = 0;

 protected:
  ~IHostJsonMemberVisitor() = default;
};

// A parsed JSON value. The root is released by its receiver; member values belong to
// their root.
class IHostJsonContent {
 public:
  virtual void Release() = 0;    // 0 (the root only)
  virtual int32_t GetKind() = 0;  // 1: HostJsonKind
  // Slot 2: visits the members of an object in order and stops at the first answer
  // other than 1, which it answers; 1 when every member answered 1 (an empty object
  // too); 0 when the value is not an object.
  virtual int32_t WalkMembers(IHostJsonMemberVisitor* visitor) = 0;
  // Slot 3: the text of a text value, the JSON form of a number or "true" / "false";
  // `length` receives its UTF-16 units. Null for null, objects and arrays. Valid until
  // the root is released.
  virtual const char16_t* GetText(int32_t* length) = 0;
  virtual int64_t GetInteger() = 0;  // 4: an integer value (0 for other kinds)
  virtual double GetReal() = 0;      // 5: a number value (0 for other kinds)
  // Slot 6: visits the elements of an array in order, each with a null name and its
  // index as the length, and stops at the first answer other than 1, which it
  // answers; 1 when every element answered 1 (an empty array too); 0 when the value
  // is not an array.
  virtual int32_t WalkElements(IHostJsonMemberVisitor* visitor) = 0;

 protected:
  ~IHostJsonContent() = default;
};

// The service object (one per GetService call, released by its receiver).
class IHostJsonContentService {
 public:
  virtual void Release() = 0;  // 0
  // Slot 1: the value of a UTF-8 text of `length` bytes (one reference), null when the
  // text is not JSON.
  virtual IHostJsonContent* Parse(const char* text, size_t length) = 0;

 protected:
  ~IHostJsonContentService() = default;
};

// A variable of a code context (a project's or an element's).
class IHostVariable : public IHostCountedObject {
 public:
  // Slot 2: non-zero when the variable asks to be synchronised with the browser.
  virtual int32_t WantsSynchronisation() = 0;
  // Slot 3: the value holder's acceptance check for an operation kind (47: a set).
  virtual int32_t AcceptsOperation(int32_t kind) = 0;
  // Slot 4: gives the variable a text value.
  virtual void SetText(const char16_t* text) = 0;

 protected:
  ~IHostVariable() = default;
};

// The variables of a code context, found by their full names.
class IHostVariableContext {
 public:
  // Slot 0: the variable (one reference), null when the context has none of that name.
  virtual IHostVariable* FindVariable(const char16_t* fullName) = 0;

 protected:
  ~IHostVariableContext() = default;
};

}  // namespace qz
