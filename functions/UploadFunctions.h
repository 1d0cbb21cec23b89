#pragma once
// The functions of the HTTP exchange itself: the uploaded files, a request parameter
// by name, answers sent instead of a page (a file, a buffer, header lines), the AJAX
// options and the site image store. The path and name rules they apply are here too,
// so that their tests can reach them directly.
#include <cstdint>
#include <string>
#include <string_view>

#include "functions/BuiltStub.h"
#include "functions/LanguageCall.h"

namespace qz {

class CXError;

// The file-name part of a name given by a browser or a page: the text after its last
// '/' or '\'. Empty when that part is empty, starts with '.', or holds ':', a control
// character or a lone surrogate (nothing safe to write under a folder).
std::u16string SafeFileName(std::u16string_view name);
// The extension of a file name (after its last '.'), when it is made of letters and
// digits only; empty otherwise.
std::u16string SafeExtension(std::u16string_view fileName);
// Whether a header line's name is an HTTP token and its value holds no control
// character but tab.
bool IsSafeAnswerHeader(std::u16string_view name, std::u16string_view value);

// The site-image path check: false (with 310176, 310173 or 310174 naming `function`,
// or the existence test's error) unless the path, '\' read as '/', has no wildcard,
// its real path (symbolic links resolved) lies strictly below the real path of `base`
// on a folder boundary, it exists when asked, and it is not a folder and its extension
// is an accepted image extension. An empty base fails without error.
bool CheckSitePath(std::u16string_view path, std::u16string_view base, bool mustExist, const char16_t* function,
                   CXError* error);

int32_t UploadedFileText1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t UploadedFileText2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t UploadedFileText3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t CopyUploadedFile3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t CopyUploadedFile4(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RequestParameterByName1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RequestParameterByName2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// Functions 86 (by position) and 196.
int32_t RequestParameterAt1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RequestParameterAt2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t CompleteRequestParameters(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// Function 89, by the number of arguments given.
int32_t ForwardToRuntimeService2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ForwardToRuntimeService3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ForwardToRuntimeService4(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ForwardToRuntimeService5(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ForwardToRuntimeService6(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// Functions 176 and 178: the controls given, for the AJAX answer.
int32_t AjaxNoteControlsFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t AjaxControlCommandFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t SendFileAnswer1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t SendFileAnswer2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t SendFileAnswer3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t SendBufferAnswer1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t SendBufferAnswer2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t SendBufferAnswer3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t AddAnswerHeaderFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t CheckBrowser1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t CheckBrowser2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t AjaxSetOption1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t AjaxSetOption0(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t StoreSiteImageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ApplySiteImageOperationFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);

inline constexpr CBuiltStub kUploadStubs[] = {
    {86, 1, &RequestParameterByName1},
    {86, 2, &RequestParameterAt1},
    {86, 3, &RequestParameterByName2},
    {86, 4, &RequestParameterAt2},
    {88, 1, &SendFileAnswer1},
    {88, 2, &SendFileAnswer2},
    {88, 3, &SendFileAnswer3},
    {89, 1, &ForwardToRuntimeService2},
    {89, 2, &ForwardToRuntimeService3},
    {89, 3, &ForwardToRuntimeService4},
    {89, 4, &ForwardToRuntimeService5},
    {89, 5, &ForwardToRuntimeService6},
    {91, 1, &UploadedFileText1},
    {91, 2, &UploadedFileText2},
    {91, 3, &UploadedFileText3},
    {94, 1, &CopyUploadedFile3},
    {94, 2, &CopyUploadedFile4},
    {131, 1, &SendBufferAnswer1},
    {131, 2, &SendBufferAnswer2},
    {131, 3, &SendBufferAnswer3},
    {176, 1, &AjaxNoteControlsFunction},
    {178, 1, &AjaxControlCommandFunction},
    {179, 1, &CheckBrowser1},
    {179, 2, &CheckBrowser2},
    {196, 1, &CompleteRequestParameters},
    {257, 1, &StoreSiteImageFunction},
    {258, 1, &ApplySiteImageOperationFunction},
    {275, 1, &AjaxSetOption1},
    {275, 2, &AjaxSetOption0},
    {321, 1, &AddAnswerHeaderFunction},
};

}  // namespace qz
