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

  virtual void SetPosition(int32_t x, int32_t y);                           // 117
  virtual void SetSize(int32_t width, int32_t height);                      // 118
  virtual int32_t GetX();                                                   // 119
  virtual int32_t GetY();                                                   // 120
  virtual int32_t GetWidth();                                               // 121
  virtual int32_t GetHeight();                                              // 122
  virtual CElementFacade* GetControlFacade();                               // 123: one reference
  virtual void AnswerProcedureCall(IBrowserProcedureCall* call);            // 124
  virtual void SetBorderWord(int32_t kind, int32_t value, int32_t unused);  // 125
  virtual void* CreatePartWrapper(int32_t part);                            // 126: none here
  virtual void* CreateExtraPropertyList();                                  // 127: none here
  virtual int32_t RunEvent(int32_t kind, int32_t forced, CXError* error);   // 128
  // The locale (replaced only when it differs) and the resource context (one
  // reference taken).
  virtual void SetLocale(IHostLocale* locale, IHostCountedObject* context);  // 129
  virtual int32_t GetInnerWidth();                                           // 130
  virtual int32_t GetInnerHeight();                                          // 131
  virtual void SetStyleWord(int32_t word);                                   // 132
  virtual int32_t GetStyleWord();                                            // 133
  virtual void NoOp134() {}                                                  // 134
  virtual void NoOp135() {}                                                  // 135
  virtual void NoOp136() {}                                                  // 136
  virtual void NoOp137() {}                                                  // 137
  virtual void NoOp138() {}                                                  // 138
  virtual void NoOp139() {}                                                  // 139
  virtual void SetNumberListText(const char16_t* text);                      // 140
  // The text into `out` (its buffer owned by the facade until the next call).
  virtual const char16_t* GetNumberListText();                                  // 141
  virtual void NoOp142() {}                                                     // 142
  virtual void SaveToBuffer(CByteBuffer* buffer);                               // 143
  virtual void LoadFromBuffer(const CByteBuffer* buffer, CXError* error);       // 144
  virtual void SaveStyleToBuffer(CByteBuffer* buffer);                          // 145
  virtual void LoadStyleFromBuffer(const CByteBuffer* buffer, CXError* error);  // 146
  virtual int32_t GetConstant32() { return 32; }                                // 147
  virtual int32_t GetConstant44() { return 44; }                                // 148
  virtual int32_t ReloadFromBinding(CXError* error);                            // 149
  virtual void SetSecondNumberList(const char16_t* text);                       // 150
  virtual const char16_t* GetSecondNumberList();                                // 151
  virtual void NoOp152() {}                                                     // 152
  virtual void NoOp153() {}                                                     // 153
  virtual void NoOp154() {}                                                     // 154
  virtual void NoOp155() {}                                                     // 155
  virtual CElementFacade* GetParentControlFacade();                             // 156: one reference
  // Mode 2 when the flag is set, else 0, with the control's own alias and its page.
  virtual void RegisterNamesAgain(int32_t flag);                                      // 157
  virtual void SetBindingFlag(int32_t bit, int32_t on);                               // 158
  virtual int32_t TestBindingFlag(int32_t bit);                                       // 159
  virtual void SetBindingName(const char16_t* name);                                  // 160
  virtual const char16_t* GetBindingName();                                           // 161: empty when unset
  virtual void MarkPropertyModified(int32_t property);                                // 162
  virtual void NoOp163() {}                                                           // 163
  virtual int32_t DrawContent(int32_t x, int32_t y, void* target, int32_t argument);  // 164
  virtual void NoOp165() {}                                                           // 165
  virtual void NoOp166() {}                                                           // 166
  virtual void NoOp167() {}                                                           // 167
  virtual void NoOp168() {}                                                           // 168
  virtual void NoOp169() {}                                                           // 169
  virtual void NoOp170() {}                                                           // 170
  virtual void NoOp171() {}                                                           // 171
  virtual void NoOp172() {}                                                           // 172

  CControl& GetControl() const { return m_control; }

 private:
  CControl& m_control;
  std::u16string m_sText;  // the last number-list text handed out
};

}  // namespace qz
