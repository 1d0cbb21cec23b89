#pragma once
// CAppointmentToken: how an organizer names an appointment to the browser during AJAX
// exchanges. The token's payload is the appointment's start (its date word, then its
// milliseconds, 32 bits each) and a 20-byte digest of twelve of its items made by the
// current request's digest object, scrambled with the control's name as key and sent
// as base64. The same appointment gives the same text from one request to the next as
// long as the items do not change; a text that no longer matches names nothing.
//
// The items, in this order: the title, the colour word, the start and the end (date
// word and milliseconds each), the content, the category, the user identifier, the
// image, the importance word, the tooltip, the empty text (an item this planning
// interface does not carry, fed as an absent text is) and the resource. Texts are fed
// as their UTF-16 code units. A token names a place to show, never a right: what it
// finds is an appointment of the control's own planning object.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/serial/StateToken.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {

class COrganizerControl;
class IPlanningAppointment;

class CAppointmentToken final : public CStateToken {
 public:
  static constexpr size_t kDigestSize = 20;
  static constexpr uint32_t kPayloadSize = 8 + kDigestSize;

  CAppointmentToken(const char16_t* controlName, IRequestHolder* requests) : CStateToken(controlName, requests) {}

  // The digest of the appointment's items; false when the request has no digest object.
  bool DigestOf(IPlanningAppointment& appointment, uint8_t (&out)[kDigestSize]);
  // The appointment's token text; false when no digest could be made.
  bool MakeText(IPlanningAppointment& appointment, CRefBuffer& out);
  // The start and digest a token text holds. False, with both zero, for a text that is
  // not strict base64, does not decode with this token's key or does not hold exactly
  // the payload.
  bool ReadText(const char* text, uint32_t& dateWord, uint32_t& milliseconds, uint8_t (&digest)[kDigestSize]);
};

// The first appointment of the organizer's planning object whose start and digest are
// those the token text holds (its index in `index`); null (index -1) when none.
IPlanningAppointment* FindAppointmentByToken(COrganizerControl& organizer, const char* text, int32_t& index);
// The token text of an appointment of the organizer ("" when none could be made).
std::string AppointmentTokenText(COrganizerControl& organizer, IPlanningAppointment& appointment);

}  // namespace qz
