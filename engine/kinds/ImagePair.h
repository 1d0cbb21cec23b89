#pragma once
// The whole-element part of the kinds drawn as an image: their client parts 14 and 15
// as a pair.
#include "engine/ajax/AjaxAnswerWriter.h"

namespace qz {

inline void WriteImagePair(CAjaxAnswerWriter& writer, CElement* element) {
  constexpr int32_t kQueryImagePair1 = 14;
  constexpr int32_t kQueryImagePair2 = 15;
  writer.Raw("<PROP NUM=\"-1\">[");
  writer.WriteClientPart(element, kQueryImagePair1);
  writer.AppendByte(',');
  writer.WriteClientPart(element, kQueryImagePair2);
  writer.Raw("]</PROP>");
}

}  // namespace qz
