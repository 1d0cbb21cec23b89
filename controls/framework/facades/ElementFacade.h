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
#include "foundation/errors/EntryGuard.h"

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

class QZ_HOST_CALLED CElementFacade : public IImageObjectSource {
 public:
  explicit CElementFacade(CElement& element) : m_element(element) {}
  CElementFacade(const CElementFacade&) = delete;
  CElementFacade& operator=(const CElementFacade&) = delete;

  virtual void Delete() noexcept;                                                  // 0 (the element's destructor only)
  virtual void AddRef() noexcept;                                                  // 1
  virtual int32_t Release() noexcept;                                              // 2
  virtual CElement& GetElement() const noexcept { return m_element; }              // 3
  virtual const char16_t* GetName() noexcept;                                      // 4
  virtual void SetName(const char16_t* name) noexcept;                             // 5
  virtual uint64_t GetUniqueId() noexcept;                                         // 6
  virtual uint64_t NewUniqueId() noexcept;                                         // 7
  virtual IHostDataContext* GetDataContext() noexcept;                             // 8
  virtual CElementFacade* GetItemByIndex(int32_t index, CXError* error) noexcept;  // 9
  virtual IHostExecution* GetHostContext() noexcept;                               // 10
  virtual CElementFacade* FindChildFacade(const char16_t* name, int32_t kind) noexcept;  // 11
  virtual int32_t Query12() noexcept { return 0; }                                       // 12
  virtual int32_t Query13(int32_t /*first*/, int32_t /*second*/) noexcept { return 0; }  // 13
  virtual int32_t Query14() noexcept { return 0; }                                       // 14
  virtual int32_t Query15() noexcept { return 0; }                                       // 15
  // The kinds answer an inner part object.
  virtual void* GetInnerPart(int32_t /*argument*/) noexcept { return nullptr; }          // 16
  virtual CElementFacade* GetFacade() noexcept;                                          // 17
  virtual CElement* FindChildOfKind(const char16_t* name, int32_t kind) noexcept;        // 18
  virtual CElement* GetElementSecond() noexcept;                                         // 19
  virtual int32_t Answer1() noexcept { return 1; }                                       // 20
  virtual int32_t GetTypeCode() noexcept;                                                // 21
  virtual CElementFacade* GetEnclosingFacade() noexcept;                                 // 22
  virtual int32_t Query23() noexcept { return 0; }                                       // 23
  virtual int32_t Query24() noexcept { return 0; }                                       // 24
  virtual void SetUniqueId(uint32_t low, uint32_t high) noexcept;                        // 25
  virtual IElementObject* GetElementObject() noexcept;                                   // 26
  [[nodiscard]] virtual int32_t SetAttachedObject(IHostCountedObject* object) noexcept;  // 27
  virtual IHostCountedObject* GetAttachedObject() noexcept;                              // 28
  virtual int32_t Query29() noexcept { return 0; }                                       // 29
  virtual int32_t Answer1Second() noexcept { return 1; }                             // 30 (some kinds answer 2 or 3)
  virtual CElementFacade* GetItemByIndex2(int32_t index, CXError* error) noexcept;   // 31
  virtual CElementFacade* GetItemByKey(const CValue& key, CXError* error) noexcept;  // 32
  virtual int32_t Query33() noexcept { return 0; }                                   // 33
  virtual int32_t Query34() noexcept { return 0; }                                   // 34
  virtual void* GetInnerPartOfKind(int32_t /*kind*/) noexcept { return nullptr; }    // 35
  virtual int32_t Query36() noexcept { return 0; }                                   // 36
  virtual int32_t Query37(int32_t /*argument*/) noexcept { return 0; }               // 37
  virtual int32_t Query38() noexcept { return 0; }                                   // 38
  virtual CElementFacade* GetOwnerFacade() noexcept;                                 // 39
  // The display name of the element's row in the control-type registry.
  virtual void GetTypeDisplayName(COwnedString& out) noexcept;  // 40
  virtual int32_t Query41() noexcept { return 0; }              // 41
  virtual int32_t IsPageFlag3Or0() noexcept;                    // 42
  virtual void NoOp43(int32_t /*argument*/) noexcept {}         // 43
  virtual int32_t GetValueType(int32_t kind) noexcept;          // 44
  virtual int32_t HasProperty(uint16_t identifier) noexcept;    // 45
  virtual int32_t Query46() noexcept { return 0; }              // 46
  // A new counted helper object (one reference for the caller).
  virtual IHostCountedObject* CreateHelperObject() noexcept;  // 47
  // The clone record's text; null without a record.
  virtual const char16_t* GetCloneInfo() noexcept;                                       // 48
  virtual void NoOp49(int32_t /*argument*/) noexcept {}                                  // 49
  virtual int32_t Query50() noexcept { return 0; }                                       // 50
  virtual int32_t Query51() noexcept { return 0; }                                       // 51
  virtual void NoOp52() noexcept {}                                                      // 52
  virtual void NoOp53() noexcept {}                                                      // 53
  virtual void NoOp54() noexcept {}                                                      // 54
  virtual void NoOp55() noexcept {}                                                      // 55
  virtual void NoOp56() noexcept {}                                                      // 56
  virtual void NoOp57() noexcept {}                                                      // 57
  virtual void NoOp58() noexcept {}                                                      // 58
  virtual void NoOp59() noexcept {}                                                      // 59
  virtual void NoOp60() noexcept {}                                                      // 60
  virtual void NoOp61() noexcept {}                                                      // 61
  virtual void NoOp62() noexcept {}                                                      // 62
  virtual void NoOp63() noexcept {}                                                      // 63
  virtual void NoOp64() noexcept {}                                                      // 64
  virtual void NoOp65() noexcept {}                                                      // 65
  virtual void NoOp66() noexcept {}                                                      // 66
  virtual void NoOp67() noexcept {}                                                      // 67
  virtual void NoOp68() noexcept {}                                                      // 68
  virtual void NoOp69() noexcept {}                                                      // 69
  virtual CElement* FindChildOfKindSecond(const char16_t* name, int32_t kind) noexcept;  // 70
  virtual CElementFacade* GetVisualFacade() noexcept;                                    // 71
  virtual CElementFacade* GetPageFacade() noexcept;                                      // 72
  virtual const char* GetAlias() noexcept;                                               // 73
  virtual CElementFacade* GetMenuOptionFacade() noexcept;                                // 74
  virtual CElementFacade* GetEnclosingControlFacade() noexcept;                          // 75
  virtual CElementFacade* GetColumnOwnerFacade() noexcept;                               // 76
  virtual CElementFacade* GetColumnFacade() noexcept;                                    // 77
  virtual int32_t GetTypeCodeSecond() noexcept;                                          // 78
  virtual int32_t Query79() noexcept { return 0; }                                       // 79
  virtual const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) noexcept;    // 80
  virtual int32_t IsVisibleSelf() noexcept;                                              // 81
  // The element's answer to a host query; an error gives an empty answer.
  virtual int32_t QueryInfo(void* query, CValue& answer) noexcept;                                            // 82
  virtual int32_t SetMargins(const int32_t* margin, const int32_t* border, const int32_t* padding) noexcept;  // 83
  virtual int32_t Query84(int32_t /*argument*/) noexcept { return 0; }                                        // 84
  // Bit 0 of the flags of the element's registry row.
  virtual int32_t IsActionKind() noexcept;                                  // 85
  virtual void* GetCloneOwnerAnswer() noexcept;                             // 86
  virtual int32_t GetPositionNumber(int32_t row, int32_t column) noexcept;  // 87
  virtual void* GetPostedValueHandler() noexcept;                           // 88
  virtual int32_t IsInCurrentPlane() noexcept;                              // 89
  virtual void GetFullName(COwnedString& out) noexcept;                     // 90
  virtual void GetEffectiveBackColour(CValue& result) noexcept;             // 91
  virtual void NoOp92() noexcept {}                                         // 92
  virtual void NoOp93() noexcept {}                                         // 93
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
  IHostCountedObject* GetImageObject(CImageValueVisitor& /*visitor*/) noexcept override { return nullptr; }

 protected:
  // The facade of an element with one reference; null for a null element.
  static CElementFacade* FacadeOf(CElement* element);

 private:
  int32_t SetRefusedProperty(int32_t property, const CValue& value, CXError* error);

  CElement& m_element;
};

// The facade of kinds that carry a second interface (image-bearing kinds and
// options): the second interface reads and writes the kind's image fields.
class QZ_HOST_CALLED IFacadeImageFields {
 public:
  // The facade this interface belongs to.
  virtual CElementFacade* GetMainFacade() noexcept = 0;

 protected:
  ~IFacadeImageFields() = default;
};

class CElementFacadeEx : public CElementFacade, public IFacadeImageFields {
 public:
  explicit CElementFacadeEx(CElement& element) : CElementFacade(element) {}
  CElementFacade* GetMainFacade() noexcept override { return this; }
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
