#pragma once
// Small language functions on one control or on the running call (PaneFunctions.cpp):
// scrolling and stepping a banner (336 to 341), the palette's shade colours (254),
// adding, toggling and removing words of a control's word-list property (315 to 317)
// and pausing the running code (23).
#include <array>
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

// The shade colours: per colour index (0 to 40) the palette numbers of shades 1 to 3.
inline constexpr int32_t kShadeColourCount = 41;
extern const std::array<std::array<int32_t, 3>, kShadeColourCount> gstShadeColourTable;
// The colour answered when a shade cannot be resolved.
inline constexpr uint32_t kDefaultShadeColour = 0;

QZ_STUB_WORK(BannerStartScrolling)
QZ_STUB_WORK(BannerStopScrolling)
QZ_STUB_WORK(BannerFirstPane)
QZ_STUB_WORK(BannerNextPane)
QZ_STUB_WORK(BannerPreviousPane)
QZ_STUB_WORK(BannerLastPane)
QZ_STUB_WORK(ShadeColourOfShade)
QZ_STUB_WORK(ShadeColour)
QZ_STUB_WORK(AddPropertyWords)
QZ_STUB_WORK(TogglePropertyWords)
QZ_STUB_WORK(RemovePropertyWords)
QZ_STUB_WORK(PauseNow)
QZ_STUB_WORK(PauseFor)

inline constexpr CBuiltStub kPaneStubs[] = {
    {336, 1, &BannerStartScrolling}, {337, 1, &BannerStopScrolling}, {338, 1, &BannerFirstPane},
    {339, 1, &BannerNextPane},       {340, 1, &BannerPreviousPane},  {341, 1, &BannerLastPane},
    {254, 1, &ShadeColourOfShade},   {254, 2, &ShadeColour},         {315, 1, &AddPropertyWords},
    {316, 1, &TogglePropertyWords},  {317, 1, &RemovePropertyWords}, {23, 1, &PauseNow},
    {23, 2, &PauseFor},
};

}  // namespace qz
