// The host calls a facade's operations by their position, so each facade keeps the
// host's order. The extended group of control operations sits right after the control
// facade's in the image facade and after the edit's first three in the edit facade;
// what follows the group must sit after all of its 56 operations.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "controls/basic/edit/EditFacade.h"
#include "controls/basic/image/ImageFacade.h"

namespace qz::test::edit_facade_slots {
namespace {

// The table position of a virtual operation, read from its member pointer (on this
// ABI the pointer word of a virtual member holds one plus the byte offset of its entry).
template <class Class, class Member>
std::ptrdiff_t EntryOf(Member Class::*member) {
  struct {
    std::uintptr_t word;
    std::ptrdiff_t adjust;
  } rep{};
  static_assert(sizeof(member) == sizeof(rep));
  std::memcpy(&rep, &member, sizeof(rep));
  EXPECT_EQ(rep.word % sizeof(void*), 1u) << "not a virtual operation";
  return static_cast<std::ptrdiff_t>((rep.word - 1) / sizeof(void*));
}

struct SlotCase {
  const char* name;
  std::ptrdiff_t entry;
  int host;  // the host's position
};

// Every position is measured from the first case's, which no destructor entry follows.
void ExpectOrder(std::initializer_list<SlotCase> cases) {
  const SlotCase& first = *cases.begin();
  for (const SlotCase& c : cases)
    EXPECT_EQ(c.entry - first.entry, c.host - first.host) << c.name << " should be at " << c.host;
}

#define QZ_SLOT(Class, op, host) \
  SlotCase { #op, EntryOf(&Class::op), host }

TEST(FacadeSlotTest, TheExtendedGroupSitsWhereEachFacadeCarriesIt) {
  ExpectOrder({
      QZ_SLOT(CEditFacade, SetInputKind, 117),
      QZ_SLOT(CEditFacade, GetEffectiveInputKind, 118),
      QZ_SLOT(CEditFacade, IsTokenInput, 119),
      QZ_SLOT(CEditFacade, SetPosition, 120),
      QZ_SLOT(CEditFacade, RunEvent, 131),
      QZ_SLOT(CEditFacade, SaveToBuffer, 146),
      QZ_SLOT(CEditFacade, GetBindingName, 164),
      QZ_SLOT(CEditFacade, DrawContent, 167),
      QZ_SLOT(CEditFacade, IsEmptyShownBlank, 176),
      QZ_SLOT(CEditFacade, SetEmptyShownBlank, 177),
      QZ_SLOT(CEditFacade, GetCurrencyFacade, 180),
      QZ_SLOT(CEditFacade, CreateMask, 183),
      QZ_SLOT(CEditFacade, GetCalendarFacade, 188),
      QZ_SLOT(CEditFacade, SetTypedText, 191),
  });
  ExpectOrder({
      QZ_SLOT(CImageFacade, SetPosition, 117),
      QZ_SLOT(CImageFacade, RunEvent, 128),
      QZ_SLOT(CImageFacade, SaveToBuffer, 143),
      QZ_SLOT(CImageFacade, GetBindingName, 161),
      QZ_SLOT(CImageFacade, DrawContent, 164),
      QZ_SLOT(CImageFacade, GetOldText1, 174),
      QZ_SLOT(CImageFacade, GetImageKind, 184),
      QZ_SLOT(CImageFacade, GetFirstImageFile, 201),
  });
  // Both facades answer the control facade's operations at the same places.
  EXPECT_EQ(EntryOf(&CEditFacade::IsDynamicCaption), EntryOf(&CImageFacade::IsDynamicCaption));
  EXPECT_EQ(EntryOf(&CEditFacade::SetInputKind), EntryOf(&CImageFacade::SetPosition));
}

}  // namespace
}  // namespace qz::test::edit_facade_slots
