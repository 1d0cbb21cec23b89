/*
 * Passes stream calls on to one target and supplies a fixed answer when there is none. The target
 * comes from the constructor, or is a file stream that the first Open makes on demand. Apart from
 * Open, no stream operation creates a target, so calls made before it get the fixed answers.
 * Whichever way the target came, the forwarder holds one reference on it, and ReleaseTarget gives
 * that back.
 */
#include "foundation/files/StreamForwarder.h"

#include <new>

#include "foundation/files/FileStream.h"

namespace qz {

CStreamForwarder::CStreamForwarder(IXStream* target) : m_pTarget(target) {
  // The caller keeps its own reference; this one is the forwarder's, and m_bOwned stays false
  // because the stream was made elsewhere.
  if (m_pTarget) m_pTarget->AddRef();
}

CStreamForwarder::~CStreamForwarder() { ReleaseTarget(); }

void CStreamForwarder::ReleaseTarget() {
  if (m_pTarget) m_pTarget->Release();
  // Cleared so that a second call, or the destructor after an explicit release, doesn't give the
  // reference back twice.
  m_pTarget = nullptr;
  m_bOwned = false;
}

bool CStreamForwarder::CreateTarget() {
  // The new stream is made before the old one is given back, so a failed allocation leaves the
  // present target in place.
  IXStream* stream = new (std::nothrow) CFileStream();
  if (!stream) return false;
  ReleaseTarget();
  // No AddRef here, unlike in the constructor: the forwarder takes over the reference the new
  // stream starts with.
  m_pTarget = stream;
  m_bOwned = true;
  return true;
}

int32_t CStreamForwarder::Open(const char16_t* path, uint32_t access, uint32_t share, uint32_t creation,
                               uint32_t flags, int32_t* created) {
  // A target already present is reused, whoever made it. A file stream made here stays the target
  // even if its Open fails, and the next Open goes to it again.
  if (!m_pTarget && !CreateTarget()) return 0;
  return m_pTarget->Open(path, access, share, creation, flags, created);
}

int32_t CStreamForwarder::Close() { return m_pTarget ? m_pTarget->Close() : 0; }
int32_t CStreamForwarder::Reopen(uint32_t access, uint32_t share, uint32_t creation, uint32_t flags) {
  return m_pTarget ? m_pTarget->Reopen(access, share, creation, flags) : 0;
}
int32_t CStreamForwarder::Write(const void* data, uint32_t count, uint32_t* written) {
  return m_pTarget ? m_pTarget->Write(data, count, written) : 0;
}
int32_t CStreamForwarder::WriteAt(uint64_t offset, const void* data, uint32_t count, uint32_t* written) {
  return m_pTarget ? m_pTarget->WriteAt(offset, data, count, written) : 0;
}
int32_t CStreamForwarder::Read(void* buffer, uint32_t count, uint32_t* read) {
  return m_pTarget ? m_pTarget->Read(buffer, count, read) : 0;
}
int32_t CStreamForwarder::ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* read) {
  return m_pTarget ? m_pTarget->ReadAt(offset, buffer, count, read) : 0;
}
int32_t CStreamForwarder::Seek(int64_t offset, uint32_t origin) {
  return m_pTarget ? m_pTarget->Seek(offset, origin) : 0;
}
// kStreamInvalidSize keeps a missing target apart from an empty stream, whose size is 0.
uint64_t CStreamForwarder::GetSize() { return m_pTarget ? m_pTarget->GetSize() : kStreamInvalidSize; }
uint64_t CStreamForwarder::SeekToEnd() { return m_pTarget ? m_pTarget->SeekToEnd() : kStreamInvalidSize; }
int32_t CStreamForwarder::Flush() { return m_pTarget ? m_pTarget->Flush() : 0; }
int32_t CStreamForwarder::SetEnd(int64_t offset, uint32_t origin) {
  return m_pTarget ? m_pTarget->SetEnd(offset, origin) : 0;
}
int32_t CStreamForwarder::ExtendBy(uint64_t count) { return m_pTarget ? m_pTarget->ExtendBy(count) : 0; }
// The target may consume the argument list, so the caller must not read from args again after this
// call.
int32_t CStreamForwarder::WriteFormattedV(const char16_t* format, va_list args) {
  return m_pTarget ? m_pTarget->WriteFormattedV(format, args) : 0;
}
int32_t CStreamForwarder::WriteFormattedNarrowV(const char* format, va_list args) {
  return m_pTarget ? m_pTarget->WriteFormattedNarrowV(format, args) : 0;
}
int32_t CStreamForwarder::ReadLine(char16_t* buffer, int32_t capacity, bool* truncated, uint32_t flags) {
  return m_pTarget ? m_pTarget->ReadLine(buffer, capacity, truncated, flags) : 0;
}
int32_t CStreamForwarder::ReadLine(char* buffer, int32_t capacity, bool* truncated, uint32_t flags) {
  return m_pTarget ? m_pTarget->ReadLine(buffer, capacity, truncated, flags) : 0;
}
int32_t CStreamForwarder::ReadLineWide(char16_t* buffer, int32_t capacity, bool* truncated) {
  return m_pTarget ? m_pTarget->ReadLine(buffer, capacity, truncated, 0) : 0;
}
int32_t CStreamForwarder::LockRangeReported(uint64_t offset, uint64_t count) {
  return m_pTarget ? m_pTarget->LockRangeReported(offset, count) : 0;
}
int32_t CStreamForwarder::UnlockRangeReported(uint64_t offset, uint64_t count) {
  return m_pTarget ? m_pTarget->UnlockRangeReported(offset, count) : 0;
}
int32_t CStreamForwarder::LockRange(uint64_t offset, uint64_t count) {
  return m_pTarget ? m_pTarget->LockRange(offset, count) : 0;
}
int32_t CStreamForwarder::UnlockRange(uint64_t offset, uint64_t count) {
  return m_pTarget ? m_pTarget->UnlockRange(offset, count) : 0;
}
// Null without a target, where the memory streams answer an empty text for a missing path; callers
// have to test for it.
const char16_t* CStreamForwarder::GetPath() const { return m_pTarget ? m_pTarget->GetPath() : nullptr; }
// 0 is also the position at the start of an open stream; IsOpen tells the two cases apart.
uint64_t CStreamForwarder::GetPosition() const { return m_pTarget ? m_pTarget->GetPosition() : 0; }
bool CStreamForwarder::IsOpen() const { return m_pTarget && m_pTarget->IsOpen(); }
// The error object is the target's, so the pointer should be fetched again after the target has
// been released or replaced.
CXError* CStreamForwarder::GetError() const { return m_pTarget ? m_pTarget->GetError() : nullptr; }
CXError* CStreamForwarder::GetError2() const { return m_pTarget ? m_pTarget->GetError2() : nullptr; }
void CStreamForwarder::SetPath(const char16_t* path) {
  // Without a target the path is dropped, not kept for a later Open.
  if (m_pTarget) m_pTarget->SetPath(path);
}
uint32_t CStreamForwarder::GetAccess() const { return m_pTarget ? m_pTarget->GetAccess() : 0; }
int32_t CStreamForwarder::GetPathFromHandle(char16_t* out) {
  return m_pTarget ? m_pTarget->GetPathFromHandle(out) : 0;
}
int32_t CStreamForwarder::LockWhole(int32_t lock, int32_t exclusive) {
  return m_pTarget ? m_pTarget->LockWhole(lock, exclusive) : 0;
}
int32_t CStreamForwarder::Preallocate(uint64_t size) { return m_pTarget ? m_pTarget->Preallocate(size) : 0; }
// The answer is the target's, not this forwarder: with one forwarder behind another, the question
// travels down to the innermost target, and an empty end gives null.
IXStream* CStreamForwarder::Self() { return m_pTarget ? m_pTarget->Self() : nullptr; }

}  // namespace qz
