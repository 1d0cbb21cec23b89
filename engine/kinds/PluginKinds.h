#pragma once
// The plug-in and applet controls as the engine meets them. Elements of the registry's
// rows 19 (FLASH), 48 (FLEX) and 46 (SL) are the FLASH family's classes with change
// tracking; rows 15 (JAVA) and 10 (FSTC) are edit controls under their own codes and
// answer the engine's questions about an edit as the edit does (CreateFlash, CreateFlex,
// CreateSl, CreateApplet, CreateFormattedStatic).
#include <cstdint>

#include "controls/basic/plugin/PluginControls.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/kinds/EditKind.h"
#include "engine/kinds/EditTokenState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

template <class Base>
class CPluginKind final : public Base, public ITrackedKind {
 public:
  explicit CPluginKind(CElement* owner) : Base(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

template <class Base>
class CEditFamilyKind final : public Base, public ITrackedKind, public IAjaxEditKind {
 public:
  explicit CEditFamilyKind(CElement* owner) : Base(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override { return MakeEditEventHelper(*this, mode); }

  uint32_t GetTrackingOptions() override { return Base::GetOptions(); }
  void GetAssistedInputWords(int32_t (&words)[5]) override { Base::GetAssistedInputWordsOf(words); }
  int32_t GetEffectiveInputKind() override { return Base::GetEffectiveInputKind(); }
  int32_t GetDisplayModeWord() override { return Base::GetModeWord(); }

 protected:
  int32_t GetPageDescriptionFormat() override { return PageDescriptionFormatOf(*this); }
};

using CFlashKind = CPluginKind<CFlashControl>;
using CFlexKind = CPluginKind<CFlexControl>;
using CSlKind = CPluginKind<CSlControl>;
using CAppletKind = CEditFamilyKind<CJavaAppletControl>;
using CFstcKind = CEditFamilyKind<CFstcControl>;

}  // namespace qz
