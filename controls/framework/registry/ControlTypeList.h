#pragma once
// The kind catalogue: one row per control kind, and the only place where a type code
// is written. Everything that depends on the kind (the registry's rows, the named type
// constants, the family tests, the style-record class, the capability matrix, the
// refresh rule and the AJAX parts) is generated from these rows.
//
// X(code, name, creator, display-name message, short code, parent kind,
//   type number before generation 18, type number from generation 18, family flags,
//   style-record class, value format of property 1, image refresh, click event,
//   attached-object number, order group, refresh rule, AJAX parts, properties
//   [, column cells])
//
// - name: the kind's constant is kType<name>.
// - creator: the function that builds an element of the kind, declared here from the
//   row and defined in the kind's own file; NotBuilt until the kind exists (creating it
//   raises 310012). The comment names the class the row creates.
// - family flags (kKind...): action element, saved child, table, looper, image family,
//   arguments forwarded by reference, identifier owner, cloned with its owner, a kind
//   the language names by a type constant (the host may read its type number), and
//   the further families below; a family is stated here once and asked of a kind
//   through HasKindFlag or its helper in ControlTypeRegistry.h, never by a list of kinds.
// - style-record class: the EStyleRecordClass the kind's elements make (kNone: none).
// - value format: how an AJAX answer writes property 1 (Text, Integer, Double).
// - image refresh: None, Animated (an image that reloads itself or its address),
//   Address (only the address is sent).
// - click event: the event kind event 0 stands for (Click, ValueChange, Composite).
// - attached-object number: what the kind offers its attached host object (0 none).
// - order group: the order numbering group the kind opens (None, WithColumns, Plain).
// - refresh rule: what a change of the kind's properties refreshes in the browser
//   (RefreshRule<name>(), in engine/kinds/, see controls/README.md).
// - AJAX parts: how an AJAX answer writes the kind's parts (AjaxParts<name>(), in
//   engine/kinds/; Generic: the common parts only).
// - properties: the table of the properties the kind implements, with their capability
//   cells (KindProperties<name>(), in the kind's own files, KindProperties.h; None: no
//   property of its own).
// - column cells (optional, last): what the kind's controls do as the cells of a table
//   column (ColumnCells<name>(), in the kind's own files or a rule several kinds share,
//   controls/framework/registry/KindColumnCells.h); a row without it has plain text cells.
//   A generator that names the columns up to the properties ends with `...` for it.
// Codes not listed are empty rows.
#include <cstdint>
#include <initializer_list>

#include "controls/framework/registry/KindProperties.h"

