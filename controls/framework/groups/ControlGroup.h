#pragma once
// CControlGroup: a named group of a page's controls, addressed by the language as one
// element. Its property operations forward to the page, which applies them to every
// member (writes) or asks the members in order (reads). Membership is the page's:
// the group keeps nothing but its name.
#include <cstdint>

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz {

class CControlGroup final : public CElement {
 public:
  explicit CControlGroup(CElement* owner, const char16_t* name = nullptr);

  int32_t GetTypeCode() const override { return kTypeCode; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  CControlGroup* AsGroup() override { return this; }

  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) override;
  void GetPropertyByNumber(int32_t property, CValue& result) override;
  void SetFont(const LOGFONTW& /*font*/, const char16_t* /*sizeText*/, const char16_t* /*faceText*/,
               uint32_t /*colour*/) override {
    PropertyNotImplemented();
  }
  void GetFont(LOGFONTW& /*font*/, CRefString* /*sizeText*/, CRefString* /*faceText*/) override {
    PropertyNotImplemented();
  }
  int32_t SetStateWord(int32_t mode) override;
  [[nodiscard]] int32_t ResolveBinding(CXError* error) override;
  // The page's group application of a binding text, with the error object.
  [[nodiscard]] int32_t ApplyBindingText(const char16_t* text, CXError* error) override;

  // How the group treats a property, from the group's table.
  enum class Forward : uint8_t { None, Both, GetOnly, Own };
  static Forward ForwardingOf(int32_t property);

  static constexpr int32_t kTypeCode = kTypeGroup;

 private:
  IPageSite* Page();
};

// The registry's creator (rows 0 and 58): a group with the owner and no name; the
// caller owns its one reference.
int32_t CreateControlGroup(CElement** out, CElement* parent);

}  // namespace qz
