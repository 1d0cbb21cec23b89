/*
 * Runs a directory search whose whole progress lives in the caller's CFindState: the handle, the
 * masks and the last accepted entry. FindFirst tests the first entry itself and otherwise joins
 * FindNext in Advance, which steps until Accepts passes an entry and Fill copies it. An invalid
 * hSearch means that no search is open. The end and a failure both answer false, so the last
 * system error tells them apart.
 */
#include "foundation/files/FindState.h"

#include <cstring>

#include "foundation/files/FileHelpers.h"
#include "platform/SystemError.h"

namespace qz {
namespace {

namespace fs = qz::platform;

bool Accepts(const CFindState& state, const fs::FindEntry& entry) {
  if (entry.name == u"." || entry.name == u"..") return false;
  // Every must-have bit is required, while a single must-not bit rejects; a mask of 0 passes
  // everything.
  if ((entry.attributes & state.nMustHave) != state.nMustHave) return false;
  return (entry.attributes & state.nMustNotHave) == 0;
}

void Fill(CFindState& state, const fs::FindEntry& entry) {
  // Longer names are cut to 260 characters, leaving the last element of szName for the terminator.
  const size_t n = entry.name.size() < 260 ? entry.name.size() : 260;
  std::memcpy(state.szName, entry.name.data(), n * sizeof(char16_t));
  state.szName[n] = 0;
  state.nAttributes = entry.attributes;
  state.nSize = entry.size;
  // A date that cannot be converted becomes all zeros; the entry is still delivered.
  if (!FileTimeToLocalParts(entry.lastWriteTime, state.wLastWrite)) std::memset(state.wLastWrite, 0, sizeof state.wLastWrite);
  if (!FileTimeToLocalParts(entry.creationTime, state.wCreation)) std::memset(state.wCreation, 0, sizeof state.wCreation);
}

// Moves on until an entry is accepted; closes the search at its end.
bool Advance(CFindState& state, CXError* error) {
  fs::FindEntry entry;
  while (fs::FindNextFile(state.hSearch, entry)) {
    if (Accepts(state, entry)) {
      Fill(state, entry);
      return true;
    }
  }
  // Saved before FindClose can change it. The previous name is cleared only after the report has
  // used it.
  const uint32_t code = fs::GetLastSystemError();
  fs::FindClose(state.hSearch);
  state.hSearch = fs::kInvalidFileHandle;
  if (code != fs::kErrorNoMoreFiles) ReportFileFailure(error, code, kMsgFindNextFailed, state.szName);
  state.szName[0] = 0;
  fs::SetLastSystemError(code);
  return false;
}

}  // namespace

bool FindFirst(const char16_t* pattern, CFindState& state, uint32_t mustHave, uint32_t mustNotHave, CXError* error) {
  // A reused state may still hold an open search, whose handle would otherwise be lost.
  if (state.hSearch != fs::kInvalidFileHandle) FindClose(state);
  state.nMustHave = mustHave;
  state.nMustNotHave = mustNotHave;
  state.szName[0] = 0;
  fs::FindEntry entry;
  state.hSearch = fs::FindFirstFile(pattern, entry);
  if (state.hSearch == fs::kInvalidFileHandle) {
    const uint32_t code = fs::GetLastSystemError();
    // No match is a normal empty result, so it goes unreported.
    if (code != fs::kErrorFileNotFound && code != fs::kErrorNoMoreFiles) {
      ReportFileFailure(error, code, kMsgFindFirstFailed, pattern ? pattern : u"");
    }
    fs::SetLastSystemError(code);
    return false;
  }
  if (Accepts(state, entry)) {
    Fill(state, entry);
    return true;
  }
  return Advance(state, error);
}

bool FindNext(CFindState& state, CXError* error) {
  if (state.hSearch == fs::kInvalidFileHandle) {
    fs::SetLastSystemError(fs::kErrorNoMoreFiles);
    return false;
  }
  return Advance(state, error);
}

bool FindClose(CFindState& state, CXError* error) {
  if (state.hSearch == fs::kInvalidFileHandle) return true;
  const bool ok = fs::FindClose(state.hSearch);
  if (!ok) ReportFileFailure(error, fs::GetLastSystemError(), kMsgFindCloseFailed, state.szName);
  // The handle is given up even when closing failed, so a second call answers true.
  state.hSearch = fs::kInvalidFileHandle;
  return ok;
}

}  // namespace qz
