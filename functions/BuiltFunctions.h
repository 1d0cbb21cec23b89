#pragma once
// The language functions whose work this module does today, by function and form. Every
// other stub of the catalogue takes the not-built route (EntryStubs.cpp).
#include <cstdint>

#include "functions/ImageFunctions.h"
#include "functions/LanguageCall.h"
#include "functions/ListFunctions.h"
#include "functions/UploadFunctions.h"
#include "functions/table/Catalogue.h"

namespace qz {

// A stub's work: the call, one pointer per declared argument (as many as the stub's
// overloads declare; the caller has checked that the call carries them) and the result
// word of the stub's overloads.
using StubWorkFn = int32_t (*)(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);

// The one route of every function whose work is not in this module yet: error 310188
// naming the function (its number when the host gives no name), and the neutral result
// of the result word. Stubs whose checks are built take it once their checks pass.
int32_t FunctionNotBuiltYet(const CLanguageCall& call, uint32_t resultWord);

int32_t CountComponentCalls(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t WrapInEscV(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t AnswerTrue(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ReadUserAgent(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t WrapInEscI(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ShareTextIntoComponent(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t EnclosingTabPaneName(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t NthHttpVariable(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t KeepPendingText(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// Functions 1 and 35: the text and the further arguments, one per line, written to the
// current request's answer with the flag 0 (function 1) or 1 (function 35).
int32_t WriteAnswerLines0(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t WriteAnswerLines1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// Checking stubs: the argument checks of the stub; the work after them is not built yet.
int32_t CheckTreeView(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t CheckPathIsText(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t CheckCalendar(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);

// The page and navigation functions (PageFunctions.cpp).
int32_t DisplayPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t OpenPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ClosePageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ClosePageWithValueFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ShowCurrentPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// Function 348: the current page (no argument) or the named one closes with argument 2.
int32_t CloseCurrentPageWithValue(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ClosePageWithValues(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t UsePageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t CurrentPageAddress(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t NamedPageAddress(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t NamedPageAddressInForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t WebFolderAddress(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t WebFolderDirectory(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t WebFolderDirectoryAsAsked(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ShowPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ImageMapClickX(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ImageMapClickY(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RedirectToUrl1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RedirectToUrl2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RedirectToUrl3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RunPageForIntegerFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RunPageModalFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t CloseModalPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ServerAddressFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ServerAddressWithPath(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RefreshPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RefreshPageAsAsked(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t FetchUrl1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t FetchUrl2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t FetchUrl3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);

struct CBuiltStub {
  uint32_t nFunction;
  uint32_t nForm;  // from 1
  StubWorkFn pfnWork;
};

// The built stubs. A function that shares another's stubs (an alias, or "as function n")
// is built with it.
inline constexpr CBuiltStub kBuiltStubs[] = {
    {1, 1, &WriteAnswerLines0},       //
    {35, 1, &WriteAnswerLines1},      //
    {60, 1, &CopyControlPictureForm<2>},
    {60, 2, &CopyControlPictureForm<3>},
    {60, 3, &CopyControlPictureForm<4>},
    {60, 4, &CopyControlPictureForm<5>},
    {60, 5, &CopyControlPictureForm<6>},
    {60, 6, &CopyControlPictureForm<7>},
    {60, 7, &CopyControlPictureForm<8>},
    {60, 8, &CopyControlPictureForm<9>},
    {60, 9, &CopyControlPictureForm<10>},
    {60, 19, &CopyControlPictureForm<11>},
    {60, 21, &CopyImagePictureForm<2>},
    {60, 22, &CopyImagePictureForm<3>},
    {60, 23, &CopyImagePictureForm<4>},
    {60, 24, &CopyImagePictureForm<5>},
    {60, 25, &CopyImagePictureForm<6>},
    {60, 26, &CopyImagePictureForm<7>},
    {60, 27, &CopyImagePictureForm<8>},
    {60, 28, &CopyImagePictureForm<9>},
    {60, 29, &CopyImagePictureForm<10>},
    {64, 1, &SaveControlPictureForm<2>},
    {64, 2, &SaveControlPictureForm<3>},
    {64, 3, &SaveControlPictureForm<4>},
    {64, 4, &SaveControlPictureForm<5>},
    {66, 1, &CountComponentCalls},    //
    {73, 1, &WrapInEscV},             //
    {85, 1, &AnswerTrue},             //
    {87, 1, &DisplayPageFunction},    // also 100, 349, 350, 351
    {95, 1, &OpenPageFunction},       //
    {96, 1, &ClosePageFunction},      //
    {96, 2, &ClosePageWithValueFunction},
    {98, 1, &ShowCurrentPageFunction},  // also 99
    {98, 2, &ShowPageFunction},       //
    {101, 1, &UsePageFunction},       // also 102, 166
    {103, 1, &CurrentPageAddress},    //
    {103, 2, &NamedPageAddress},      //
    {103, 3, &NamedPageAddressInForm},
    {104, 1, &WebFolderAddress},      // also 125
    {119, 1, &ReadUserAgent},         //
    {123, 1, &WebFolderDirectory},    //
    {123, 2, &WebFolderDirectoryAsAsked},
    {124, 1, &ServerAddressFunction}, //
    {124, 2, &ServerAddressWithPath}, //
    {126, 1, &RefreshPageFunction},   // also 165
    {126, 2, &RefreshPageAsAsked},    //
    {132, 1, &ImageMapClickX},        //
    {133, 1, &ImageMapClickY},        //
    {135, 1, &RedirectToUrl1},        // also 137, 138
    {135, 2, &RedirectToUrl2},        //
    {135, 3, &RedirectToUrl3},        //
    {136, 1, &FetchUrl1},             // also 139, 140
    {136, 2, &FetchUrl2},             //
    {136, 3, &FetchUrl3},             //
    {144, 1, &CheckTreeView},         //
    {146, 1, &CheckTreeView},         //
    {148, 1, &CheckTreeView},         //
    {153, 2, &CheckPathIsText},       //
    {154, 1, &CheckTreeView},         //
    {155, 1, &CheckTreeView},         //
    {158, 1, &CheckTreeView},         //
    {161, 1, &CheckTreeView},         //
    {167, 1, &WrapInEscI},            //
    {177, 1, &RunPageForIntegerFunction},
    {186, 1, &ShareTextIntoComponent},//
    {189, 1, &RunPageModalFunction},  // also 347
    {192, 1, &CloseModalPageFunction},
    {192, 2, &CloseModalPageFunction},
    {193, 1, &EnclosingTabPaneName},  //
    {198, 1, &CheckCalendar},         //
    {199, 1, &CheckCalendar},         //
    {320, 2, &NthHttpVariable},       //
    {343, 1, &KeepPendingText},       //
    {348, 1, &CloseCurrentPageWithValue},
    {348, 2, &ClosePageWithValues},   //
    {348, 3, &ClosePageWithValues},   //
    // Uploads, request parameters, answers and site images (UploadFunctions.cpp).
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
    // Lists, tables and loopers (ListFunctions.cpp, TableFunctions.cpp). The functions that
    // share these stubs (107 to 117, 121, 122, 129, 174, 203, 256, 267, 268, 276, 277, 306
    // and 344) are built with them.
    {5, 1, &ListDeleteTableRow1},
    {5, 2, &ListDeleteTableRow2},
    {6, 1, &ListAddItems1},
    {6, 2, &ListAddItems2},
    {7, 1, &ListSelectedRowNumber1},
    {7, 2, &ListSelectedRowNumber2},
    {8, 1, &ListDeleteRow1},
    {8, 2, &ListDeleteRow2},
    {10, 1, &ListModifyItem2},
    {10, 2, &ListModifyItem3},
    {11, 1, &ListDeleteAll},
    {11, 2, &ListDeleteAll},
    {12, 1, &ListSelectRows},
    {12, 2, &ListSelectAll},
    {13, 1, &ListClearSelection},
    {13, 2, &ListDeselectRows},
    {14, 1, &ListRowCount},
    {16, 1, &ListAddTableRowFromText1},
    {16, 2, &ListAddTableRowFromText2},
    {17, 1, &TableDeleteAllRows},
    {18, 1, &TableRowCount},
    {18, 2, &TableFigure},
    {19, 1, &TableNth1},
    {19, 2, &TableNth2},
    {19, 3, &TableNth3},
    {20, 1, &TableSelectAll},
    {20, 2, &TableSelectRows},
    {21, 1, &TableClearSelection},
    {21, 2, &TableDeselectRows},
    {22, 1, &ListDisplayRow},
    {22, 2, &ListBrowseDefault},
    {22, 3, &ListBrowseCommand},
    {24, 1, &ListFirstDisplayedRow},
    {24, 2, &ListScrollToRow},
    {28, 1, &ListAddRowFromArguments},
    {29, 1, &ListSortByKeys},
    {29, 2, &ListSortByKeyText},
    {29, 3, &ListSortWithFlag},
    {29, 4, &ListSortKeyTextWithFlag},
    {30, 1, &TableSearchColumn2},
    {30, 2, &TableSearchColumn3},
    {30, 3, &TableSearchColumn4},
    {31, 1, &ListInsertRowFromArguments1},
    {31, 2, &ListInsertRowFromArguments2},
    {32, 1, &TableCurrentRecordNumber},
    {33, 1, &TableFirstDisplayedRow},
    {33, 2, &TableShowRowFirst},
    {33, 3, &TablePosition},
    {36, 1, &ListSeek2},
    {36, 2, &ListSeek3},
    {36, 3, &ListSeek4},
    {37, 1, &ListModifyRowFromArguments},
    {52, 1, &ListCountSelected},
    {58, 1, &TableColumnPosition2},
    {58, 2, &TableColumnPosition3},
    {62, 1, &ListSearchOption1},
    {62, 2, &ListSearchOption2},
    {63, 1, &ListInsertItem2},
    {63, 2, &ListInsertItem3},
    {67, 1, &ListModifyRowFromText1},
    {67, 2, &ListModifyRowFromText2},
    {67, 3, &ListModifyRowFromText3},
    {68, 1, &ListSetRowText2},
    {68, 2, &ListSetRowText3},
    {80, 1, &ListSortByKeysAlways},
    {80, 2, &ListSortByKeyTextAlways},
    {80, 3, &ListSortIfAllowed},
    {83, 1, &TableSortText},
    {84, 1, &TableCountItems1},
    {84, 2, &TableCountItems2},
    {127, 1, &ListCommand1},
    {127, 2, &ListCommand2},
    {173, 1, &TableBreakRow1},
    {173, 2, &TableBreakRow2},
    {191, 1, &ListSortItems1},
    {191, 2, &ListSortItems2},
    {191, 3, &ListSortItems3},
    {194, 1, &TableSetColumnFilter},
    {195, 1, &TableRemoveFilters},
    {201, 1, &ListMoveRows3},
    {201, 2, &ListMoveRows4},
    {201, 3, &ListMoveRowsBy3},
    {201, 4, &ListMoveRowsBy4},
    {202, 1, &TableMoveRows3},
    {202, 2, &TableMoveRows4},
    {202, 3, &TableMoveRowsBy3},
    {202, 4, &TableMoveRowsBy4},
    {248, 1, &TableCollapseRow1},
    {248, 2, &TableCollapseRow2},
    {248, 3, &TableCollapseRow3},
    {249, 1, &TableCollapseAll},
    {250, 1, &TableExpandRow1},
    {250, 2, &TableExpandRow2},
    {250, 3, &TableExpandRow3},
    {251, 1, &TableExpandAll},
    {255, 1, &TableEditCell1},
    {255, 2, &TableEditCell2},
    {255, 3, &TableEditCell3},
    {283, 1, &TableSwapRows},
    {285, 1, &TableDeleteMarkedRows},
    {289, 1, &TableMoveColumn},
    {290, 1, &TableGoToSelectedRow},
    {328, 1, &TableSearchAllColumns2},
    {328, 2, &TableSearchAllColumns3},
    {328, 3, &TableSearchAllColumns4},
    // Filling from a data source (FillFunctions.cpp) and tree-view table nodes
    // (TreeTableFunctions.cpp).
    {75, 1, &ListFillFromData75},
    {76, 1, &TableFillFromData76},
    {79, 1, &ListFillFromData79a},
    {79, 2, &ListFillFromData79b},
    {79, 3, &ListFillFromData79c},
    {79, 4, &ListFillFromData79d},
    {79, 5, &ListFillFromData79e},
    {79, 6, &ListFillFromData79f},
    {267, 3, &TreeCollapseByPath},
    {268, 3, &TreeExpandByPath},
    {284, 1, &TreeExchangeRows},
    {284, 2, &TreeExchangePathRow},
    {284, 3, &TreeExchangeRowPath},
    {284, 4, &TreeExchangePaths},
    {324, 1, &TreeEnumeratePath4},
    {324, 2, &TreeEnumeratePath3},
    {324, 3, &TreeEnumerateRow4},
    {324, 4, &TreeEnumerateRow3},
};

}  // namespace qz
