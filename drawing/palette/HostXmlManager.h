#pragma once
// The host's XML manager ("GestionnaireXML") as this system calls it: a named object
// of the host main object that parses a document and answers its elements. Every
// object it answers is released by the caller, in the reverse order of its making.
// Texts answered by a node stay valid until that node is released; a missing
// attribute or child answers null.
#include <cstdint>

namespace qz {

// An element of a parsed document.
class IHostXmlNode {
 public:
  virtual void Release() = 0;  // slot 0
  // Slot 1: the attribute's value, or null when the element has none of that name.
  virtual const char16_t* GetAttribute(const char16_t* name) = 0;
  // Slot 2: the index-th child element of that name (counted from 0), or null.
  virtual IHostXmlNode* GetChild(const char16_t* name, int32_t index) = 0;
  // Slot 3: the element's text (its first text or CDATA child; "" when none).
  virtual const char16_t* GetText() = 0;

 protected:
  ~IHostXmlNode() = default;
};

// A parsed document.
class IHostXmlDocument {
 public:
  virtual void Release() = 0;  // slot 0
  // Slot 1: the first element of the document (its root), or null.
  virtual IHostXmlNode* GetRoot() = 0;

 protected:
  ~IHostXmlDocument() = default;
};

// The manager itself.
class IHostXmlManager {
 public:
  virtual void Release() = 0;  // slot 0
  // Slot 1: the document of a text of `length` characters, or null when it is not
  // well-formed (or the manager refuses it: external entities, too deep a nesting).
  virtual IHostXmlDocument* Parse(const char16_t* text, int32_t length) = 0;

 protected:
  ~IHostXmlManager() = default;
};

// The request of the manager from the host main object (its named-object operation).
inline constexpr const char16_t* kXmlManagerName = u"GestionnaireXML";
inline constexpr int32_t kXmlManagerRequest[5] = {10, 4, 10, 1, 31};

}  // namespace qz
