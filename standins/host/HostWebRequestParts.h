#pragma once
// The stand-in request's posted field parts and offered page targets
// (HostWebRequestParts.cpp), kept per request object.
#include <cstdint>

namespace qz {
class IOutText;
}

namespace qz::standin {

// What the stand-in name parser answers (kept as the parts' number).
inline constexpr int32_t kStubNameParserAnswer = 73;

// The three parts of the field set for the request (empty texts when none); 1 when
// the field was set, else 0.
int32_t ReadRequestFieldParts(const void* request, const char* name, IOutText* first, IOutText* second,
                              IOutText* third);
// Records a page target offered to the request with the value given with it.
void RecordOfferedTarget(const void* request, const void* target, intptr_t value);
// The request's name parser (an IUrlPartsProvider), or null while it has none.
void* RequestNameParser(const void* request);
// Forgets the request's fields and calls (the request is being freed).
void ForgetRequestParts(const void* request);

}  // namespace qz::standin
