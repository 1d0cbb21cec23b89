#pragma once
// The host's execution object, as the elements see it: the host language runtime's
// object through which element code runs and to which elements report warnings and
// errors. A context holder (CHostObjectHolder) keeps one; the page owns a holder and
// a module-wide default holder serves elements without a page.
//
// Host objects are abstract classes with named operations in slot order; the module
// never relies on slot positions.
#include <cstddef>
#include <cstdint>

namespace qz {

class CValue;
class CDateTime;
class CXError;
class IValueObject;
class CElementFacade;
class IElementObject;

// A counted object handed out by the host (for instance the object that describes an
// element to the error sink): the receiver releases it.
class IHostCountedObject {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1

 protected:
  ~IHostCountedObject() = default;
};

// Where the host puts the value that an element's code returned (the result holder
// of a run of event code): the module implements it over one of its values.
class IHostResultHolder {
 public:
  virtual void SetInteger(int64_t value) = 0;
  virtual void SetText(const char16_t* text) = 0;

 protected:
  ~IHostResultHolder() = default;
};

// The bytes of a buffer the host hands back.
class IHostBufferOut {
 public:
  virtual void SetBytes(const void* bytes, size_t count) = 0;

 protected:
  ~IHostBufferOut() = default;
};

// The questions of IHostExecution::AnswerQuestion.
enum HostExecutionQuestion : int32_t {
  // Whether an error of a nested run that ended with status 2 or 4 is lowered to a
  // warning.
  kQuestionLowerNestedRunError = 1,
  // Whether page changes are forbidden while the request cannot tell the page it serves.
  kQuestionPageChangeForbidden = 2,
  // Whether nested runs are refused.
  kQuestionNestedRunRefused = 3,
};

// The runtime's service object: the receiver of the texts a page hands over to the
// runtime's own services (function 89).
class IHostRuntimeService {
 public:
  virtual void Release() = 0;  // slot 0
  // Slot 1: the two texts, the number, the two further texts and the two flag bits.
  virtual void Forward(const char16_t* first, const char16_t* second, int32_t number, const char16_t* fourth,
                       const char16_t* fifth, int32_t flag0, int32_t flag1) = 0;

 protected:
  ~IHostRuntimeService() = default;
};

// A runtime array of values (the execution object's array creation): sized once for its
// element type, then filled by index. Reference counted.
class IHostValueArray {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  // Slot 2: room for `count` elements of the VM type; non-zero when made.
  virtual int32_t Initialise(int32_t count, int32_t elementType) = 0;
  // Slot 3: the object at the index (the array takes its own reference); 0, with the
  // reason in the error object, when it cannot be stored.
  virtual int32_t Store(int32_t index, IValueObject* value, CXError* error) = 0;

