#pragma once
// The named-node collection behind the site map controls: a tree of named
// nodes, indexed by name without regard to case, that answers which node of a
// name best matches the parameters of the current request.
//
// The collection is loaded from its saved data (SavedData) on the first lookup;
// trees can also be built with AppendRoot, AppendChild, AddLooseNode and
// IndexNode.
//
// Saved collection (every block is an int32 length counting itself, then its
// content):
//   int32 format version (4251 to 4300)
//   block { int32 root count, per root a node record }
//   block { int32 loose-node count, per loose node a block { node data } }
// Node record: block { node data, int32 child count }, then the child records.
// Node data (version 4252 on): block { name, int32 condition count, per
// condition block { int32 0, kind, second word, parameter name, expected value } },
// block { first text, second text }; texts are written tagged UTF-8 ("" as one
// zero byte) and read tagged or zero-terminated (name and conditions in code
// page 1252, the two texts in the code page of the language). Version 4251
// holds name, first and second text one after the other, without blocks.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/containers/CursorList.h"
#include "foundation/containers/DynArray.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/core/QZUnknown.h"
#include "foundation/serial/SerialStream.h"

namespace qz {

// One condition of a node: a request parameter and its expected value ("*"
// holds whatever the request says).
class CNodeCondition {
 public:
  CNodeCondition(int32_t kind, int32_t second, const char16_t* parameterName, const char16_t* expectedValue)
      : m_nKind(kind), m_nSecond(second), m_parameterName(parameterName), m_expectedValue(expectedValue) {}
  virtual int32_t Kind() const { return m_nKind; }                                    // slot 0
  virtual int32_t SecondWord() const { return m_nSecond; }                            // slot 1
  virtual const char16_t* ParameterName() const { return m_parameterName.GetText(); } // slot 2
  virtual const char16_t* ExpectedValue() const { return m_expectedValue.GetText(); } // slot 3
  virtual ~CNodeCondition() = default;

 private:
  int32_t m_nKind;
  int32_t m_nSecond;
  COwnedString m_parameterName;
  COwnedString m_expectedValue;
};

class CNamedNode {
 public:
  CNamedNode();
  CNamedNode(const CNamedNode&) = delete;
  CNamedNode& operator=(const CNamedNode&) = delete;

  // Virtual operations, in slot order.
  virtual const char16_t* Name() const { return m_name.GetText(); }                          // 0
  virtual const char16_t* FirstText(int32_t /*language*/) const { return m_firstText.GetText(); }   // 1
  virtual const char16_t* SecondText(int32_t /*language*/) const { return m_secondText.GetText(); } // 2
  virtual void Reserved3() {}                                                                  // 3
  virtual CCursorList* ChildList() { return &m_children; }                                    // 4
  // Slot 5: parent = the given node; attached when a parent is given, else by the flag.
  virtual void SetParent(CNamedNode* parent, bool attached);
  virtual CNamedNode* Parent() const { return m_pParent; }                                     // 6
  virtual int32_t ConditionCount() const { return m_conditions.Count(); }                      // 7
  virtual const CNodeCondition* Condition(int32_t i) const;                                    // 8
  virtual CNamedNode* Self() { return this; }                                                  // 9
  // Slot 10: deletes the children first, then the conditions.
  virtual ~CNamedNode();
  virtual void SetFirstText(const char16_t* text) { m_firstText.Set(text); }                  // 11
  virtual void SetSecondText(const char16_t* text) { m_secondText.Set(text); }                // 12
  // Slot 13: writes the node's data in the new form (texts asked with the
  // language).
  [[nodiscard]] virtual bool Save(CSerialStream& stream, int32_t language);
  // Slot 14: reads the node's data; version 4251 is the old form. False when a
  // text cannot be read; truncated or forged counts raise 310011.
  [[nodiscard]] virtual bool Load(CSerialStream& stream, int32_t version, int32_t language);
  // Slot 15: the old form (name, first text, second text).
  [[nodiscard]] virtual bool LoadOld(CSerialStream& stream, int32_t language);

  void SetName(const char16_t* name) { m_name.Set(name); }
  // Takes ownership of the condition.
  void AddCondition(CNodeCondition* condition);
  // Appends a child (taking ownership) and attaches it to this node.
  void AppendChild(CNamedNode* child);
  int32_t ChildCount() const { return m_children.Count(); }
  // The children in order (the list's cursor moves: one reader at a time).
  std::vector<CNamedNode*> Children();
  bool IsAttached() const { return m_bAttached; }
  CNamedNode* NextOfSameName() const { return m_pNextSameName; }

