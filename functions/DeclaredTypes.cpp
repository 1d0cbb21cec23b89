#include "functions/DeclaredTypes.h"

namespace qz {
namespace {

// Identity, name, flags and kind words of each type. The value functions, the creator
// rows and the property rows are added with the value objects of the two types.
const CDeclaredTypeDescriptor gstUploadedFileType = {
    988, {0, 0}, "+:031:0:PAGE:FichierUpload\xC3\xA9", 0xEB200295u, 0x81, 2,
};
const CDeclaredTypeDescriptor gstScheduledTaskType = {
    991, {0, 0}, "+:031:1:PAGE:serveurAppliT\xC3\xA2" "chePlanifi\xC3\xA9" "e", 0xEB200294u, 0x81, 2,
};

}  // namespace

const CDeclaredTypeDescriptor* const gstDeclaredTypes[kDeclaredTypeCount] = {&gstUploadedFileType,
                                                                             &gstScheduledTaskType};

}  // namespace qz
