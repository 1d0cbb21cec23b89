/*
 * Makes and resolves the short texts by which an organizer names one appointment to the browser.
 * COrgTokenRuns copies an appointment's items into a list of byte runs, DigestOf has them
 * digested, MakeText wraps the start and that digest as base64, and ReadText takes such a text
 * apart again. FindAppointmentByToken makes fresh digests of the current appointments until one
 * matches. Writing and reading must agree on the item order, the payload order and the control's
 * name, for which both free functions put an empty text when it is null.
 */
#include "controls/rich/organizer/AppointmentToken.h"

#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/control/PageEngineLink.h"
#include "controls/rich/organizer/OrganizerControl.h"
#include "foundation/errors/XError.h"
#include "foundation/host/PlanningModel.h"
#include "foundation/serial/ByteRunSource.h"
#include "foundation/time/DateTime.h"

namespace qz {

namespace {

// The runs of one appointment's items, in their order.
class COrgTokenRuns final : public IByteRunSource {
 public:
  void AddText(const char16_t* text) {
    // A null text becomes an empty run and still takes its place in the sequence: Next answers 1
    // for it, with a count of 0.
    const std::u16string_view view = text ? std::u16string_view(text) : std::u16string_view();
    Add(view.data(), view.size() * sizeof(char16_t));
  }
  void AddWord(int32_t word) { Add(&word, sizeof word); }
  void AddTime(const CDateTime& time) {
    // The two words are fed as they lie in memory, 8 bytes with the date first; changing their
    // order changes the digest of every appointment.
    const uint32_t parts[2] = {time.m_date.Word(), time.m_nMilliseconds};
    Add(parts, sizeof parts);
  }
  int32_t Next(const void** address, uint32_t* count) override {
    if (m_nNext >= m_runs.size()) return 0;
    // The address handed out points into m_runs. DigestOf adds the last run before the feeding
    // starts, so no address moves while the digest is being made.
    const std::string& run = m_runs[m_nNext++];
    *address = run.data();
    *count = uint32_t(run.size());
    return 1;
  }
  uint32_t DigestSize() override { return CAppointmentToken::kDigestSize; }
  uint8_t* DigestArea() override { return m_digest; }
  const uint8_t* Digest() const { return m_digest; }

 private:
  // Items are copied as they are read: an appointment's text lasts only until the next
  // call on it.
  void Add(const void* bytes, size_t count) { m_runs.emplace_back(static_cast<const char*>(bytes), count); }
  std::vector<std::string> m_runs;
  size_t m_nNext = 0;
  uint8_t m_digest[CAppointmentToken::kDigestSize] = {};
};

}  // namespace

bool CAppointmentToken::DigestOf(IPlanningAppointment& appointment, uint8_t (&out)[kDigestSize]) {
  COrgTokenRuns runs;
  CDateTime start;
  CDateTime end;
  appointment.GetRange(&start, &end);
  runs.AddText(appointment.GetText(kPlanningTitle));
  runs.AddWord(appointment.GetWord(kPlanningColour));
  runs.AddTime(start);
  runs.AddTime(end);
  runs.AddText(appointment.GetText(kPlanningContent));
  runs.AddText(appointment.GetText(kPlanningCategory));
  runs.AddText(appointment.GetText(kPlanningUser));
  runs.AddText(appointment.GetText(kPlanningImage));
  runs.AddWord(appointment.GetWord(kPlanningImportance));
  runs.AddText(appointment.GetText(kPlanningTooltip));
  runs.AddText(nullptr);
  runs.AddText(appointment.GetText(kPlanningResource));
  // On false, out is left as it was, so callers must stop there and not use the buffer.
  if (!FeedEnumerator(runs)) return false;
  std::memcpy(out, runs.Digest(), kDigestSize);
  return true;
}

bool CAppointmentToken::MakeText(IPlanningAppointment& appointment, CRefBuffer& out) {
  uint8_t digest[kDigestSize] = {};
  if (!DigestOf(appointment, digest)) return false;
  CDateTime start;
  CDateTime end;
  appointment.GetRange(&start, &end);
  CSerialStream& stream = Stream();
  stream.Reset();
  // These writes fix the layout ReadText expects: 4 + 4 + 20 = 28 bytes, which is kPayloadSize.
  stream.WriteDword(int32_t(start.m_date.Word()));
  stream.WriteDword(int32_t(start.m_nMilliseconds));
  stream.Write(digest, kDigestSize);
  return ToBase64(out);
}

bool CAppointmentToken::ReadText(const char* text, uint32_t& dateWord, uint32_t& milliseconds,
                                 uint8_t (&digest)[kDigestSize]) {
  dateWord = 0;
  milliseconds = 0;
  std::memset(digest, 0, kDigestSize);
  CSerialStream& stream = Stream();
  // Nothing longer than the payload is decoded.
  stream.SetPlainCeiling(kPayloadSize);
  if (ImportBase64(text) != 1) return false;
  try {
    // Read into locals first. The outputs are set after the last check, so a text that fails
    // halfway leaves them at the zeros written above.
    const uint32_t word = uint32_t(stream.ReadDwordValue());
    const uint32_t ms = uint32_t(stream.ReadDwordValue());
    uint8_t read[kDigestSize];
    stream.Read(read, kDigestSize);
    stream.DecodeCheck(0);
    // Bytes left over after the digest mean a payload of another length, which is refused even
    // when its first 28 bytes read well.
    if (stream.Remaining() != 0) return false;
    dateWord = word;
    milliseconds = ms;
    std::memcpy(digest, read, kDigestSize);
  } catch (const CXError&) {
    return false;
  }
  return true;
}

IPlanningAppointment* FindAppointmentByToken(COrganizerControl& organizer, const char* text, int32_t& index) {
  index = -1;
  const char16_t* name = organizer.GetName();
  CAppointmentToken token(name ? name : u"", RequestHolderOf(organizer));
  uint32_t dateWord = 0;
  uint32_t milliseconds = 0;
  uint8_t digest[CAppointmentToken::kDigestSize];
  if (!token.ReadText(text, dateWord, milliseconds, digest)) return nullptr;
  for (int32_t i = 0, n = organizer.GetCount(); i < n; ++i) {
    IPlanningAppointment* appointment = organizer.GetAt(i);
    if (!appointment) continue;
    CDateTime start;
    CDateTime end;
    appointment->GetRange(&start, &end);
    // The start is compared first because it costs far less than a digest. Two appointments that
    // both start at 09:00 on the same day pass this line, and their digests tell them apart.
    if (start.m_date.Word() != dateWord || start.m_nMilliseconds != milliseconds) continue;
    uint8_t own[CAppointmentToken::kDigestSize];
    // The digest object belongs to the request, not to the appointment, so a failure here ends the
    // search instead of moving on to the next entry.
    if (!token.DigestOf(*appointment, own)) return nullptr;
    if (std::memcmp(own, digest, sizeof own) == 0) {
      index = i;
      return appointment;
    }
  }
  return nullptr;
}

std::string AppointmentTokenText(COrganizerControl& organizer, IPlanningAppointment& appointment) {
  const char16_t* name = organizer.GetName();
  CAppointmentToken token(name ? name : u"", RequestHolderOf(organizer));
  CRefBuffer text;
  if (!token.MakeText(appointment, text) || !text.GetText()) return std::string();
  return std::string(text.GetText(), size_t(text.GetLength()));
}

}  // namespace qz
