#pragma once
// The one list of control kinds. X(code, creator, display-name message, short code,
// parent kind, type number before generation 18, type number from generation 18,
// flags). The creator column names the kind's creator function once the kind is
// built (declared in ControlCreators.h), nullptr until then; the kind each row creates
// is named in the comment. Codes not listed are empty rows.
//
// Flags: 1 = action element (facade), 2 = may appear in a saved child list.

// clang-format off
#define QZ_CONTROL_TYPE_LIST(X) \
  X(0,   CreateControlGroup, 2727,  nullptr,  -1,  0,     0,     0) /* CControlGroup */ \
  X(1,   CreatePageKind, 2712,  "PAGE",   -1,  1,     1,     0) /* CPage */ \
  X(2,   nullptr, 2731,  "EDT",    -1,  2,     2,     2) /* CEditControl */ \
  X(3,   nullptr, 2716,  "STC",    -1,  3,     3,     2) /* CStaticControl */ \
  X(4,   nullptr, 4174,  "BTN",    -1,  4,     4,     3) /* CButtonControl */ \
  X(5,   nullptr, 2721,  "CBOX",   -1,  5,     5,     2) /* CCheckBoxControl */ \
  X(6,   nullptr, 2728,  "RADIO",  -1,  6,     6,     2) /* CRadioButtonControl */ \
  X(7,   nullptr, 2717,  "LIST",   -1,  7,     7,     2) /* CListControl */ \
  X(8,   nullptr, 2711,  "IMG",    -1,  8,     8,     2) /* CImageControl */ \
  X(9,   nullptr, 2718,  "TABLE",  -1,  9,     9,     2) /* CTableControl */ \
  X(10,  nullptr, 5742,  "FSTC",   -1,  10,    50001, 2) /* CFstcControl */ \
  X(11,  nullptr, 5290,  "LOOP",   -1,  11,    30,    2) /* CLooperControl */ \
  X(12,  nullptr, 2215,  "HTM",    -1,  12,    50002, 2) /* CStaticControl */ \
  X(13,  nullptr, 2716,  "HR",     -1,  13,    50003, 2) /* CStaticControl */ \
  X(14,  nullptr, 2715,  "COMBO",  -1,  10002, 10002, 2) /* CComboBoxControl */ \
  X(15,  nullptr, 5741,  "JAVA",   -1,  15,    50004, 2) /* CJavaAppletControl */ \
  X(16,  nullptr, 5740,  "LINK",   -1,  16,    50005, 3) /* CLinkControl */ \
  X(17,  nullptr, 5739,  "HTMSTC", -1,  17,    50006, 2) /* CHtmlStaticControl */ \
  X(18,  nullptr, 5936,  "MENU",   -1,  18,    50007, 2) /* CMenuControl */ \
  X(19,  nullptr, 5732,  "FLASH",  -1,  19,    50008, 2) /* CFlashControl */ \
  X(20,  nullptr, 2591,  "CAM",    -1,  24,    24,    2) /* CWebcamControl */ \
  X(21,  nullptr, 5738,  "PGR",    -1,  21,    50009, 2) /* CPagerControl */ \
  X(22,  nullptr, 3450,  "MAP",    -1,  22,    50010, 3) /* CImageMapControl */ \
  X(23,  nullptr, 5737,  "SMP",    -1,  23,    50011, 2) /* CSiteMapPathControl */ \
  X(25,  nullptr, 757,   "TREE",   -1,  19,    19,    2) /* CTreeControl */ \
  X(26,  nullptr, 5288,  "THUMB",  -1,  26,    50012, 2) /* CThumbnailControl */ \
  X(27,  nullptr, 5736,  "IFRM",   -1,  27,    50013, 2) /* CInlineFrameControl */ \
  X(31,  nullptr, 5735,  "IPAGE",  -1,  31,    31,    2) /* CInternalPageControl */ \
  X(32,  nullptr, 5735,  nullptr,  -1,  32,    32,    2) /* CInternalPageControl */ \
  X(33,  nullptr, 4601,  "CHART",  -1,  33,    33,    2) /* CChartControl */ \
  X(34,  nullptr, 5047,  "HS",     -1,  34,    34,    2) /* CHsControl */ \
  X(35,  nullptr, 6985,  "TVT",    -1,  35,    35,    2) /* CTreeViewTableControl */ \
  X(39,  nullptr, 5289,  "CELL",   -1,  39,    50014, 2) /* CCellControl */ \
  X(40,  nullptr, 2729,  "SC",     -1,  40,    40,    2) /* CCompositeControl */ \
  X(41,  nullptr, 2719,  "ATT",    56,  41,    41,    0) /* CTableColumn */ \
  X(42,  nullptr, 5734,  nullptr,  -1,  42,    42,    2) /* CControlTemplate */ \
  X(43,  nullptr, 5734,  "CTPL",   -1,  43,    43,    2) /* CControlTemplate */ \
  X(44,  nullptr, 751,   "TAB",    -1,  16,    16,    2) /* CTabControl */ \
  X(45,  nullptr, 5596,  "SM",     -1,  45,    45,    2) /* CSiteMapControl */ \
  X(46,  nullptr, 5733,  "SL",     -1,  46,    46,    2) /* CFlashControl */ \
  X(47,  nullptr, 25590, "CAL",    -1,  47,    47,    2) /* CCalendarControl */ \
  X(48,  nullptr, 5776,  "FLEX",   -1,  48,    48,    2) /* CFlashControl */ \
  X(49,  CreateTabPane, 744,   nullptr,  44,  57,    57,    0) /* CTabPane */ \
  X(50,  CreateCheckBoxOption, 2725,  nullptr,  5,   50,    50,    0) /* CCheckBoxOption */ \
  X(51,  CreateRadioButtonOption, 2726,  nullptr,  6,   51,    51,    0) /* CRadioButtonOption */ \
  X(52,  CreateIndexedElement, 2722,  nullptr,  7,   52,    52,    0) /* CIndexedElement */ \
  X(53,  CreateTableRowElement, 2723,  nullptr,  9,   53,    53,    0) /* CTableRowElement */ \
  X(54,  nullptr, 2713,  nullptr,  9,   54,    54,    0) /* CRowCellRef */ \
  X(55,  nullptr, 3340,  "OPT",    -1,  55,    55,    1) /* CMenuOption */ \
  X(56,  nullptr, 2719,  "COL",    -1,  56,    56,    0) /* CTableColumn */ \
  X(57,  CreateOptionElement, 5854,  "OPT",    -1,  40001, 40001, 1) /* COptionElement */ \
  X(58,  CreateControlGroup, 2720,  "GR",     -1,  58,    58,    1) /* CControlGroup */ \
  X(59,  nullptr, 1863,  nullptr,  25,  59,    59,    0) /* tree element */ \
  X(64,  nullptr, 2724,  nullptr,  23,  64,    50015, 0) /* site-map-path element */ \
  X(65,  nullptr, 4868,  "BRK",    -1,  65,    65,    0) /* CBreakControl */ \
  X(66,  nullptr, 2723,  nullptr,  35,  66,    66,    0) /* CTableRowElement */ \
  X(67,  nullptr, 2713,  nullptr,  35,  67,    67,    0) /* CRowCellRef */ \
  X(68,  nullptr, 2719,  "COL",    -1,  68,    68,    0) /* CTableColumn */ \
  X(69,  nullptr, 5751,  nullptr,  47,  69,    69,    0) /* calendar element */ \
  X(71,  CreateBreakPair, 2724,  nullptr,  65,  71,    71,    0) /* CBreakPair */ \
  X(72,  nullptr, 7243,  "POTI",   -1,  72,    72,    2) /* CRangeSliderControl */ \
  X(73,  nullptr, 6146,  "UPL",    -1,  73,    73,    2) /* CUploadControl */ \
  X(76,  nullptr, 6197,  "ORG",    -1,  76,    76,    2) /* COrganizerControl */ \
  X(77,  nullptr, 6201,  "LLOOP",  -1,  77,    77,    2) /* CLLoopControl */ \
  X(78,  nullptr, 6389,  "VIDEO",  -1,  78,    78,    2) /* CVideoControl */ \
  X(79,  nullptr, 6450,  "PEEL",   -1,  79,    79,    2) /* CPeelControl */ \
  X(80,  nullptr, 6603,  "SCH",    -1,  80,    80,    2) /* CSchedulerControl */ \
  X(82,  nullptr, 6669,  "CPTCH",  -1,  82,    82,    2) /* CCaptchaControl */ \
  X(83,  nullptr, 6692,  "PROGBAR", -1, 10,    10,    2) /* CProgressBarControl */ \
  X(84,  nullptr, 5289,  "CELL",   -1,  84,    84,    2) /* CCellControlEx */ \
  X(85,  nullptr, 25858, "RAT",    -1,  85,    85,    2) /* CRatingControl */ \
  X(90,  nullptr, 6989,  "POPUP",  -1,  90,    90,    2) /* CPopupControl */ \
  X(91,  nullptr, 3459,  "BCOD",   -1,  26,    26,    2) /* CBarCodeControl */ \
  X(92,  nullptr, 8034,  "MAP",    -1,  92,    92,    2) /* CMapControl */ \
  X(100, nullptr, 7244,  "POT",    -1,  -1,    12,    2) /* CSliderControl */ \
  X(101, CreateChildLinkElement, 2724,  nullptr,  -1,  101,   101,   0) /* CChildLinkElement */ \
  X(103, nullptr, 7247,  "SOC",    -1,  103,   103,   2) /* CSocialNetworkControl */ \
  X(105, CreatePopupMenuOption, 7304,  "OPT",    -1,  105,   105,   3) /* CPopupMenuOption */ \
  X(109, nullptr, 7590,  "RTA",    -1,  109,   109,   2) /* CRtaControl */ \
  X(111, nullptr, 7616,  "DASH",   -1,  111,   111,   2) /* CDashboardControl */ \
  X(115, nullptr, 8356,  nullptr,  117, 115,   115,   0) /* navigation item */ \
  X(117, nullptr, 8355,  "NAV",    -1,  117,   117,   2) /* CNavControl */ \
  X(121, nullptr, 9044,  "CMP",    -1,  121,   121,   2) /* CCmpControl */ \
  X(122, nullptr, 9098,  "BAN",    -1,  122,   122,   2) /* CBannerControl */ \
  X(123, CreateBannerItem, 9099,  nullptr,  122, 123,   123,   0) /* banner item */ \
  X(126, nullptr, 9516,  "DISP",   -1,  126,   126,   2) /* CDispControl */ \
  X(127, CreateDispPane, 9511,  nullptr,  126, 127,   127,   0) /* CDispPane */ \
  X(132, nullptr, 9928,  "SWITCH", -1,  132,   132,   2) /* CSwitchControl */ \
  X(133, nullptr, 9929,  nullptr,  132, 133,   133,   0) /* CSwitchOption */
// clang-format on