namespace qz {

class CElement;

// Family flags of a row.
inline constexpr uint32_t kKindAction = 0x1;              // the facade reports an action element
inline constexpr uint32_t kKindSaved = 0x2;               // may appear in a saved child list
inline constexpr uint32_t kKindTable = 0x4;               // a table (rows of cells)
inline constexpr uint32_t kKindLooper = 0x8;              // a looper (rows of controls)
inline constexpr uint32_t kKindImageFamily = 0x10;        // images and what draws like one
inline constexpr uint32_t kKindForwarded = 0x20;          // passed by reference to forwarded calls
inline constexpr uint32_t kKindIdOwner = 0x40;            // its alias prefixes HTML identifiers inside it
inline constexpr uint32_t kKindClonedWithOwner = 0x80;    // cloned as part of its owner, not listed alone
inline constexpr uint32_t kKindHostType = 0x100;          // the language has a type constant for it
inline constexpr uint32_t kKindLinkTarget = 0x200;        // the browser refreshes its address (property 38)
inline constexpr uint32_t kKindSelectable = 0x400;        // an option whose selection (property 55) is refreshed
inline constexpr uint32_t kKindUnicodeText = 0x800;       // Unicode texts: a page holding one is a Unicode page
inline constexpr uint32_t kKindOwnSearch = 0x1000;        // searches below itself its own way (rows, cell refs)
inline constexpr uint32_t kKindOpenedWithPage = 0x2000;   // the page runs its opening (internal pages, templates)
inline constexpr uint32_t kKindContentPart = 0x4000;      // the content part of an internal page or a template
inline constexpr uint32_t kKindChoice = 0x8000;           // a choice among items (state applied on an old load)
inline constexpr uint32_t kKindCaptionIsValue = 0x10000;  // its caption (property 3) is its value (property 1)
inline constexpr uint32_t kKindImageIsValue = 0x20000;    // its image (property 34) is its value (property 1)
inline constexpr uint32_t kKindDisplayCell = 0x40000;     // as a column's cells: displays only, takes no input
inline constexpr uint32_t kKindInputCell = 0x80000;       // as a column's cells: the browser enters values
inline constexpr uint32_t kKindEditFamily = 0x100000;     // an edit or what formats its value like one
inline constexpr uint32_t kKindCommand = 0x200000;        // a button or link: a value given it is kept as is
inline constexpr uint32_t kKindRowSelection = 0x400000;   // rows the user selects, several when allowed
inline constexpr uint32_t kKindItemList = 0x800000;       // a plain list of items (not a table)
inline constexpr uint32_t kKindOnOff = 0x1000000;         // its value is on or off (check box, switch)
inline constexpr uint32_t kKindSlider = 0x2000000;        // a slider, with one cursor or two
inline constexpr uint32_t kKindContentIsValue = 0x4000000; // with its option 0x2, its content (property 1) is the value it gives
inline constexpr uint32_t kKindRowInput = 0x8000000;      // in the rows of a table or looper: takes input, its value gets a column
inline constexpr uint32_t kKindActiveInput = 0x10000000;  // a looper whose rows hold an active one takes input (as with a table)
inline constexpr uint32_t kKindNamedFrame = 0x20000000;   // a frame a link's target may name (page name "_" alias)
inline constexpr uint32_t kKindHostSwitchList = 0x40000000;  // the host walks its feature switches in the manager's set
inline constexpr uint32_t kKindListLike = kKindTable | kKindLooper;

enum class EKindValueFormat : uint8_t { kText, kInteger, kDouble };
enum class EKindImageRefresh : uint8_t { kNone, kAnimated, kAddress };
enum class EKindClickEvent : uint8_t { kClick, kValueChange, kComposite };
enum class EKindOrderGroup : uint8_t { kNone, kWithColumns, kPlain };

// clang-format off
#define QZ_CONTROL_TYPE_LIST(X) \
  X(0,   BaseGroup,           CreateControlGroup,      2727,  nullptr,   -1,  0,     0,     0,                                                                     None,          Text,    None,     Click,       0,   None,        Refuse,             Generic,      None           ) /* CControlGroup */ \
  X(1,   Page,                CreatePageKind,          2712,  "PAGE",    -1,  1,     1,     kKindHostType,                                                         Page,          Text,    None,     Click,       0,   None,        Page,               Generic,      Page           ) /* CPage */ \
  X(2,   Edit,                CreateEdit,              2731,  "EDT",     -1,  2,     2,     kKindSaved|kKindHostType|kKindInputCell|kKindEditFamily|kKindRowInput|kKindActiveInput|kKindHostSwitchList, Base,          Text,    None,     Click,       0,   None,        Edit,               Edit,         Edit, Edit     ) /* CEditControl */ \
  X(3,   Static,              CreateStatic,            2716,  "STC",     -1,  3,     3,     kKindSaved|kKindHostType|kKindCaptionIsValue|kKindDisplayCell,         Caption,       Text,    None,     Click,       0,   None,        Accept,             Generic,      Static, Static ) /* CStaticControl */ \
  X(4,   Button,              CreateButton,            4174,  "BTN",     -1,  4,     4,     kKindAction|kKindSaved|kKindHostType|kKindLinkTarget|kKindCommand,     Base,          Text,    None,     Click,       0,   None,        Button,             Action,       Button         ) /* CButtonControl */ \
  X(5,   CheckBox,            CreateCheckBox,          2721,  "CBOX",    -1,  5,     5,     kKindSaved|kKindHostType|kKindChoice|kKindInputCell|kKindOnOff|kKindRowInput|kKindActiveInput, Check,         Text,    None,     ValueChange, 47,  None,        ValueWhole,         CheckBox,     CheckBox, CheckBox) /* CCheckBoxControl */ \
  X(6,   Radio,               CreateRadio,             2728,  "RADIO",   -1,  6,     6,     kKindSaved|kKindHostType|kKindChoice|kKindRowInput|kKindActiveInput,   Check,         Text,    None,     ValueChange, 47,  None,        Accept,             Radio,        Radio          ) /* CRadioButtonControl */ \
  X(7,   List,                CreateList,              2717,  "LIST",    -1,  7,     7,     kKindSaved|kKindForwarded|kKindHostType|kKindChoice|kKindRowSelection|kKindItemList|kKindRowInput|kKindActiveInput, List,          Text,    None,     ValueChange, 47,  None,        Accept,             List,         List, List     ) /* CListControl */ \
  X(8,   Image,               CreateImage,             2711,  "IMG",     -1,  8,     8,     kKindSaved|kKindImageFamily|kKindHostType|kKindImageIsValue,           Image,         Text,    Animated, Click,       0,   None,        Image,              Image,        Image, Image   ) /* CImageControl */ \
  X(9,   Table,               CreateTable,             2718,  "TABLE",   -1,  9,     9,     kKindSaved|kKindTable|kKindForwarded|kKindHostType|kKindRowSelection,  Table,         Text,    None,     Click,       0,   WithColumns, Table,              ListLike,     Table          ) /* CTableControl */ \
  X(10,  FormattedStatic,     CreateFormattedStatic,   5742,  "FSTC",    -1,  10,    50001, kKindSaved|kKindHostType|kKindEditFamily,                              Base,          Text,    None,     Click,       0,   None,        Edit,               Generic,      FormattedStatic) /* CFstcControl */ \
  X(11,  Looper,              CreateLooper,            5290,  "LOOP",    -1,  11,    30,    kKindSaved|kKindLooper|kKindForwarded|kKindHostType,                   Table,         Text,    None,     Click,       0,   WithColumns, Looper,             ListLike,     Looper         ) /* CLooperControl */ \
  X(12,  HtmlText,            CreateHtmlText,          2215,  "HTM",     -1,  12,    50002, kKindSaved|kKindHostType,                                              Caption,       Text,    None,     Click,       0,   None,        HtmlText,           Generic,      HtmlText, Html ) /* CStaticControl */ \
  X(13,  HorizontalRule,      CreateHorizontalRule,    2716,  "HR",      -1,  13,    50003, kKindSaved|kKindHostType,                                              Caption,       Text,    None,     Click,       0,   None,        HorizontalRule,     Generic,      HorizontalRule ) /* CStaticControl */ \
  X(14,  Combo,               CreateCombo,             2715,  "COMBO",   -1,  10002, 10002, kKindSaved|kKindForwarded|kKindHostType|kKindChoice|kKindInputCell|kKindItemList|kKindRowInput|kKindActiveInput, Base,          Text,    None,     ValueChange, 47,  None,        Combo,              Combo,        Combo, Combo   ) /* CComboBoxControl */ \
  X(15,  Applet,              CreateApplet,            5741,  "JAVA",    -1,  15,    50004, kKindSaved|kKindHostType,                                              Base,          Text,    None,     Click,       0,   None,        LookOnly,           Generic,      Applet         ) /* CJavaAppletControl */ \
  X(16,  Link,                CreateLink,              5740,  "LINK",    -1,  16,    50005, kKindAction|kKindSaved|kKindHostType|kKindLinkTarget|kKindCaptionIsValue|kKindCommand, Base,          Text,    None,     Click,       0,   None,        Link,               Action,       Link           ) /* CLinkControl */ \
  X(17,  HtmlStatic,          CreateHtmlStatic,        5739,  "HTMSTC",  -1,  17,    50006, kKindSaved|kKindHostType,                                              Caption,       Text,    None,     Click,       0,   None,        Accept,             Generic,      HtmlStatic, Html) /* CHtmlStaticControl */ \
  X(18,  Menu,                CreateMenu,              5936,  "MENU",    -1,  18,    50007, kKindSaved|kKindHostType,                                              Base,          Text,    None,     Click,       0,   None,        LookOnly,           Generic,      None           ) /* CMenuControl */ \
  X(19,  Flash,               CreateFlash,             5732,  "FLASH",   -1,  19,    50008, kKindSaved|kKindHostType,                                              Caption,       Text,    None,     Click,       0,   None,        Flash,              Generic,      Plugin         ) /* CFlashControl */ \
  X(20,  Webcam,              CreateWebcam,            2591,  "CAM",     -1,  24,    24,    kKindSaved|kKindHostType|kKindNamedFrame,                              Image,         Text,    Animated, Click,       0,   None,        LookOnly,           Generic,      Image          ) /* CWebcamControl */ \
  X(21,  Pager,               CreatePager,             5738,  "PGR",     -1,  21,    50009, kKindSaved|kKindHostType,                                              Base,          Text,    None,     Click,       0,   None,        Pager,              Generic,      Pager          ) /* CPagerControl */ \
  X(22,  ImageMap,            CreateImageMap,          3450,  "MAP",     -1,  22,    50010, kKindAction|kKindSaved|kKindImageFamily|kKindHostType|kKindLinkTarget|kKindImageIsValue, Image,         Text,    Animated, Click,       0,   None,        Image,              ImageMap,     Image          ) /* CImageMapControl */ \
  X(23,  SiteMapPath,         CreateSiteMapPath,       5737,  "SMP",     -1,  23,    50011, kKindSaved|kKindHostType,                                              Base,          Text,    None,     Click,       0,   None,        SiteMapPath,        Generic,      SiteMapPath    ) /* CSiteMapPathControl */ \
  X(25,  TreeView,            CreateTreeView,          757,   "TREE",    -1,  19,    19,    kKindSaved|kKindHostType,                                              Tree,          Text,    None,     Click,       0,   None,        TreeView,           TreeView,     None           ) /* CTreeControl */ \
  X(26,  Thumbnail,           CreateThumbnail,         5288,  "THUMB",   -1,  26,    50012, kKindSaved|kKindImageFamily|kKindHostType|kKindImageIsValue,           Image,         Text,    Animated, Click,       0,   None,        Image,              ImagePair,    Thumbnail      ) /* CThumbnailControl */ \
  X(27,  InlineFrame,         CreateInlineFrame,       5736,  "IFRM",    -1,  27,    50013, kKindSaved|kKindHostType|kKindNamedFrame,                              Base,          Text,    None,     Click,       0,   None,        InlineFrame,        Generic,      InlineFrame    ) /* CInlineFrameControl */ \
  X(31,  InternalPage,        CreateInternalPage,      5735,  "IPAGE",   -1,  31,    31,    kKindSaved|kKindIdOwner|kKindHostType|kKindOpenedWithPage,             Base,          Text,    None,     Click,       0,   Plain,       Container,          Generic,      InternalPage, Container) /* CInternalPageControl */ \
  X(32,  InternalPageContent, CreateInternalPageContent, 5735,  nullptr,   -1,  32,    32,    kKindSaved|kKindIdOwner|kKindHostType|kKindOpenedWithPage|kKindContentPart, Base,          Text,    None,     Click,       0,   None,        ContentPart,        Generic,      InternalPage           ) /* CInternalPageControl */ \
  X(33,  Chart,               CreateChart,             4601,  "CHART",   -1,  33,    33,    kKindSaved|kKindImageFamily|kKindHostType|kKindHostSwitchList,         FontTable,     Text,    Animated, Click,       0,   None,        Chart,              ImagePair,    Chart          ) /* CChartControl */ \
  X(34,  Hs,                  CreateHs,                5047,  "HS",      -1,  34,    34,    kKindSaved|kKindHostType|kKindRowInput,                                Base,          Integer, None,     Click,       0,   None,        Hs,                 Hs,           Hs           ) /* CHsControl */ \
  X(35,  TreeViewTable,       CreateTreeViewTable,     6985,  "TVT",     -1,  35,    35,    kKindSaved|kKindTable|kKindForwarded|kKindHostType|kKindRowSelection,  TreeViewTable, Text,    None,     Click,       0,   WithColumns, Table,              ListLike,     TreeViewTable  ) /* CTreeViewTableControl */ \
  X(39,  Cell,                CreateCell,              5289,  "CELL",    -1,  39,    50014, kKindSaved|kKindHostType|kKindContentIsValue,                                              Base,          Text,    None,     Click,       0,   None,        Cell     ,          Cell,         Cell, Container) /* CCellControl */ \
  X(40,  Composite,           CreateComposite,         2729,  "SC",      -1,  40,    40,    kKindSaved|kKindIdOwner|kKindHostType,                                 Base,          Text,    None,     Click,       0,   None,        Container,          Generic,      None           ) /* CCompositeControl */ \
  X(41,  AttributeColumn,     CreateTableColumn,       2719,  "ATT",     56,  41,    41,    kKindForwarded,                                                        None,          Text,    None,     Click,       0,   None,        Column,             Generic,      None           ) /* CTableColumn */ \
  X(42,  TemplateContent,     CreateTemplateContent,   5734,  nullptr,   -1,  42,    42,    kKindSaved|kKindIdOwner|kKindHostType|kKindContentPart,                Base,          Text,    None,     Click,       0,   None,        ContentPart,        Generic,      None           ) /* CControlTemplate */ \
  X(43,  Template,            CreateTemplate,          5734,  "CTPL",    -1,  43,    43,    kKindSaved|kKindIdOwner|kKindHostType|kKindOpenedWithPage,             Base,          Text,    None,     Click,       0,   None,        Container,          Generic,      None           ) /* CControlTemplate */ \
  X(44,  TabControl,          CreateTabControl,           751,   "TAB",     -1,  16,    16,    kKindSaved|kKindHostType|kKindRowInput,                                Base,          Integer, None,     Click,       0,   None,        TabControl,         Generic,      TabControl           ) /* CTabControl */ \
  X(45,  SiteMap,             CreateSiteMap,           5596,  "SM",      -1,  45,    45,    kKindSaved|kKindHostType,                                              Base,          Text,    None,     Click,       0,   None,        SiteMap,            Generic,      SiteMap        ) /* CSiteMapControl */ \
  X(46,  Sl,                  CreateSl,                5733,  "SL",      -1,  46,    46,    kKindSaved|kKindHostType,                                              Caption,       Text,    None,     Click,       0,   None,        Flash,              Generic,      Plugin         ) /* CFlashControl */ \
  X(47,  Calendar,            CreateCalendar,          25590, "CAL",     -1,  47,    47,    kKindSaved|kKindHostType|kKindRowInput,                                Calendar,      Text,    None,     Click,       0,   None,        Calendar,           Calendar,     Calendar, Calendar ) /* CCalendarControl */ \
  X(48,  Flex,                CreateFlex,              5776,  "FLEX",    -1,  48,    48,    kKindSaved|kKindHostType,                                              Caption,       Text,    None,     Click,       0,   None,        Flash,              Generic,      Plugin         ) /* CFlashControl */ \
  X(49,  TabPane,             CreateTabPane,           744,   nullptr,   44,  57,    57,    kKindHostType,                                                         None,          Text,    None,     Click,       0,   None,        TabPane,            TabPane,      None           ) /* CTabPane */ \
  X(50,  CheckBoxOption,      CreateCheckBoxOption,    2725,  nullptr,   5,   50,    50,    kKindClonedWithOwner,                                                  None,          Text,    None,     Click,       0,   None,        OwnerItem,          Generic,      None           ) /* CCheckBoxOption */ \
  X(51,  RadioOption,         CreateRadioButtonOption, 2726,  nullptr,   6,   51,    51,    kKindClonedWithOwner,                                                  None,          Text,    None,     Click,       0,   None,        RadioOption,        Generic,      None           ) /* CRadioButtonOption */ \
  X(52,  IndexedItem,         CreateIndexedElement,    2722,  nullptr,   7,   52,    52,    kKindForwarded,                                                        None,          Text,    None,     Click,       0,   None,        OwnerItem,          Generic,      None           ) /* CIndexedElement */ \
  X(53,  TableRow,            CreateTableRowElement,   2723,  nullptr,   9,   53,    53,    kKindForwarded|kKindOwnSearch,                                         None,          Text,    None,     Click,       0,   None,        TableRow,           Generic,      None           ) /* CTableRowElement */ \
  X(54,  RowCellRef,          CreateRowCellRef,        2713,  nullptr,   9,   54,    54,    kKindForwarded|kKindOwnSearch,                                         None,          Text,    None,     Click,       0,   None,        CellRef,            Generic,      None           ) /* CRowCellRef */ \
  X(55,  MenuOption,          CreateMenuOption,        3340,  "OPT",     -1,  55,    55,    kKindAction|kKindHostType|kKindSelectable,                             None,          Text,    None,     Click,       26,  None,        CaptionItem,        MenuOption,   None           ) /* CMenuOption */ \
  X(56,  TableColumn,         CreateTableColumn,       2719,  "COL",     -1,  56,    56,    kKindForwarded|kKindHostType,                                          None,          Text,    None,     Click,       0,   None,        Column,             Column,       TableColumn    ) /* CTableColumn */ \
  X(57,  Option,              CreateOptionElement,     5854,  "OPT",     -1,  40001, 40001, kKindAction|kKindHostType|kKindSelectable,                             None,          Text,    None,     Click,       26,  None,        CaptionItem,        Option,       None           ) /* COptionElement */ \
  X(58,  Group,               CreateControlGroup,      2720,  "GR",      -1,  58,    58,    kKindAction|kKindHostType,                                             None,          Text,    None,     Click,       0,   None,        Refuse,             Generic,      None           ) /* CControlGroup */ \
  X(59,  TreeElement,         CreateTreeElement,       1863,  nullptr,   25,  59,    59,    0,                                                                     None,          Text,    None,     Click,       0,   None,        OwnerItem,          Generic,      None           ) /* tree element */ \
  X(64,  SiteMapPathElement,  CreateSiteMapPathItem,   2724,  nullptr,   23,  64,    50015, kKindHostType,                                                         None,          Text,    None,     Click,       0,   None,        SiteMapPathElement, Generic,      None           ) /* site-map-path element */ \
  X(65,  Break,               CreateBreak,             4868,  "BRK",     -1,  65,    65,    kKindHostType,                                                         None,          Text,    None,     Click,       0,   None,        Break,              Generic,      Break          ) /* CBreakControl */ \
  X(66,  TreeTableRow,        CreateTreeTableRow,      2723,  nullptr,   35,  66,    66,    0,                                                                     None,          Text,    None,     Click,       0,   None,        TableRow,           Generic,      TreeTableRow   ) /* CTableRowElement */ \
  X(67,  TreeTableCellRef,    CreateTreeTableCellRef,  2713,  nullptr,   35,  67,    67,    kKindForwarded|kKindOwnSearch,                                         None,          Text,    None,     Click,       0,   None,        CellRef,            Generic,      None           ) /* CTreeRowCellRef */ \
  X(68,  TableColumnEx,       CreateLinkedTableColumn, 2719,  "COL",     -1,  68,    68,    kKindForwarded|kKindHostType,                                          None,          Text,    None,     Click,       0,   None,        Column,             Column,       None           ) /* CLinkedTableColumn */ \
  X(69,  CalendarElement,     CreateCalendarElement,   5751,  nullptr,   47,  69,    69,    0,                                                                     None,          Text,    None,     Click,       0,   None,        OwnerPart,          Generic,      CalendarElement) /* calendar element */ \
  X(71,  BreakPair,           CreateBreakPair,         2724,  nullptr,   65,  71,    71,    0,                                                                     None,          Text,    None,     Click,       0,   None,        Refuse,             Generic,      None           ) /* CBreakPair */ \
  X(72,  RangeSlider,         CreateRangeSlider,       7243,  "POTI",    -1,  72,    72,    kKindSaved|kKindHostType|kKindSlider|kKindRowInput,                    Slider,        Text,    None,     ValueChange, 47,  None,        Slider,             ImagePair,    RangeSlider, RangeSlider) /* CRangeSliderControl */ \
  X(73,  Upload,              CreateUpload,            6146,  "UPL",     -1,  73,    73,    kKindSaved|kKindHostType,                                              Base,          Text,    None,     Click,       0,   None,        Upload,             Generic,      Upload         ) /* CUploadControl */ \
  X(76,  Organizer,           CreateOrganizer,               6197,  "ORG",     -1,  76,    76,    kKindSaved|kKindHostType|kKindUnicodeText,                             Organizer,     Text,    None,     Click,       0,   None,        Planner,            ImagePair,    Organizer      ) /* COrganizerControl */ \
  X(77,  LLooper,             CreateLLooper,           6201,  "LLOOP",   -1,  77,    77,    kKindSaved|kKindLooper|kKindForwarded|kKindHostType,                   Table,         Text,    None,     Click,       0,   WithColumns, Looper,             ListLike,     Looper         ) /* CLLoopControl */ \
  X(78,  Video,               CreateVideo,             6389,  "VIDEO",   -1,  78,    78,    kKindSaved|kKindHostType,                                              Base,          Text,    None,     Click,       0,   None,        Video,              Video,        Video          ) /* CVideoControl */ \
  X(79,  Peel,                CreatePeel,              6450,  "PEEL",    -1,  79,    79,    kKindSaved|kKindHostType|kKindLinkTarget,                              Base,          Text,    Address,  Click,       0,   None,        Accept,             Action,       Peel           ) /* CPeelControl */ \
  X(80,  Scheduler,           CreateScheduler,         6603,  "SCH",     -1,  80,    80,    kKindSaved|kKindHostType|kKindUnicodeText,                             Scheduler,     Text,    None,     Click,       0,   None,        Planner,            ImagePair,    Scheduler      ) /* CSchedulerControl */ \
  X(82,  Captcha,             CreateCaptcha,           6669,  "CPTCH",   -1,  82,    82,    kKindSaved|kKindImageFamily|kKindHostType,                             Image,         Text,    Animated, Click,       0,   None,        Accept,             Generic,      None           ) /* CCaptchaControl */ \
  X(83,  ProgressBar,         CreateProgressBar,       6692,  "PROGBAR", -1,  10,    10,    kKindSaved|kKindHostType|kKindDisplayCell,                             Progress,      Text,    None,     Click,       0,   None,        ProgressBar,        ImagePair,    ProgressBar, Number   ) /* CProgressBarControl */ \
  X(84,  CellEx,              CreateCellEx,            5289,  "CELL",    -1,  84,    84,    kKindSaved|kKindHostType|kKindContentIsValue,                                              Base,          Text,    None,     Click,       0,   None,        Cell     ,          Generic,      Cell           ) /* CCellControlEx */ \
  X(85,  Rating,              CreateRating,            25858, "RAT",     -1,  85,    85,    kKindSaved|kKindHostType|kKindRowInput,                                Base,          Double,  None,     ValueChange, 47,  None,        Rating,             Generic,      Rating, Number   ) /* CRatingControl */ \
  X(90,  Popup,               CreatePopup,             6989,  "POPUP",   -1,  90,    90,    kKindSaved|kKindIdOwner|kKindHostType,                                 Base,          Text,    None,     Click,       0,   None,        Container,          Generic,      None           ) /* CPopupControl */ \
  X(91,  BarCode,             CreateBarCode,           3459,  "BCOD",    -1,  26,    26,    kKindSaved|kKindImageFamily|kKindHostType|kKindLinkTarget,             Image,         Text,    Animated, Click,       0,   None,        Accept,             Action,       BarCode        ) /* CBarCodeControl */ \
  X(92,  Map,                 CreateMap,               8034,  "MAP",     -1,  92,    92,    kKindSaved|kKindHostType,                                              Base,          Text,    None,     Click,       162, None,        ValueWhole,         ImagePair,    Map            ) /* CMapControl */ \
  X(100, Slider,              CreateSlider,            7244,  "POT",     -1,  -1,    12,    kKindSaved|kKindHostType|kKindSlider|kKindRowInput,                    Slider,        Text,    None,     ValueChange, 47,  None,        Slider,             ImagePair,    Slider, Slider   ) /* CSliderControl */ \
  X(101, ChildLink,           CreateChildLinkElement,  2724,  nullptr,   -1,  101,   101,   kKindHostType,                                                         None,          Text,    None,     Click,       0,   None,        OwnerPart,          Generic,      None           ) /* CChildLinkElement */ \
  X(103, SocialNetwork,       CreateSocialNetwork,     7247,  "SOC",     -1,  103,   103,   kKindSaved|kKindHostType,                                              Base,          Text,    None,     Click,       0,   None,        SocialNetwork,      SocialNetwork, SocialNetwork) /* CSocialNetworkControl */ \
  X(105, PopupMenuOption,     CreatePopupMenuOption,   7304,  "OPT",     -1,  105,   105,   kKindAction|kKindSaved|kKindHostType|kKindSelectable,                  None,          Text,    None,     Click,       26,  None,        CaptionItem,        Action,       None           ) /* CPopupMenuOption */ \
  X(109, Rta,                 CreateRta,               7590,  "RTA",     -1,  109,   109,   kKindSaved|kKindHostType|kKindContentIsValue,                                              Base,          Text,    None,     Click,       0,   None,        Rta,                Generic,      Rta            ) /* CRtaControl */ \
  X(111, Dashboard,           CreateDashboard,         7616,  "DASH",    -1,  111,   111,   kKindSaved|kKindHostType|kKindContentIsValue|kKindHostSwitchList,                          Base,          Text,    None,     Click,       0,   Plain,       Dashboard,          Generic,      Dashboard      ) /* CDashboardControl */ \
  X(115, NavItem,             CreateNavItem,           8356,  nullptr,   117, 115,   115,   0,                                                                     None,          Text,    None,     Click,       0,   None,        Refuse,             Generic,      None           ) /* navigation item */ \
  X(117, Nav,                 CreateNav,               8355,  "NAV",     -1,  117,   117,   kKindSaved|kKindHostType,                                              Base,          Text,    None,     Click,       0,   None,        Refuse,             Generic,      Nav           ) /* CNavControl */ \
  X(121, Cmp,                 CreateCmp,               9044,  "CMP",     -1,  121,   121,   kKindSaved|kKindHostType,                                              Base,          Text,    None,     Composite,   0,   None,        Accept,             Generic,      Cmp           ) /* CCmpControl */ \
  X(122, Banner,              CreateBanner,            9098,  "BAN",     -1,  122,   122,   kKindSaved|kKindHostType,                                              Base,          Integer, None,     Click,       0,   None,        Accept,             ImagePair,    Banner           ) /* CBannerControl */ \
  X(123, BannerItem,          CreateBannerItem,        9099,  nullptr,   122, 123,   123,   0,                                                                     None,          Text,    None,     Click,       0,   None,        OwnerItem,          Generic,      None           ) /* banner item */ \
  X(126, Disp,                CreateDisp,              9516,  "DISP",    -1,  126,   126,   kKindSaved|kKindHostType,                                              Base,          Text,    None,     Click,       0,   None,        Container,          Generic,      Disp           ) /* CDispControl */ \
  X(127, DispPane,            CreateDispPane,          9511,  nullptr,   126, 127,   127,   0,                                                                     None,          Text,    None,     Click,       0,   None,        Container,          Generic,      None           ) /* CDispPane */ \
  X(132, Switch,              CreateSwitch,            9928,  "SWITCH",  -1,  132,   132,   kKindSaved|kKindHostType|kKindOnOff|kKindRowInput|kKindActiveInput,    Base,          Text,    None,     ValueChange, 47,  None,        ValueWhole,         Switch,       Switch, OnOff  ) /* CSwitchControl */ \
  X(133, SwitchOption,        CreateSwitchOption,      9929,  nullptr,   132, 133,   133,   0,                                                                     None,          Text,    None,     Click,       0,   None,        OwnerItem,          Generic,      SwitchOption   ) /* CSwitchOption */
// clang-format on

// The creators the rows name.
int32_t NotBuilt(CElement** out, CElement* parent);
#define QZ_DECLARE_KIND_CREATOR(CODE, NAME, CREATOR, ...) int32_t CREATOR(CElement** out, CElement* parent);
QZ_CONTROL_TYPE_LIST(QZ_DECLARE_KIND_CREATOR)
#undef QZ_DECLARE_KIND_CREATOR

// The property tables the rows name (KindProperties.h).
#define QZ_DECLARE_KIND_PROPERTIES(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, NUMBER, NUMBER18, FLAGS, STYLE, VALUE, \
                                   IMAGE, CLICK, ATTACHED, ORDER, REFRESH, PART, PROPERTIES, ...)                      \
  KindPropertyTable KindProperties##PROPERTIES();
