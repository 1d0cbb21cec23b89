/*
 * Looks up a format's generation by ascending, exclusive bounds.
 */
#include "engine/page/PageRules.h"

namespace qz {

int32_t GenerationOfFormat(uint32_t format) {
  for (const CGenerationStep& step : kGenerationSteps) {
    if (format < step.nBelow) return step.nGeneration;
  }
  // Only UINT32_MAX gets here.
  return 24;
}

}  // namespace qz
