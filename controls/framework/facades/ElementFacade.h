#pragma once
// CElementFacade: the property facade handed to the host. It is owned by its element
// (made on first use, destroyed with it); the host's references are references on the
// element, taken by GetFacade and given back through the facade's Release. Every
// operation that answers a facade answers it with one reference, which the caller
// gives back with that facade's Release.
//
// The operations are declared in the host's order (positions in comments, from 0).
// Every facade class of the module starts with these 95 operations; the control
// facade and the kinds' facades append theirs. Queries that the element answers
// with 0 at every common level are the facade's own (answering 0): the kinds that
// give them a meaning override them in their facade.
//
// Every operation is a host-callable entry: nothing thrown inside crosses it (a
// failure answers 0, null or nothing).
#include <cstdint>

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/visit/ImageValueVisitor.h"

namespace qz {

class CElement;
class COwnedString;
class CValue;
class CXError;
class IElementObject;
class IHostCountedObject;
class IHostContentElement;
class IHostDataContext;
class IHostExecution;

class CElementFacade : public IImageObjectSource {
 public:
  explicit CElementFacade(CElement& element) : m_element(element) {}
  CElementFacade(const CElementFacade&) = delete;
  CElementFacade& operator=(const CElementFacade&) = delete;

  virtual void Delete();                                                    // 0 (the element's destructor only)
  virtual void AddRef();                                                    // 1
  virtual int32_t Release();                                                // 2
  virtual CElement& GetElement() const { return m_element; }                // 3
  virtual const char16_t* GetName();                                        // 4
  virtual void SetName(const char16_t* name);                               // 5
  virtual uint64_t GetUniqueId();                                           // 6
  virtual uint64_t NewUniqueId();                                           // 7
  virtual IHostDataContext* GetDataContext();                               // 8
  virtual CElementFacade* GetItemByIndex(int32_t index, CXError* error);    // 9
  virtual IHostExecution* GetHostContext();                                 // 10
  virtual CElementFacade* FindChildFacade(const char16_t* name, int32_t kind);  // 11
  virtual int32_t Query12() { return 0; }                                   // 12
  virtual int32_t Query13(int32_t /*first*/, int32_t /*second*/) { return 0; }  // 13
  virtual int32_t Query14() { return 0; }                                   // 14
  virtual int32_t Query15() { return 0; }                                   // 15
  // The kinds answer an inner part object.
  virtual void* GetInnerPart(int32_t /*argument*/) { return nullptr; }      // 16
  virtual CElementFacade* GetFacade();                                      // 17
  virtual CElement* FindChildOfKind(const char16_t* name, int32_t kind);    // 18
  virtual CElement* GetElementSecond();                                     // 19
  virtual int32_t Answer1() { return 1; }                                   // 20
  virtual int32_t GetTypeCode();                                            // 21
  virtual CElementFacade* GetEnclosingFacade();                             // 22
  virtual int32_t Query23() { return 0; }                                   // 23
  virtual int32_t Query24() { return 0; }                                   // 24
  virtual void SetUniqueId(uint32_t low, uint32_t high);                    // 25
  virtual IElementObject* GetElementObject();                               // 26
  [[nodiscard]] virtual int32_t SetAttachedObject(IHostCountedObject* object);  // 27
  virtual IHostCountedObject* GetAttachedObject();                          // 28
  virtual int32_t Query29() { return 0; }                                   // 29
  virtual int32_t Answer1Second() { return 1; }                             // 30 (some kinds answer 2 or 3)
  virtual CElementFacade* GetItemByIndex2(int32_t index, CXError* error);   // 31
  virtual CElementFacade* GetItemByKey(const CValue& key, CXError* error);  // 32
  virtual int32_t Query33() { return 0; }                                   // 33
  virtual int32_t Query34() { return 0; }                                   // 34
  virtual void* GetInnerPartOfKind(int32_t /*kind*/) { return nullptr; }    // 35
  virtual int32_t Query36() { return 0; }                                   // 36
  virtual int32_t Query37(int32_t /*argument*/) { return 0; }               // 37
  virtual int32_t Query38() { return 0; }                                   // 38
  virtual CElementFacade* GetOwnerFacade();                                 // 39
  // The display name of the element's row in the control-type registry.
  virtual void GetTypeDisplayName(COwnedString& out);                       // 40
  virtual int32_t Query41() { return 0; }                                   // 41
  virtual int32_t IsPageFlag3Or0();                                         // 42
  virtual void NoOp43(int32_t /*argument*/) {}                              // 43
  virtual int32_t GetValueType(int32_t kind);                               // 44
  virtual int32_t HasProperty(uint16_t identifier);                         // 45
  virtual int32_t Query46() { return 0; }                                   // 46
  // A new counted helper object (one reference for the caller).
  virtual IHostCountedObject* CreateHelperObject();                         // 47
  // The clone record's text; null without a record.
  virtual const char16_t* GetCloneInfo();                                   // 48
  virtual void NoOp49(int32_t /*argument*/) {}                              // 49
  virtual int32_t Query50() { return 0; }                                   // 50
  virtual int32_t Query51() { return 0; }                                   // 51
  virtual void NoOp52() {}                                                  // 52
  virtual void NoOp53() {}                                                  // 53
  virtual void NoOp54() {}                                                  // 54
  virtual void NoOp55() {}                                                  // 55
  virtual void NoOp56() {}                                                  // 56
  virtual void NoOp57() {}                                                  // 57
  virtual void NoOp58() {}                                                  // 58
  virtual void NoOp59() {}                                                  // 59
  virtual void NoOp60() {}                                                  // 60
  virtual void NoOp61() {}                                                  // 61
  virtual void NoOp62() {}                                                  // 62
  virtual void NoOp63() {}                                                  // 63
  virtual void NoOp64() {}                                                  // 64
  virtual void NoOp65() {}                                                  // 65
  virtual void NoOp66() {}                                                  // 66
  virtual void NoOp67() {}                                                  // 67
  virtual void NoOp68() {}                                                  // 68
  virtual void NoOp69() {}                                                  // 69
  virtual CElement* FindChildOfKindSecond(const char16_t* name, int32_t kind);  // 70
  virtual CElementFacade* GetVisualFacade();                                // 71
  virtual CElementFacade* GetPageFacade();                                  // 72
  virtual const char* GetAlias();                                           // 73
  virtual CElementFacade* GetMenuOptionFacade();                            // 74
  virtual CElementFacade* GetEnclosingControlFacade();                      // 75
  virtual CElementFacade* GetColumnOwnerFacade();                           // 76
  virtual CElementFacade* GetColumnFacade();                                // 77
  virtual int32_t GetTypeCodeSecond();                                      // 78
  virtual int32_t Query79() { return 0; }                                   // 79
  virtual const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride);  // 80
  virtual int32_t IsVisibleSelf();                                          // 81
  // The element's answer to a host query; an error gives an empty answer.
  virtual int32_t QueryInfo(void* query, CValue& answer);                   // 82
  virtual int32_t SetMargins(const int32_t* margin, const int32_t* border, const int32_t* padding);  // 83
  virtual int32_t Query84(int32_t /*argument*/) { return 0; }               // 84
  // Bit 0 of the flags of the element's registry row.
  virtual int32_t IsActionKind();                                           // 85
  virtual void* GetCloneOwnerAnswer();                                      // 86
  virtual int32_t GetPositionNumber(int32_t row, int32_t column);           // 87
  virtual void* GetPostedValueHandler();                                    // 88
  virtual int32_t IsInCurrentPlane();                                       // 89
  virtual void GetFullName(COwnedString& out);                              // 90
  virtual void GetEffectiveBackColour(CValue& result);                      // 91
  virtual void NoOp92() {}                                                  // 92
  virtual void NoOp93() {}                                                  // 93
  virtual ~CElementFacade() = default;                                      // 94 (deleting destructor)

