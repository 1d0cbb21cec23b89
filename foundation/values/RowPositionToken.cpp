#include "foundation/values/RowPositionToken.h"

#include <cstring>

#include "foundation/errors/XError.h"
#include "foundation/values/ValueData.h"

namespace qz {

CRowPositionToken::~CRowPositionToken() {
  EmptyKeyValues();
  if (m_linkedItem) m_linkedItem->Release();
}

void CRowPositionToken::SetLinkedItem(IRowTokenObject* item) {
  if (m_linkedItem && m_linkedItem != item) m_linkedItem->Release();
  m_linkedItem = item;
}

void CRowPositionToken::EmptyKeyValues() {
  for (IRowTokenObject* value : m_keyValues) {
    if (value) value->Release();
  }
  m_keyValues.clear();
  m_keyValues.shrink_to_fit();
}

void CRowPositionToken::ClearPosition() {
  m_key.Clear();
  m_recordNumber = -1;
  std::memset(m_rowDigest, 0, sizeof m_rowDigest);
}

void CRowPositionToken::WritePayload() {
  CSerialStream& stream = Stream();
  stream.Reset();
  m_key.Save(stream);
  if (HasRecordKey()) {
    stream.WriteQword(m_recordNumber);
  } else {
    stream.Write(m_rowDigest, kDigestSize);
  }
}

namespace {

constexpr uint32_t kMaxSavedKey = CRowPositionToken::kMaxKeyBytes + CRowPositionToken::kKeyFrameBytes;

}  // namespace

bool CRowPositionToken::ToText(CRefBuffer& out) {
  WritePayload();
  if (Stream().GetLength() > kMaxSavedKey + (HasRecordKey() ? sizeof(int64_t) : kDigestSize)) return false;
  return ToBase64(out);
}

int32_t CRowPositionToken::LoadFromText(const char* text) {
  ClearPosition();
  CSerialStream& stream = Stream();
  // A payload longer than the longest key and its position is refused before it is
  // decoded: a short text could otherwise expand to a key of millions of characters.
  stream.SetPlainCeiling(kMaxSavedKey + (HasRecordKey() ? sizeof(int64_t) : kDigestSize));
  if (ImportBase64(text) != 1) return 0;
  try {
    m_key.Load(stream);
    if (stream.GetPosition() > kMaxSavedKey) {
      ClearPosition();
      return 0;
    }
    // A value that would stand for an object of this process is never read from
    // outside bytes.
    const uint8_t code = m_key.GetTypeCode();
    if (code == kTypeRuntimeObject || code == kTypeFileRef || code == kTypeFontValue || code == kTypeObject108 ||
        code == kTypeElementRef) {
      ClearPosition();
      return 0;
    }
    if (HasRecordKey()) {
      m_recordNumber = stream.ReadQwordValue();
    } else {
      stream.Read(m_rowDigest, kDigestSize);
    }
    // Exactly the payload: bytes left over mean another kind or a forged text.
    stream.DecodeCheck(0);
    if (stream.Remaining() != 0) {
      ClearPosition();
      return 0;
    }
  } catch (const CXError&) {
    ClearPosition();
    return 0;
  }
  return 1;
}

bool CRowPositionToken::IsEmptyPosition() const {
  if (!m_key.IsEmpty() && !m_key.IsNull()) return false;
  if (HasRecordKey()) return m_recordNumber == -1;
  for (const uint8_t byte : m_rowDigest) {
    if (byte != 0) return false;
  }
  return true;
}

}  // namespace qz
