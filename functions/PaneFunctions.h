#pragma once
// Small language functions on one control or on the running call (PaneFunctions.cpp):
// scrolling and stepping a banner (336 to 341), the palette's shade colours (254),
// adding, toggling and removing words of a control's word-list property (315 to 317),
// pausing the running code (23), opening and showing popups in the browser (280, 281,
// 286) and the request's level (187).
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
QZ_STUB_WORK(ReadRequestLevel)
QZ_STUB_WORK(SetRequestLevel)

// The forms of 280 (a page), 281 (a popup control) and 286 (a popup control shown with
// an effect) by the number of arguments they give; the others take their defaults.
template <int Given>
int32_t OpenPopupPageForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
template <int Given>
int32_t OpenPopupControlForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
template <int Given>
int32_t ShowPopupControlForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);

inline constexpr CBuiltStub kPaneStubs[] = {
    {336, 1, &BannerStartScrolling}, {337, 1, &BannerStopScrolling}, {338, 1, &BannerFirstPane},
    {339, 1, &BannerNextPane},       {340, 1, &BannerPreviousPane},  {341, 1, &BannerLastPane},
    {254, 1, &ShadeColourOfShade},   {254, 2, &ShadeColour},         {315, 1, &AddPropertyWords},
    {316, 1, &TogglePropertyWords},  {317, 1, &RemovePropertyWords}, {23, 1, &PauseNow},
    {23, 2, &PauseFor},
    {187, 1, &ReadRequestLevel},           {187, 2, &SetRequestLevel},
    {280, 1, &OpenPopupPageForm<1>},       {280, 2, &OpenPopupPageForm<5>},
    {280, 3, &OpenPopupPageForm<4>},       {280, 4, &OpenPopupPageForm<3>},
    {280, 5, &OpenPopupPageForm<2>},       {281, 1, &OpenPopupControlForm<1>},
    {281, 2, &OpenPopupControlForm<2>},    {281, 3, &OpenPopupControlForm<3>},
    {281, 4, &OpenPopupControlForm<4>},    {286, 1, &ShowPopupControlForm<1>},
    {286, 2, &ShowPopupControlForm<2>},    {286, 3, &ShowPopupControlForm<3>},
    {286, 4, &ShowPopupControlForm<4>},
};

}  // namespace qz