 protected:
  ~IHostValueArray() = default;
};

class IHostExecution {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  // Slot 2: the host's mode (4: the host works without checks of the properties in use).
  virtual int32_t GetMode() = 0;
  // Slot 3: non-zero when the host works in 8-bit text.
  virtual int32_t GetTextWidth() = 0;
  // Slot 4: the owner of this execution object, by its facade (with no reference).
  virtual void SetOwnerFacade(CElementFacade* owner) = 0;
  // Slots 5 and 6: the owner is gone (the first form, or the second).
  virtual void ClearOwner() = 0;
  virtual void ClearOwnerFinal() = 0;
  // Slot 7: a numbered notification (13: the holder lets the object go).
  virtual void Notify(int32_t code) = 0;
  // Slot 8: numbered flag n of the element with that identifier (n as the page-engine
  // manager maps it) and the element's attached object.
  virtual int32_t QueryFlag(uint64_t elementId, int32_t flag, void* attached) = 0;
  // Slot 9: the neighbouring query, for flag 16.
  virtual int32_t QueryFlag16(uint64_t elementId, void* attached) = 0;
  // Slot 10: the element named by a dotted path, by its facade with one reference on
  // the element; null when the path names nothing.
  virtual CElementFacade* FindElementByPath(const char16_t* path) = 0;
  // Slot 11: whether the host wants reports at all.
  virtual int32_t WantsReports() = 0;
  // Slots 12 to 15: the gates of the severity groups (warnings of level 1, of level 2,
  // of level 3, everything else).
  virtual int32_t AcceptsWarnings1() = 0;
  virtual int32_t AcceptsWarnings2() = 0;
  virtual int32_t AcceptsWarnings3() = 0;
  virtual int32_t AcceptsOtherReports() = 0;
  // Slot 16: the warning sink.
  virtual void ReportWarning(const CXError& error) = 0;
  // Slot 17: the error sink, with the object that describes the element (may be null).
  virtual void ReportError(const CXError& error, IHostCountedObject* element) = 0;
  // Slot 18: a new object describing the element with that identifier, from a text
  // argument (the element's full name); the caller releases it. May answer null.
  virtual IHostCountedObject* DescribeElement(const char16_t* argument, uint64_t elementId) = 0;
  // Slot 19: whether property P of that element may be used now.
  virtual int32_t IsPropertyAllowed(uint64_t elementId, int32_t property) = 0;
  // Slot 20: runs the event code of an element (its interface and identifier) for an
  // event number; answers the host's result, the error object receiving failures.
  virtual int32_t RunEventCode(IElementObject* element, uint64_t elementId, int32_t event, CXError* error) = 0;
  // Slot 21: a further service by kind (HostServices.h), null when the host has none.
  virtual void* GetHostService(int32_t /*kind*/) { return nullptr; }
  // Slot 22: adds a value (copied by the host) to the argument list of the next run of
  // event code.
  virtual void PushArgument(const CValue& /*value*/) {}
  // Slot 23: closes that argument list.
  virtual void CloseArguments() {}
  // Slot 24: sets the host's numbered mode to a value; answers its previous value.
  virtual int32_t SetModeValue(int32_t /*mode*/, int32_t /*value*/) { return 0; }
  // Slot 25: calls a host procedure with its arguments (host objects), the element's
  // facade being the current object; answers the host's result, failures going to
  // the error object (when given).
  virtual int32_t CallProcedure(void* /*procedure*/, void* /*arguments*/, CElementFacade* /*current*/,
                                CXError* /*error*/) {
    return 0;
  }
  // Slot 26: an object of a numbered kind made from an argument; null when the host
  // has none.
  virtual void* QueryObject(int32_t /*kind*/, void* /*argument*/) { return nullptr; }
  // Slot 27: the holder that receives the value returned by the next runs of event
  // code (null: none); the module sets it around one run.
  virtual void SetResultHolder(IHostResultHolder* /*holder*/) {}
  // Slot 28: calls the runtime's built-in function `number` of a family (one overload)
  // on the arguments pushed since the last call (PushArgument); its returned value,
  // converted to a buffer, goes to `result` (nothing for a NULL value; null `result`:
  // not wanted). Answers 1 when it ran; otherwise the runtime's error is in `error`.
  virtual int32_t CallRuntimeFunction(int32_t /*family*/, int32_t /*number*/, int32_t /*overload*/,
                                      int32_t /*argumentCount*/, IHostBufferOut* /*result*/, CXError* /*error*/) {
    return 0;
  }
  // Slot 29: the runtime's answer to a numbered question about the current call
  // (HostExecutionQuestion); 0 when it does not know it.
  virtual int32_t AnswerQuestion(int32_t /*question*/) { return 0; }
  // Slot 30: the runtime's service object (a reference for the caller), or null when
  // the runtime has none.
  virtual IHostRuntimeService* GetRuntimeService() { return nullptr; }
  // Slot 31: a new code context inside this one for a composite control (the
  // arguments 0 and 4, the identifier it is made under, the host object the refresh
  // carries or null), with one reference for the caller; null when the host makes none.
  virtual IHostExecution* CreateChildContext(int32_t /*zero*/, int32_t /*four*/, uint64_t /*parentId*/,
                                             void* /*hostObject*/) {
    return nullptr;
  }
  // Slot 32: the identifier of this context (what child contexts are made under).
  virtual uint64_t GetContextId() { return 0; }
  // Slot 33: the page reset its access state.
  virtual void NotifyReset() {}
  // Slot 34: the initialisation of the composite that owns this context ended.
  virtual void NotifyInitialised() {}
  // Slot 35: the runtime's text operation of a request kind applied to a text (kind 2:
  // the text as the answer shows it); answers 1 with the result in `out` as UTF-8, 0
  // when it failed (the runtime's error in `error`).
  virtual int32_t ResolveText(int32_t /*kind*/, const char16_t* /*text*/, IHostBufferOut* /*out*/, CXError* /*error*/) {
    return 0;
  }
  // Slot 36: a new runtime array (one reference for the caller); null when the host
  // cannot make one.
  virtual IHostValueArray* CreateValueArray() { return nullptr; }
  // Slot 37: the widget page a dashboard event is about to run for (its facade; the
  // page's code names it as the current widget).
  virtual void SetCurrentWidget(CElementFacade* /*page*/) {}
  // Slot 38: the number of the week of a date by a named rule (the rule text, for
  // instance "<ISO8601>"): the date is the call's argument and the integer it returns
  // goes to `number`. Answers 1 when it computed it, 0 when the computation failed,
  // and -1 when the host offers no such computation.
  virtual int32_t ComputeWeekNumber(const CDateTime& /*date*/, const char16_t* /*rule*/, int32_t* /*number*/) {
    return -1;
  }
  // Slot 39: a new attached object for an element's facade (a copy made of a clone that
  // had none), with one reference for the caller; null when the host makes none.
  virtual IHostCountedObject* CreateAttachedObject(CElementFacade* /*facade*/) { return nullptr; }

 protected:
  ~IHostExecution() = default;
};

}  // namespace qz