QZ_CONTROL_TYPE_LIST(QZ_DECLARE_KIND_PROPERTIES)
#undef QZ_DECLARE_KIND_PROPERTIES

// The type constants: kTypeEdit, kTypeStatic...
#define QZ_DECLARE_KIND_CONSTANT(CODE, NAME, ...) inline constexpr int32_t kType##NAME = CODE;
QZ_CONTROL_TYPE_LIST(QZ_DECLARE_KIND_CONSTANT)
#undef QZ_DECLARE_KIND_CONSTANT

// The largest code of the catalogue plus one.
#define QZ_KIND_CODE_ONLY(CODE, ...) CODE,
inline constexpr int32_t kKindCodeEnd = [] {
  int32_t last = -1;
  for (int32_t code : {QZ_CONTROL_TYPE_LIST(QZ_KIND_CODE_ONLY)}) last = code > last ? code : last;
  return last + 1;
}();

// Whether a code has a row in the catalogue (usable in constant expressions).
constexpr bool IsCatalogueCode(int32_t typeCode) {
  for (int32_t code : {QZ_CONTROL_TYPE_LIST(QZ_KIND_CODE_ONLY)}) {
    if (code == typeCode) return true;
  }
  return false;
}
#undef QZ_KIND_CODE_ONLY

}  // namespace qz