  // --- Services of the module (not host operations) ---
  // Property P by number: 1, or 0 with the reason in the error object. The protected
  // accessors of the language functions (TrySetProperty, TryGetProperty) under the
  // entry guard, in one handler and inline: this is the host's road to every property.
  [[nodiscard]] int32_t SetProperty(int32_t property, const CValue& value, CXError* error) {
    if (IsRefusedProperty(property)) return SetRefusedProperty(property, value, error);
    try {
      m_element.SetPropertyByNumber(property, value, 1);
      return 1;
    } catch (...) {
      return PropertyAccessFailed(&m_element, property, error);
    }
  }
  [[nodiscard]] int32_t GetProperty(int32_t property, CValue& result, CXError* error) {
    try {
      m_element.GetPropertyByNumber(property, result);
      return 1;
    } catch (...) {
      return PropertyAccessFailed(&m_element, property, error);
    }
  }
  // The element's per-row event element (null outside such an event).
  IHostContentElement* GetRowEventElement();

  // The element's image object for an image walk: none at this level (image kinds
  // answer theirs).
  IHostCountedObject* GetImageObject(CImageValueVisitor& /*visitor*/) override { return nullptr; }

 protected:
  // The facade of an element with one reference; null for a null element.
  static CElementFacade* FacadeOf(CElement* element);

 private:
  int32_t SetRefusedProperty(int32_t property, const CValue& value, CXError* error);

  CElement& m_element;
};

// The facade of kinds that carry a second interface (image-bearing kinds and
// options): the second interface reads and writes the kind's image fields.
class IFacadeImageFields {
 public:
  // The facade this interface belongs to.
  virtual CElementFacade* GetMainFacade() = 0;

 protected:
  ~IFacadeImageFields() = default;
};

class CElementFacadeEx : public CElementFacade, public IFacadeImageFields {
 public:
  explicit CElementFacadeEx(CElement& element) : CElementFacade(element) {}
  CElementFacade* GetMainFacade() override { return this; }
};

// The least forms of the facades of further element kinds; each grows with its kind.
// Elements of simple kinds (groups and other elements without children).
class CSimpleElementFacade : public CElementFacade {
 public:
  explicit CSimpleElementFacade(CElement& element) : CElementFacade(element) {}
};

// References to a cell of a row.
class CRowCellRefFacade : public CElementFacade {
 public:
  explicit CRowCellRefFacade(CElement& element) : CElementFacade(element) {}
};

// Style part wrappers.
class CStylePartFacade : public CElementFacade {
 public:
  explicit CStylePartFacade(CElement& element) : CElementFacade(element) {}
};

// Options of option-list kinds.
class COptionElementFacade : public CElementFacadeEx {
 public:
  explicit COptionElementFacade(CElement& element) : CElementFacadeEx(element) {}
};

}  // namespace qz
