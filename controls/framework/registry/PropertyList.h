/*
 * Keeps the property numbers in one macro whose rows are data for whatever macro a caller passes
 * in. A caller defines a macro of five parameters, passes it for X and, to treat number 97 like
 * the rest, for N as well, then undefines it. The end of the header does this to make the
 * constants; PropertyTable.cpp does it for the host's rows and the page's names. The rows must
 * stay ascending and without gaps, because one of those expansions fills an array by position
 * while others index by number. The constants before the list supply the words its rows refer to.
 */
#pragma once
// The one list of property numbers. Everything that depends on the numbering is
// generated from it: the element's accessor pairs and their defaults, the dispatch by
// number, the property table published to the host, and the page's table of property
// names.
//
// QZ_PROPERTY_LIST(X, N) expands X(P, name, declared type, flags, list name) for every
// property P that has an accessor pair and N(...) for the numbers that have none (97).
// The name gives the property's constant, kProp<name>: write it wherever a property is
// meant, never the number. The declared type is the host's descriptor type code of the
// property's value; the flags are the fourth word of the property's table row; the
// list name is the one under which the page's property-name table finds the number
// (nullptr: not in that table).
#include <cstdint>

namespace qz {

// Declared types (host descriptor type codes).
inline constexpr uint32_t kDeclBoolean = 1;
// Colours and states carry this code as well as sizes: Colour (10), State (12) and Height (5) all
// declare 8. A getter of such a property hands over an integer, as the badge's GetProperty82 does
// with SetInt.
inline constexpr uint32_t kDeclInteger = 8;
// A property's name does not tell its code, so look it up in the list: FontBold (47) declares 31
// while FontItalic (48) declares kDeclBoolean. Number 97, which has no accessors, still needs a
// type for its published row and takes this one.
inline constexpr uint32_t kDecl31 = 31;
// Font (46) is the one row with this code. The single font properties 47 to 51 declare 31, boolean
// or 121 instead, so they cannot be handled as objects.
inline constexpr uint32_t kDeclObject = 65;
// Not interchangeable with 31 or 130, even between properties that look alike: CollapsedImage (87)
// and ExpandedImage (88) declare 121, but Image (34) and BackImage (122) declare 31.
inline constexpr uint32_t kDecl121 = 121;
// Used by three neighbouring rows: SecondTimeStart (77), SecondTimeEnd (78) and DayHeaderFormat
// (79).
inline constexpr uint32_t kDecl122 = 122;
// The HTML, CSS and script properties declare this code, for example HtmlBefore (44), CssCode
// (119) and JsCode (121). HtmlCaption (96) has it too, whereas the plain Caption (3) declares 31.
inline constexpr uint32_t kDecl130 = 130;
// Used by ValueAsText alone. Its property number is 130, which has nothing to do with the type
// code 130: property 130 declares 131.
inline constexpr uint32_t kDecl131 = 131;
// Used by ResourceList (75) alone. The code does not fit in a byte or a 16-bit word; MakeRow
// copies it whole into nDeclaredType, so the type column has to stay 32 bits wide.
inline constexpr uint32_t kDecl6006F = 0x6006F;
// Used by Tokens (135) alone and, like the code before it, wider than 16 bits.
inline constexpr uint32_t kDecl70085 = 0x70085;

// Flags word of a property row.
inline constexpr uint32_t kPropFlagsDefault = 0x03200200;
// The default word with bit 0x02000000 cleared: 0x03200200 becomes 0x01200200. DisplayKind (73) is
// the row that uses it.
inline constexpr uint32_t kPropFlags73 = 0x01200200;
// The default word with bit 0x4000 added: 0x03200200 becomes 0x03204200. HtmlHeader (85) uses it,
// while its counterpart HtmlFooter (86) keeps the default.
inline constexpr uint32_t kPropFlags85 = 0x03204200;

// Numbers 0 to 136 can be reached by number; 137 only through its own accessor pair.
inline constexpr int32_t kPropertyNumberCount = 137;
// The number of the list's N row, and so equal to the kPropWithoutAccessors that the expansion
// below makes. PropertyTable.cpp uses this constant to pick the matrix row that marks kinds
// without an owner kind. Nothing in this header compares the two, so change them together.
inline constexpr int32_t kPropertyWithoutAccessors = 97;
// Equal to kPropertyNumberCount, hence the first number past the list: it has no row in the host's
// table and no kProp constant, and GetPropertyListName answers null for it. Adding a row 137 to
// the list without raising the count stops the build, because the compile-time tables would be
// written past their end.
inline constexpr int32_t kPropertyBeyondDispatch = 137;

// clang-format off
#define QZ_PROPERTY_LIST(X, N) \
  X(0, Name, kDecl121, kPropFlagsDefault, u"NOM") \
  X(1, Value, kDecl31, kPropFlagsDefault, u"VALEUR") \
  X(2, TypeNumber, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(3, Caption, kDecl31, kPropFlagsDefault, u"LIBELLE") \
  X(4, SecondText, kDecl31, kPropFlagsDefault, nullptr) \
  X(5, Height, kDeclInteger, kPropFlagsDefault, u"HAUTEUR") \
  X(6, Width, kDeclInteger, kPropFlagsDefault, u"LARGEUR") \
  X(7, Size, kDeclInteger, kPropFlagsDefault, u"TAILLE") \
  X(8, InputCurrency, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(9, ValueCurrency, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(10, Colour, kDeclInteger, kPropFlagsDefault, u"COULEUR") \
  X(11, BackColour, kDeclInteger, kPropFlagsDefault, u"COULEURFOND") \
  X(12, State, kDeclInteger, kPropFlagsDefault, u"ETAT") \
  X(13, Modified, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(14, Occurrence, kDeclInteger, kPropFlagsDefault, u"OCCURRENCE") \
  X(15, Empty, kDeclBoolean, kPropFlagsDefault, u"VIDE") \
  X(16, PendingValue, kDecl31, kPropFlagsDefault, nullptr) \
  X(17, Title, kDecl130, kPropFlagsDefault, u"TITRE") \
  X(18, Visible, kDeclBoolean, kPropFlagsDefault, u"VISIBLE") \
  X(19, StoredOption, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(20, Binding, kDecl121, kPropFlagsDefault, nullptr) \
  X(21, DisplayedValue, kDecl130, kPropFlagsDefault, u"VALEURAFFICHEE") \
  X(22, SourceName, kDecl121, kPropFlagsDefault, nullptr) \
  X(23, BrowseItem, kDecl121, kPropFlagsDefault, nullptr) \
  X(24, DisplayItem, kDecl121, kPropFlagsDefault, nullptr) \
  X(25, StoredItem, kDecl121, kPropFlagsDefault, nullptr) \
  X(26, MemorySource, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(27, ThirdText, kDecl121, kPropFlagsDefault, nullptr) \
  X(28, FilterValue, kDecl31, kPropFlagsDefault, nullptr) \
  X(29, NoBrowseProcedures, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(30, InitialContent, kDecl130, kPropFlagsDefault, nullptr) \
  X(31, Sorted, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(32, StorageFormat, kDecl121, kPropFlagsDefault, nullptr) \
  X(33, Groups, kDecl121, kPropFlagsDefault, nullptr) \
  X(34, Image, kDecl31, kPropFlagsDefault, u"IMAGE") \
  X(35, Alias, kDecl31, kPropFlagsDefault, u"ALIAS") \
  X(36, CurrentValue, kDecl31, kPropFlagsDefault, nullptr) \
  X(37, RowsPerPage, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(38, Url, kDecl130, kPropFlagsDefault, u"URL") \
  X(39, Tooltip, kDecl130, kPropFlagsDefault, u"BULLE") \
  X(40, Sortable, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(41, PositionX, kDeclInteger, kPropFlagsDefault, u"X") \
  X(42, PositionY, kDeclInteger, kPropFlagsDefault, u"Y") \
  X(43, MouseCursor, kDecl31, kPropFlagsDefault, u"CURSEURSOURIS") \
  X(44, HtmlBefore, kDecl130, kPropFlagsDefault, u"HTMLAVANT") \
  X(45, HtmlAfter, kDecl130, kPropFlagsDefault, u"HTMLAPRES") \
  X(46, Font, kDeclObject, kPropFlagsDefault, nullptr) \
  X(47, FontBold, kDecl31, kPropFlagsDefault, u"POLICEGRAS") \
  X(48, FontItalic, kDeclBoolean, kPropFlagsDefault, u"POLICEITALIQUE") \
  X(49, FontName, kDecl121, kPropFlagsDefault, u"POLICENOM") \
  X(50, FontUnderlined, kDeclBoolean, kPropFlagsDefault, u"POLICESOULIGNEE") \
  X(51, FontSize, kDecl31, kPropFlagsDefault, u"POLICETAILLE") \
  X(52, Opacity, kDeclInteger, kPropFlagsDefault, u"OPACITE") \
  X(53, HorizontalAlignment, kDeclInteger, kPropFlagsDefault, u"CADRAGEH") \
  X(54, VerticalAlignment, kDeclInteger, kPropFlagsDefault, u"CADRAGEV") \
  X(55, Selected, kDeclBoolean, kPropFlagsDefault, u"SELECTIONNEE") \
  X(56, CompareOptions, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(57, UnicodeOption, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(58, Hint, kDecl130, kPropFlagsDefault, u"INDICATION") \
  X(59, Keywords, kDecl130, kPropFlagsDefault, u"MOTSCLES") \
  X(60, Description, kDecl31, kPropFlagsDefault, u"DESCRIPTION") \
  X(61, ReturnValue, kDecl130, kPropFlagsDefault, nullptr) \
  X(62, FullName, kDecl121, kPropFlagsDefault, nullptr) \
  X(63, Content, kDecl130, kPropFlagsDefault, nullptr) \
  X(64, Minimum, kDecl31, kPropFlagsDefault, u"BORNEMIN") \
  X(65, Maximum, kDecl31, kPropFlagsDefault, u"BORNEMAX") \
  X(66, CalendarButton, kDeclBoolean, kPropFlagsDefault, u"BOUTONCALENDRIER") \
  X(67, SourceKind, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(68, Thumbnail, kDecl31, kPropFlagsDefault, u"VIGNETTE") \
  X(69, MultiSelection, kDeclBoolean, kPropFlagsDefault, u"MULTISELECTION") \
  X(70, FileTypes, kDecl130, kPropFlagsDefault, u"TYPEFICHIERS") \
  X(71, PlayerKind, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(72, Collapsed, kDecl31, kPropFlagsDefault, nullptr) \
  X(73, DisplayKind, kDeclInteger, kPropFlags73, nullptr) \
  X(74, Vertical, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(75, ResourceList, kDecl6006F, kPropFlagsDefault, nullptr) \
  X(76, ThirdParameter, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(77, SecondTimeStart, kDecl122, kPropFlagsDefault, nullptr) \
  X(78, SecondTimeEnd, kDecl122, kPropFlagsDefault, nullptr) \
  X(79, DayHeaderFormat, kDecl122, kPropFlagsDefault, nullptr) \
  X(80, SecondParameter, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(81, FirstParameter, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(82, StarImageStates, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(83, DropTarget, kDeclInteger, kPropFlagsDefault, u"DNDCIBLE") \
  X(84, DragSource, kDeclInteger, kPropFlagsDefault, u"DNDSOURCE") \
  X(85, HtmlHeader, kDecl130, kPropFlags85, u"HTMLENTETE") \
  X(86, HtmlFooter, kDecl130, kPropFlagsDefault, u"HTMLFINPAGE") \
  X(87, CollapsedImage, kDecl121, kPropFlagsDefault, nullptr) \
  X(88, ExpandedImage, kDecl121, kPropFlagsDefault, nullptr) \
  X(89, LowerValue, kDecl31, kPropFlagsDefault, nullptr) \
  X(90, UpperValue, kDecl31, kPropFlagsDefault, u"VALEURSUPERIEURE") \
  X(91, FirstDayOfWeek, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(92, AppointmentsEditable, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(93, OrganizerBit0, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(94, OrganizerBit2, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(95, NoTitleEditOnCreate, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(96, HtmlCaption, kDecl130, kPropFlagsDefault, u"LIBELLEHTML") \
  N(97, WithoutAccessors, kDecl31, kPropFlagsDefault, nullptr) \
  X(98, FilterOperator, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(99, DescendantCount, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(100, Columns, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(101, CellWidth, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(102, CellHeight, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(103, Compact, kDecl31, kPropFlagsDefault, nullptr) \
  X(104, SpacingX, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(105, SpacingY, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(106, MapMode, kDecl121, kPropFlagsDefault, nullptr) \
  X(107, MapSetting, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(108, Zoom, kDecl31, kPropFlagsDefault, nullptr) \
  X(109, AnimationDuration, kDecl31, kPropFlagsDefault, nullptr) \
  X(110, CrosshairColour, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(111, CrosshairOpacity, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(112, CrosshairThickness, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(113, HtmlClass, kDecl130, kPropFlagsDefault, u"CLASSEHTML") \
  X(114, ImageMode, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(115, AlternativeText, kDecl31, kPropFlagsDefault, u"TEXTEALTERNATIF") \
  X(116, Enabled, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(117, Greyed, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(118, Plane, kDecl31, kPropFlagsDefault, u"PLAN") \
  X(119, CssCode, kDecl130, kPropFlagsDefault, u"CODECSS") \
  X(120, HtmlCode, kDecl130, kPropFlagsDefault, u"PROP_CODEHTML") \
  X(121, JsCode, kDecl130, kPropFlagsDefault, u"CODEJS") \
  X(122, BackImage, kDecl31, kPropFlagsDefault, u"IMAGEFOND") \
  X(123, GaugeColour, kDeclInteger, kPropFlagsDefault, u"COULEURJAUGE") \
  X(124, StateShown, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(125, VisibleShown, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(126, AbsoluteX, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(127, AbsoluteY, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(128, PaneLayoutFlag, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(129, PaneLayoutNumber, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(130, ValueAsText, kDecl131, kPropFlagsDefault, nullptr) \
  X(131, TitleTooltip, kDecl130, kPropFlagsDefault, u"BULLETITRE") \
  X(132, TokenInput, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(133, TokenSeparator, kDecl130, kPropFlagsDefault, nullptr) \
  X(134, DuplicateTokens, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(135, Tokens, kDecl70085, kPropFlagsDefault, nullptr) \
  X(136, TokensRemovable, kDeclBoolean, kPropFlagsDefault, nullptr)

// clang-format on

// kProp<name>: the number of each property of the list.
#define QZ_PROPERTY_NUMBER(P, NAME, TYPE, FLAGS, LIST_NAME) inline constexpr int32_t kProp##NAME = P;
// The one macro serves both X and N, so 97 gets its constant too. X(5, Height, ...) turns into
// kPropHeight = 5. Two rows with the same name do not compile, since the second redefines the
// constant. Two rows with the same number pass here and stop in PropertyTable.cpp: either a number
// is then missing and RowsAreComplete fails, or gstPropertyTable receives more than 137
// initialisers.
QZ_PROPERTY_LIST(QZ_PROPERTY_NUMBER, QZ_PROPERTY_NUMBER)
#undef QZ_PROPERTY_NUMBER

}  // namespace qz
