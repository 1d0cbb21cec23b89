#pragma once
// The parameter pusher that the page-navigation language functions give to their
// page calls: it hands the arguments of the current language call, from a first
// index on, to the page being opened.
#include <cstdint>

namespace qz {

class CElement;
class CValue;

// The current language call, as the execution object shows it (least interface;
// the language functions implement it over the host's execution object).
class ILanguageCallArguments {
 public:
  virtual bool HasArgument(int32_t index) = 0;
  // The index of the call's last argument, -1 without arguments.
  virtual int32_t LastArgument() = 0;
  // Argument `index` converted to the requested value form.
  [[nodiscard]] virtual bool ReadArgument(int32_t index, int32_t form, CValue& out) = 0;
  // Whether the element of the current call belongs to the page.
  virtual bool CallElementIsOnPage(const CElement* page) = 0;
  // The control type code of the argument's element (position 161) when that
  // element is a control of the page, else -1.
  virtual int32_t ArgumentControlType(int32_t index, const CElement* page) = 0;
  // Forwards the argument by reference (position 162).
  virtual void ForwardByReference(int32_t index) = 0;

 protected:
  ~ILanguageCallArguments() = default;
};

// The highest argument index Count looks at.
inline constexpr int32_t kLastForwardedArgument = 256;

class CArgumentForwarder {
 public:
  CArgumentForwarder(ILanguageCallArguments& call, int32_t firstIndex) : m_call(call), m_nFirstIndex(firstIndex) {}
  virtual ~CArgumentForwarder() = default;

  // Operations in order.
  // When the current call's element belongs to the page being left, every argument
  // from the first index to the last is forwarded by reference; otherwise only
  // those whose element is a control of that page of a kind that holds a value
  // (control type codes 7, 9, 11, 14, 35, 41, 52, 53, 54, 56, 67, 68, 77).
  virtual void Push(const CElement* pageLeft);
  // The number of consecutive arguments from the first index on, looking at
  // indexes up to kLastForwardedArgument.
  virtual int32_t Count();
  // Argument first index + n - 1 (n from 1) in the requested form.
  [[nodiscard]] virtual bool Read(int32_t n, int32_t form, CValue& out);
  virtual void Hook() {}
  virtual bool SharedHook() { return false; }

  // Whether arguments bound to controls of this type are forwarded from another page.
  static bool IsForwardedControlType(int32_t typeCode);

 private:
  ILanguageCallArguments& m_call;
  int32_t m_nFirstIndex;
};

}  // namespace qz
