/*
 * Defines two zero-filled tables; the header's extern declarations give them external linkage.
 */
#include "controls/framework/PropertyTable.h"

namespace qz {

const CPropertyRow gstPropertyTable[kPropertyCount] = {};
const uint8_t gabyCapabilityMatrix[kPropertyCount * kCapabilityTypeCount] = {};

}  // namespace qz
