#pragma once
// The further control operations that every facade on the extended facade carries
// (the image family's and the edit's): position and size, the control and parent
// facades, procedure calls, borders, events, locale, buffers, number lists, bindings
// and drawing, 56 operations in the host's order. Each is passed straight to the
// control; an empty operation does nothing.
//
// The group sits at a different place in each facade: TExtendedControlGroup<Head>
// places it right after the operations of Head (the image family's facade puts it
// right after the control facade's, CExtendedControlFacade; the edit's after its own
// first three). Positions in comments count from the group's first operation.
#include <cstdint>
#include <string>
#include <utility>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CByteBuffer;
class CControl;
class CXError;
class IBrowserProcedureCall;
class IHostCountedObject;
class IHostLocale;

// The group's bodies, one copy whatever facade carries it.
class CExtendedControlOperations {
 public:
  explicit CExtendedControlOperations(CControl& control) : m_control(control) {}
  CExtendedControlOperations(const CExtendedControlOperations&) = delete;
  CExtendedControlOperations& operator=(const CExtendedControlOperations&) = delete;

  void SetPosition(int32_t x, int32_t y) noexcept;
  void SetSize(int32_t width, int32_t height) noexcept;
  int32_t GetX() noexcept;
  int32_t GetY() noexcept;
  int32_t GetWidth() noexcept;
  int32_t GetHeight() noexcept;
  CElementFacade* GetControlFacade() noexcept;
  void AnswerProcedureCall(IBrowserProcedureCall* call) noexcept;
  void SetBorderWord(int32_t kind, int32_t value, int32_t unused) noexcept;
  int32_t RunEvent(int32_t kind, int32_t forced, CXError* error) noexcept;
  void SetLocale(IHostLocale* locale, IHostCountedObject* context) noexcept;
  int32_t GetInnerWidth() noexcept;
  int32_t GetInnerHeight() noexcept;
  void SetStyleWord(int32_t word) noexcept;
  int32_t GetStyleWord() noexcept;
  void SetNumberListText(const char16_t* text) noexcept;
  const char16_t* GetNumberListText() noexcept;
  void SaveToBuffer(CByteBuffer* buffer) noexcept;
  void LoadFromBuffer(const CByteBuffer* buffer, CXError* error) noexcept;
  void SaveStyleToBuffer(CByteBuffer* buffer) noexcept;
  void LoadStyleFromBuffer(const CByteBuffer* buffer, CXError* error) noexcept;
  int32_t ReloadFromBinding(CXError* error) noexcept;
  void SetSecondNumberList(const char16_t* text) noexcept;
  const char16_t* GetSecondNumberList() noexcept;
  CElementFacade* GetParentControlFacade() noexcept;
  void RegisterNamesAgain(int32_t flag) noexcept;
  void SetBindingFlag(int32_t bit, int32_t on) noexcept;
  int32_t TestBindingFlag(int32_t bit) noexcept;
  void SetBindingName(const char16_t* name) noexcept;
  const char16_t* GetBindingName() noexcept;
  void MarkPropertyModified(int32_t property) noexcept;
  int32_t DrawContent(int32_t x, int32_t y, void* target, int32_t argument) noexcept;

  CControl& GetControl() const { return m_control; }

 private:
  CControl& m_control;
  std::u16string m_sText;  // the last number-list text handed out
};

template <class Head>
class TExtendedControlGroup : public Head {
 public:
  // Head is made from the remaining arguments.
  template <class... Args>
  explicit TExtendedControlGroup(CControl& control, Args&&... args)
      : Head(std::forward<Args>(args)...), m_ops(control) {}

