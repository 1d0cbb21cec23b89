#pragma once
// The composite family as the engine meets it: the composite, the template and its
// content, the popup, the CMP control, the internal page and its description element.
// The page's opening runs the opening of its templates and internal pages: their
// declaration event, once.
#include <cstdint>

#include "controls/rich/composite/CompositeControl.h"
#include "controls/rich/internalpage/InternalPageControl.h"
#include "controls/rich/popup/PopupControl.h"
#include "engine/page/PageFacade.h"

namespace qz {

class CXError;

class CCompositeKind final : public CCompositeControl {
 public:
  explicit CCompositeKind(CElement* owner) : CCompositeControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

class CTemplateKind final : public CControlTemplate, public IPageOpeningPart {
 public:
  explicit CTemplateKind(CElement* owner) : CControlTemplate(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void RunOpening(CXError* context) override { RunDeclarationOnce(nullptr, context); }
};

class CPopupKind final : public CPopupControl {
 public:
  explicit CPopupKind(CElement* owner) : CPopupControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

class CCmpKind final : public CCmpControl {
 public:
  explicit CCmpKind(CElement* owner) : CCmpControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

class CInternalPageKind final : public CInternalPageControl, public IPageOpeningPart {
 public:
  explicit CInternalPageKind(CElement* owner) : CInternalPageControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void RunOpening(CXError* context) override { RunDeclarationOnce(nullptr, context); }
};

}  // namespace qz
