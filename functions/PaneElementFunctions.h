#pragma once
// Language functions that address one element of the page (PaneElementFunctions.cpp):
// a group's or a container's members as element structures (54), a table's column
// (55) and the element that holds a control (57) as structures, counting a group's
// members and testing a name (77, 61), stepping an animated image (231 to 238) and
// the current row of the table whose code runs (318); the element whose code runs, for
// the forms of other functions that take no control.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

class CElement;
class CLanguageCall;

// Hands back (result code 140) a new structure of the runtime: member 0 the element's
// name, member 1 its facade; an empty name and no facade without element. A host that
// makes no structure gets the null object, after 310027.
void HandBackElementStructure(const CLanguageCall& call, CElement* element);

// The element whose code the call runs in (the call interface's code owner); null
// when none.
CElement* GetCurrentElement(const CLanguageCall& call);
// That element when it is a visual element (a control); null otherwise.
CElement* GetCurrentControl(const CLanguageCall& call);

QZ_STUB_WORK(GroupMemberStructure)
QZ_STUB_WORK(TableColumnStructure)
QZ_STUB_WORK(HolderStructure)
QZ_STUB_WORK(IsControlOrGroupName)
QZ_STUB_WORK(CountGroupMembers)
QZ_STUB_WORK(AnimateImageWithCommand)
QZ_STUB_WORK(StartImageAnimation)
QZ_STUB_WORK(StopImageAnimation)
QZ_STUB_WORK(FirstAnimatedImage)
QZ_STUB_WORK(PreviousAnimatedImage)
QZ_STUB_WORK(NextAnimatedImage)
QZ_STUB_WORK(LastAnimatedImage)
QZ_STUB_WORK(SetAnimatedImageNumber)
QZ_STUB_WORK(AnimatedImageNumber)
QZ_STUB_WORK(AnimatedImageCount)
QZ_STUB_WORK(CurrentTableRowOfCode)

inline constexpr CBuiltStub kPaneElementStubs[] = {
    {54, 1, &GroupMemberStructure},      {55, 1, &TableColumnStructure},   {57, 1, &HolderStructure},
    {61, 1, &IsControlOrGroupName},      {77, 1, &CountGroupMembers},      {231, 1, &AnimateImageWithCommand},
    {231, 2, &StartImageAnimation},      {232, 1, &StopImageAnimation},    {233, 1, &FirstAnimatedImage},
    {234, 1, &PreviousAnimatedImage},    {235, 1, &NextAnimatedImage},     {236, 1, &LastAnimatedImage},
    {237, 1, &SetAnimatedImageNumber},   {237, 2, &AnimatedImageNumber},   {238, 1, &AnimatedImageCount},
    {318, 1, &CurrentTableRowOfCode},
};

}  // namespace qz