  virtual void SetPosition(int32_t x, int32_t y) noexcept { m_ops.SetPosition(x, y); }            // +0
  virtual void SetSize(int32_t width, int32_t height) noexcept { m_ops.SetSize(width, height); }  // +1
  virtual int32_t GetX() noexcept { return m_ops.GetX(); }                                        // +2
  virtual int32_t GetY() noexcept { return m_ops.GetY(); }                                        // +3
  virtual int32_t GetWidth() noexcept { return m_ops.GetWidth(); }                                // +4
  virtual int32_t GetHeight() noexcept { return m_ops.GetHeight(); }                              // +5
  virtual CElementFacade* GetControlFacade() noexcept { return m_ops.GetControlFacade(); }        // +6: one reference
  virtual void AnswerProcedureCall(IBrowserProcedureCall* call) noexcept { m_ops.AnswerProcedureCall(call); }  // +7
  virtual void SetBorderWord(int32_t kind, int32_t value, int32_t unused) noexcept {
    m_ops.SetBorderWord(kind, value, unused);
  }                                                                               // +8
  virtual void* CreatePartWrapper(int32_t /*part*/) noexcept { return nullptr; }  // +9: none here
  virtual void* CreateExtraPropertyList() noexcept { return nullptr; }            // +10: none here
  virtual int32_t RunEvent(int32_t kind, int32_t forced, CXError* error) noexcept {
    return m_ops.RunEvent(kind, forced, error);
  }  // +11
  // The locale (replaced only when it differs) and the resource context (one
  // reference taken).
  virtual void SetLocale(IHostLocale* locale, IHostCountedObject* context) noexcept {
    m_ops.SetLocale(locale, context);
  }                                                                                                 // +12
  virtual int32_t GetInnerWidth() noexcept { return m_ops.GetInnerWidth(); }                        // +13
  virtual int32_t GetInnerHeight() noexcept { return m_ops.GetInnerHeight(); }                      // +14
  virtual void SetStyleWord(int32_t word) noexcept { m_ops.SetStyleWord(word); }                    // +15
  virtual int32_t GetStyleWord() noexcept { return m_ops.GetStyleWord(); }                          // +16
  virtual void Unused17() noexcept {}                                                               // +17
  virtual void Unused18() noexcept {}                                                               // +18
  virtual void Unused19() noexcept {}                                                               // +19
  virtual void Unused20() noexcept {}                                                               // +20
  virtual void Unused21() noexcept {}                                                               // +21
  virtual void Unused22() noexcept {}                                                               // +22
  virtual void SetNumberListText(const char16_t* text) noexcept { m_ops.SetNumberListText(text); }  // +23
  // The text into `out` (its buffer owned by the facade until the next call).
  virtual const char16_t* GetNumberListText() noexcept { return m_ops.GetNumberListText(); }  // +24
  virtual void Unused25() noexcept {}                                                         // +25
  virtual void SaveToBuffer(CByteBuffer* buffer) noexcept { m_ops.SaveToBuffer(buffer); }     // +26
  virtual void LoadFromBuffer(const CByteBuffer* buffer, CXError* error) noexcept {
    m_ops.LoadFromBuffer(buffer, error);
  }                                                                                                  // +27
  virtual void SaveStyleToBuffer(CByteBuffer* buffer) noexcept { m_ops.SaveStyleToBuffer(buffer); }  // +28
  virtual void LoadStyleFromBuffer(const CByteBuffer* buffer, CXError* error) noexcept {
    m_ops.LoadStyleFromBuffer(buffer, error);
  }                                                                                                      // +29
  virtual int32_t GetConstant32() noexcept { return 32; }                                                // +30
  virtual int32_t GetConstant44() noexcept { return 44; }                                                // +31
  virtual int32_t ReloadFromBinding(CXError* error) noexcept { return m_ops.ReloadFromBinding(error); }  // +32
  virtual void SetSecondNumberList(const char16_t* text) noexcept { m_ops.SetSecondNumberList(text); }   // +33
  virtual const char16_t* GetSecondNumberList() noexcept { return m_ops.GetSecondNumberList(); }         // +34
  virtual void Unused35() noexcept {}                                                                    // +35
  virtual void Unused36() noexcept {}                                                                    // +36
  virtual void Unused37() noexcept {}                                                                    // +37
  virtual void Unused38() noexcept {}                                                                    // +38
  virtual CElementFacade* GetParentControlFacade() noexcept {
    return m_ops.GetParentControlFacade();
  }  // +39: one reference
  // Mode 2 when the flag is set, else 0, with the control's own alias and its page.
  virtual void RegisterNamesAgain(int32_t flag) noexcept { m_ops.RegisterNamesAgain(flag); }        // +40
  virtual void SetBindingFlag(int32_t bit, int32_t on) noexcept { m_ops.SetBindingFlag(bit, on); }  // +41
  virtual int32_t TestBindingFlag(int32_t bit) noexcept { return m_ops.TestBindingFlag(bit); }      // +42
  virtual void SetBindingName(const char16_t* name) noexcept { m_ops.SetBindingName(name); }        // +43
  virtual const char16_t* GetBindingName() noexcept { return m_ops.GetBindingName(); }  // +44: empty when unset
  virtual void MarkPropertyModified(int32_t property) noexcept { m_ops.MarkPropertyModified(property); }  // +45
  virtual void Unused46() noexcept {}                                                                     // +46
  virtual int32_t DrawContent(int32_t x, int32_t y, void* target, int32_t argument) noexcept {
    return m_ops.DrawContent(x, y, target, argument);
  }                                    // +47
  virtual void Unused48() noexcept {}  // +48
  virtual void Unused49() noexcept {}  // +49
  virtual void Unused50() noexcept {}  // +50
  virtual void Unused51() noexcept {}  // +51
  virtual void Unused52() noexcept {}  // +52
  virtual void Unused53() noexcept {}  // +53
  virtual void Unused54() noexcept {}  // +54
  virtual void Unused55() noexcept {}  // +55

  CControl& GetControl() const { return m_ops.GetControl(); }

 private:
  CExtendedControlOperations m_ops;
};

// The control facade followed by the group (positions 117 to 172).
class CExtendedControlFacade : public TExtendedControlGroup<CControlFacade> {
 public:
  explicit CExtendedControlFacade(CControl& control);
  ~CExtendedControlFacade() override;
};

}  // namespace qz
