#pragma once
// CExtendedControlFacade: the control facade followed by the further control
// operations that every facade on the extended facade carries (the image family's and
// the edit's): position and size, the control and parent facades, procedure calls,
// borders, events, locale, buffers, number lists, bindings and drawing. Each is passed
// straight to the control; an empty operation does nothing.
#include <cstdint>
#include <string>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CByteBuffer;
class CControl;
class CXError;
class IBrowserProcedureCall;
class IHostCountedObject;
class IHostLocale;

class CExtendedControlFacade : public CControlFacade {
 public:
  explicit CExtendedControlFacade(CControl& control);

  virtual void SetPosition(int32_t x, int32_t y) noexcept;                           // 117
  virtual void SetSize(int32_t width, int32_t height) noexcept;                      // 118
  virtual int32_t GetX() noexcept;                                                   // 119
  virtual int32_t GetY() noexcept;                                                   // 120
  virtual int32_t GetWidth() noexcept;                                               // 121
  virtual int32_t GetHeight() noexcept;                                              // 122
  virtual CElementFacade* GetControlFacade() noexcept;                               // 123: one reference
  virtual void AnswerProcedureCall(IBrowserProcedureCall* call) noexcept;            // 124
  virtual void SetBorderWord(int32_t kind, int32_t value, int32_t unused) noexcept;  // 125
  virtual void* CreatePartWrapper(int32_t part) noexcept;                            // 126: none here
  virtual void* CreateExtraPropertyList() noexcept;                                  // 127: none here
  virtual int32_t RunEvent(int32_t kind, int32_t forced, CXError* error) noexcept;   // 128
  // The locale (replaced only when it differs) and the resource context (one
  // reference taken).
  virtual void SetLocale(IHostLocale* locale, IHostCountedObject* context) noexcept;  // 129
  virtual int32_t GetInnerWidth() noexcept;                                           // 130
  virtual int32_t GetInnerHeight() noexcept;                                          // 131
  virtual void SetStyleWord(int32_t word) noexcept;                                   // 132
  virtual int32_t GetStyleWord() noexcept;                                            // 133
  virtual void NoOp134() noexcept {}                                                  // 134
  virtual void NoOp135() noexcept {}                                                  // 135
  virtual void NoOp136() noexcept {}                                                  // 136
  virtual void NoOp137() noexcept {}                                                  // 137
  virtual void NoOp138() noexcept {}                                                  // 138
  virtual void NoOp139() noexcept {}                                                  // 139
  virtual void SetNumberListText(const char16_t* text) noexcept;                      // 140
  // The text into `out` (its buffer owned by the facade until the next call).
  virtual const char16_t* GetNumberListText() noexcept;                                  // 141
  virtual void NoOp142() noexcept {}                                                     // 142
  virtual void SaveToBuffer(CByteBuffer* buffer) noexcept;                               // 143
  virtual void LoadFromBuffer(const CByteBuffer* buffer, CXError* error) noexcept;       // 144
  virtual void SaveStyleToBuffer(CByteBuffer* buffer) noexcept;                          // 145
  virtual void LoadStyleFromBuffer(const CByteBuffer* buffer, CXError* error) noexcept;  // 146
  virtual int32_t GetConstant32() noexcept { return 32; }                                // 147
  virtual int32_t GetConstant44() noexcept { return 44; }                                // 148
  virtual int32_t ReloadFromBinding(CXError* error) noexcept;                            // 149
  virtual void SetSecondNumberList(const char16_t* text) noexcept;                       // 150
  virtual const char16_t* GetSecondNumberList() noexcept;                                // 151
  virtual void NoOp152() noexcept {}                                                     // 152
  virtual void NoOp153() noexcept {}                                                     // 153
  virtual void NoOp154() noexcept {}                                                     // 154
  virtual void NoOp155() noexcept {}                                                     // 155
  virtual CElementFacade* GetParentControlFacade() noexcept;                             // 156: one reference
  // Mode 2 when the flag is set, else 0, with the control's own alias and its page.
  virtual void RegisterNamesAgain(int32_t flag) noexcept;                                      // 157
  virtual void SetBindingFlag(int32_t bit, int32_t on) noexcept;                               // 158
  virtual int32_t TestBindingFlag(int32_t bit) noexcept;                                       // 159
  virtual void SetBindingName(const char16_t* name) noexcept;                                  // 160
  virtual const char16_t* GetBindingName() noexcept;                                           // 161: empty when unset
  virtual void MarkPropertyModified(int32_t property) noexcept;                                // 162
  virtual void NoOp163() noexcept {}                                                           // 163
  virtual int32_t DrawContent(int32_t x, int32_t y, void* target, int32_t argument) noexcept;  // 164
  virtual void NoOp165() noexcept {}                                                           // 165
  virtual void NoOp166() noexcept {}                                                           // 166
  virtual void NoOp167() noexcept {}                                                           // 167
  virtual void NoOp168() noexcept {}                                                           // 168
  virtual void NoOp169() noexcept {}                                                           // 169
  virtual void NoOp170() noexcept {}                                                           // 170
  virtual void NoOp171() noexcept {}                                                           // 171
  virtual void NoOp172() noexcept {}                                                           // 172

  CControl& GetControl() const { return m_control; }

 private:
  CControl& m_control;
  std::u16string m_sText;  // the last number-list text handed out
};

}  // namespace qz
