#pragma once
// The named-node collection behind the site map controls: a tree of named
// nodes, indexed by name without regard to case, that answers which node of a
// name best matches the parameters of the current request.
//
// Its persistence (the saved collection read from a serialization stream)
// comes with the serialization stream: Load, LoadNode and the nodes' Save,
// Load and LoadOld are declared here and defined there. Until then trees are
// built with AppendRoot, AppendChild, AddLooseNode and IndexNode.
#include <cstdint>

#include "foundation/CursorList.h"
#include "foundation/DynArray.h"
#include "foundation/HashTable.h"
#include "foundation/OwnedString.h"
#include "foundation/QZUnknown.h"

namespace qz {

class CSerialStream;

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
  // Slots 13 to 15 (with the serialization stream): the new and old forms of
  // the node's data.
  bool Save(CSerialStream& stream, int32_t language);
  bool Load(CSerialStream& stream, int32_t version, int32_t language);
  bool LoadOld(CSerialStream& stream, int32_t language);

  void SetName(const char16_t* name) { m_name.Set(name); }
  // Takes ownership of the condition.
  void AddCondition(CNodeCondition* condition);
  // Appends a child (taking ownership) and attaches it to this node.
  void AppendChild(CNamedNode* child);
  int32_t ChildCount() const { return m_children.Count(); }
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

  // With the serialization stream: reads the saved collection (format versions
  // 4251 to 4300); answers 1 when every node loaded.
  int Load(int32_t language);
  CNamedNode* LoadNode(CSerialStream& stream, CNamedNode* parent, int32_t language, int32_t version);

  // Building: a root (attached, no parent), a child, a loose node (indexed,
  // never attached, not in the tree). The tree owns them; each is indexed.
  void AppendRoot(CNamedNode* node);
  void AppendChild(CNamedNode* parent, CNamedNode* child);
  void AddLooseNode(CNamedNode* node);
  // Puts the node at the front of its name's chain.
  void IndexNode(CNamedNode* node);

  // The first node of that name (its chain gives the others), or null.
  CNamedNode* FindByName(const char16_t* name, int32_t language);
  // The attached node of the context's name whose conditions all hold and
  // that has the most conditions (the first in the chain among equals); null
  // when none.
  CNamedNode* FindBestMatch(INodeMatchContext& context);
  // Deletes every node and empties the index and the root list.
  void Clear();

  int32_t RootCount() const { return m_roots.Count(); }

 private:
  struct ChainHead {
    COwnedString name;
    CNamedNode* first;
  };
  class NameIndex final : public CHashTable {
   public:
    NameIndex() : CHashTable(43) {}
    uint32_t Hash(const void* key) const override;
    bool KeyEquals(const void* storedKey, const void* key) const override;
  };
  bool ConditionsHold(const CNamedNode& node, INodeMatchContext& context) const;

  CCursorList m_roots;  // of CNamedNode*
  NameIndex m_index;    // name -> ChainHead*
  CCursorList m_heads;  // of ChainHead*, owned
  CCursorList m_loose;  // of CNamedNode*, owned
  int32_t m_nReserved = 0;
};

}  // namespace qz
