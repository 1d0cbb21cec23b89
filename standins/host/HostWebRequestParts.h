#pragma once
// The stand-in request's posted field parts and offered page targets
// (HostWebRequestParts.cpp), kept per request object.
#include <cstdint>

namespace qz {
class IOutBytes;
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
// The page address of a target (position 47): "/addr/" and the target's text; the
// call is recorded as "PageAddress <target text> <escaping>".
void AnswerPageAddress(const void* request, const void* target, int32_t escaping, IOutText* out);
// The route file set for the request (position 46): 1 with its bytes, 0 when none is
// set; the call is recorded as "ReadRouteFile <target text> <format code in hex>".
int32_t AnswerRouteFile(const void* request, const void* target, uint32_t format, IOutBytes* out);
// Forgets the request's fields and calls (the request is being freed).
void ForgetRequestParts(const void* request);

}  // namespace qz::standin
