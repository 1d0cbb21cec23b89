#pragma once
// The static text family and the clickable controls as the engine meets them: the
// controls' classes with the answers the page engine gives them (the page address of
// the HTML static's "[%URL()%]"). Elements of the registry's rows 3, 4, 12, 13, 16
// and 17 are of these classes (CreateStatic, CreateButton, CreateHtmlText,
// CreateHorizontalRule, CreateLink, CreateHtmlStatic).
#include <cstdint>
#include <memory>
#include <string>

#include "controls/basic/button/ButtonControl.h"
#include "controls/basic/static/StaticControl.h"
#include "engine/browser/ClientState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

class CStaticKind final : public CStaticControl, public ITrackedKind {
 public:
  explicit CStaticKind(CElement* owner) : CStaticControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

class CHtmlKind final : public CHtmlControl, public ITrackedKind {
 public:
  explicit CHtmlKind(CElement* owner) : CHtmlControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

class CHorizontalRuleKind final : public CHorizontalRuleControl, public ITrackedKind {
 public:
  explicit CHorizontalRuleKind(CElement* owner) : CHorizontalRuleControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

class CHtmlStaticKind final : public CHtmlStaticControl, public ITrackedKind {
 public:
  explicit CHtmlStaticKind(CElement* owner) : CHtmlStaticControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

 protected:
  // The address of the control's page through the current request.
  bool GetPageAddress(std::u16string& out) override;
};

// What the browser keeps of a button or a link is the plain client state of the
// control: the common writer answers from the control's properties.
template <class Control>
class CClickableKind : public Control, public ITrackedKind {
 public:
  explicit CClickableKind(CElement* owner) : Control(owner) {}

  // The browser-state writer, made on first use.
  CClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CClientState>(this);
    return *m_pClientState;
  }

 private:
  std::unique_ptr<CClientState> m_pClientState;
};

class CButtonKind final : public CClickableKind<CButtonControl> {
 public:
  explicit CButtonKind(CElement* owner) : CClickableKind(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

class CLinkKind final : public CClickableKind<CLinkControl> {
 public:
  explicit CLinkKind(CElement* owner) : CClickableKind(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

}  // namespace qz