  // Names equal (ordinal), the same condition count, and condition by
  // condition the same kind and equal texts (ignoring case and accents); a
  // condition of kind 0 may match any condition of kind 0 of this node.
  bool Equals(const CNamedNode& other) const;
  // This node takes the other's name, conditions and texts (asked with the
  // language).
  void CopyFrom(const CNamedNode& other, int32_t language);

 private:
  friend class CNamedNodeTree;
  void FreeConditions();

  CCursorList m_children;  // of CNamedNode*
  CNamedNode* m_pParent = nullptr;
  bool m_bAttached = false;
  CNamedNode* m_pNextSameName = nullptr;
  COwnedString m_name;
  CDynArray m_conditions;  // of CNodeCondition*, growth step 20
  COwnedString m_firstText;
  COwnedString m_secondText;
};

// What FindBestMatch asks of the element it matches for.
class INodeMatchContext {
 public:
  virtual const char16_t* NodeName() = 0;
  virtual int32_t Language() = 0;
  // The value of a parameter of the current request; false when absent.
  virtual bool GetRequestParameter(const char16_t* name, COwnedString& value) = 0;
  virtual bool UsesPositionalParameters() = 0;
  virtual int32_t PositionalParameterCount() = 0;
  // Positional parameter n (from 1); false when absent.
  virtual bool GetPositionalParameter(int32_t n, COwnedString& value) = 0;

 protected:
  ~INodeMatchContext() = default;
};

class CNamedNodeTree : public CQZUnknown {
 public:
  CNamedNodeTree();
  ~CNamedNodeTree() override;  // slot 0
  // Slot 2: a new, empty node.
  virtual CNamedNode* CreateNode();

  static constexpr int32_t kFirstVersion = 4251;
  static constexpr int32_t kFirstNewFormVersion = 4252;
  static constexpr int32_t kLastVersion = 4300;

  // Clears the tree and reads the saved data (format versions 4251 to 4300);
  // answers 1 when every node loaded, 0 (tree left empty) when the data is
  // empty, of another version or a node fails. Truncated or forged counts and
  // blocks raise 310011 (tree left empty).
  [[nodiscard]] int Load(int32_t language);
  // Reads a node record and its descendants (attached under the parent, which
  // does not list it: the caller does) and indexes them; null when a node fails.
  CNamedNode* LoadNode(CSerialStream& stream, CNamedNode* parent, int32_t language, int32_t version);
  // The saved collection, read by Load.
  CSerialStream& SavedData() { return m_savedData; }

  // Building: a root (attached, no parent), a child, a loose node (indexed,
  // never attached, not in the tree). The tree owns them; each is indexed.
  void AppendRoot(CNamedNode* node);
  void AppendChild(CNamedNode* parent, CNamedNode* child);
  void AddLooseNode(CNamedNode* node);
  // Puts the node at the front of its name's chain.
  void IndexNode(CNamedNode* node);

  // The first node of that name (its chain gives the others), or null; an
  // empty index first loads the saved data.
  CNamedNode* FindByName(const char16_t* name, int32_t language);
  // The attached node of the context's name whose conditions all hold and
  // that has the most conditions (the first in the chain among equals); null
  // when none.
  CNamedNode* FindBestMatch(INodeMatchContext& context);
  // Deletes every node and empties the index and the root list.
  void Clear();

  int32_t RootCount() const { return m_roots.Count(); }
  // The roots in order (the list's cursor moves: one reader at a time).
  std::vector<CNamedNode*> Roots();

 private:
  struct ChainHead {
    COwnedString name;
    CNamedNode* first;
  };
  // Names compared ignoring case: the key is the name in upper case. The index grows
  // with the names, so that a lookup costs the same in a site map of any size.
  using NameIndex = std::unordered_map<std::u16string, ChainHead*>;
  static std::u16string IndexKey(const char16_t* name);
  bool ConditionsHold(const CNamedNode& node, INodeMatchContext& context) const;

  CCursorList m_roots;  // of CNamedNode*
  NameIndex m_index;    // name -> ChainHead*
  CCursorList m_heads;  // of ChainHead*, owned
  CCursorList m_loose;  // of CNamedNode*, owned
  CSerialStream m_savedData{0, CSerialStream::kDefaultMinGrowth};
  [[maybe_unused]] int32_t m_nReserved = 0;  // never read
};

}  // namespace qz
