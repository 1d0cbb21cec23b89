#pragma once
// The one list of property numbers. Everything that depends on the numbering is
// generated from it: the element's accessor pairs and their defaults, the dispatch by
// number, the property table published to the host, and the page's table of property
// names.
//
// QZ_PROPERTY_LIST(X, N) expands X(P, declared type, flags, name) for every property P
// that has an accessor pair and N(...) for the numbers that have none (97). The
// declared type is the host's descriptor type code of the property's value; the
// flags are the fourth word of the property's table row; the name is the one under
// which the page's property-name table finds the number (nullptr: not in that table).
#include <cstdint>

namespace qz {

// Declared types (host descriptor type codes).
inline constexpr uint32_t kDeclBoolean = 1;
inline constexpr uint32_t kDeclInteger = 8;
inline constexpr uint32_t kDecl31 = 31;
inline constexpr uint32_t kDeclObject = 65;
inline constexpr uint32_t kDecl121 = 121;
inline constexpr uint32_t kDecl122 = 122;
inline constexpr uint32_t kDecl130 = 130;
inline constexpr uint32_t kDecl131 = 131;
inline constexpr uint32_t kDecl6006F = 0x6006F;
inline constexpr uint32_t kDecl70085 = 0x70085;

// Flags word of a property row.
inline constexpr uint32_t kPropFlagsDefault = 0x03200200;
inline constexpr uint32_t kPropFlags73 = 0x01200200;
inline constexpr uint32_t kPropFlags85 = 0x03204200;

// Numbers 0 to 136 can be reached by number; 137 only through its own accessor pair.
inline constexpr int32_t kPropertyNumberCount = 137;
inline constexpr int32_t kPropertyWithoutAccessors = 97;
inline constexpr int32_t kPropertyBeyondDispatch = 137;

// clang-format off
#define QZ_PROPERTY_LIST(X, N) \
  X(0, kDecl121, kPropFlagsDefault, u"NOM") \
  X(1, kDecl31, kPropFlagsDefault, u"VALEUR") \
  X(2, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(3, kDecl31, kPropFlagsDefault, u"LIBELLE") \
  X(4, kDecl31, kPropFlagsDefault, nullptr) \
  X(5, kDeclInteger, kPropFlagsDefault, u"HAUTEUR") \
  X(6, kDeclInteger, kPropFlagsDefault, u"LARGEUR") \
  X(7, kDeclInteger, kPropFlagsDefault, u"TAILLE") \
  X(8, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(9, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(10, kDeclInteger, kPropFlagsDefault, u"COULEUR") \
  X(11, kDeclInteger, kPropFlagsDefault, u"COULEURFOND") \
  X(12, kDeclInteger, kPropFlagsDefault, u"ETAT") \
  X(13, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(14, kDeclInteger, kPropFlagsDefault, u"OCCURRENCE") \
  X(15, kDeclBoolean, kPropFlagsDefault, u"VIDE") \
  X(16, kDecl31, kPropFlagsDefault, nullptr) \
  X(17, kDecl130, kPropFlagsDefault, u"TITRE") \
  X(18, kDeclBoolean, kPropFlagsDefault, u"VISIBLE") \
  X(19, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(20, kDecl121, kPropFlagsDefault, nullptr) \
  X(21, kDecl130, kPropFlagsDefault, u"VALEURAFFICHEE") \
  X(22, kDecl121, kPropFlagsDefault, nullptr) \
  X(23, kDecl121, kPropFlagsDefault, nullptr) \
  X(24, kDecl121, kPropFlagsDefault, nullptr) \
  X(25, kDecl121, kPropFlagsDefault, nullptr) \
  X(26, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(27, kDecl121, kPropFlagsDefault, nullptr) \
  X(28, kDecl31, kPropFlagsDefault, nullptr) \
  X(29, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(30, kDecl130, kPropFlagsDefault, nullptr) \
  X(31, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(32, kDecl121, kPropFlagsDefault, nullptr) \
  X(33, kDecl121, kPropFlagsDefault, nullptr) \
  X(34, kDecl31, kPropFlagsDefault, u"IMAGE") \
  X(35, kDecl31, kPropFlagsDefault, u"ALIAS") \
  X(36, kDecl31, kPropFlagsDefault, nullptr) \
  X(37, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(38, kDecl130, kPropFlagsDefault, u"URL") \
  X(39, kDecl130, kPropFlagsDefault, u"BULLE") \
  X(40, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(41, kDeclInteger, kPropFlagsDefault, u"X") \
  X(42, kDeclInteger, kPropFlagsDefault, u"Y") \
  X(43, kDecl31, kPropFlagsDefault, u"CURSEURSOURIS") \
  X(44, kDecl130, kPropFlagsDefault, u"HTMLAVANT") \
  X(45, kDecl130, kPropFlagsDefault, u"HTMLAPRES") \
  X(46, kDeclObject, kPropFlagsDefault, nullptr) \
  X(47, kDecl31, kPropFlagsDefault, u"POLICEGRAS") \
  X(48, kDeclBoolean, kPropFlagsDefault, u"POLICEITALIQUE") \
  X(49, kDecl121, kPropFlagsDefault, u"POLICENOM") \
  X(50, kDeclBoolean, kPropFlagsDefault, u"POLICESOULIGNEE") \
  X(51, kDecl31, kPropFlagsDefault, u"POLICETAILLE") \
  X(52, kDeclInteger, kPropFlagsDefault, u"OPACITE") \
  X(53, kDeclInteger, kPropFlagsDefault, u"CADRAGEH") \
  X(54, kDeclInteger, kPropFlagsDefault, u"CADRAGEV") \
  X(55, kDeclBoolean, kPropFlagsDefault, u"SELECTIONNEE") \
  X(56, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(57, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(58, kDecl130, kPropFlagsDefault, u"INDICATION") \
  X(59, kDecl130, kPropFlagsDefault, u"MOTSCLES") \
  X(60, kDecl31, kPropFlagsDefault, u"DESCRIPTION") \
  X(61, kDecl130, kPropFlagsDefault, nullptr) \
  X(62, kDecl121, kPropFlagsDefault, nullptr) \
  X(63, kDecl130, kPropFlagsDefault, nullptr) \
  X(64, kDecl31, kPropFlagsDefault, u"BORNEMIN") \
  X(65, kDecl31, kPropFlagsDefault, u"BORNEMAX") \
  X(66, kDeclBoolean, kPropFlagsDefault, u"BOUTONCALENDRIER") \
  X(67, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(68, kDecl31, kPropFlagsDefault, u"VIGNETTE") \
  X(69, kDeclBoolean, kPropFlagsDefault, u"MULTISELECTION") \
  X(70, kDecl130, kPropFlagsDefault, u"TYPEFICHIERS") \
  X(71, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(72, kDecl31, kPropFlagsDefault, nullptr) \
  X(73, kDeclInteger, kPropFlags73, nullptr) \
  X(74, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(75, kDecl6006F, kPropFlagsDefault, nullptr) \
  X(76, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(77, kDecl122, kPropFlagsDefault, nullptr) \
  X(78, kDecl122, kPropFlagsDefault, nullptr) \
  X(79, kDecl122, kPropFlagsDefault, nullptr) \
  X(80, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(81, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(82, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(83, kDeclInteger, kPropFlagsDefault, u"DNDCIBLE") \
  X(84, kDeclInteger, kPropFlagsDefault, u"DNDSOURCE") \
  X(85, kDecl130, kPropFlags85, u"HTMLENTETE") \
  X(86, kDecl130, kPropFlagsDefault, u"HTMLFINPAGE") \
  X(87, kDecl121, kPropFlagsDefault, nullptr) \
  X(88, kDecl121, kPropFlagsDefault, nullptr) \
  X(89, kDecl31, kPropFlagsDefault, nullptr) \
  X(90, kDecl31, kPropFlagsDefault, u"VALEURSUPERIEURE") \
  X(91, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(92, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(93, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(94, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(95, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(96, kDecl130, kPropFlagsDefault, u"LIBELLEHTML") \
  N(97, kDecl31, kPropFlagsDefault, nullptr) \
  X(98, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(99, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(100, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(101, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(102, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(103, kDecl31, kPropFlagsDefault, nullptr) \
  X(104, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(105, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(106, kDecl121, kPropFlagsDefault, nullptr) \
  X(107, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(108, kDecl31, kPropFlagsDefault, nullptr) \
  X(109, kDecl31, kPropFlagsDefault, nullptr) \
  X(110, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(111, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(112, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(113, kDecl130, kPropFlagsDefault, u"CLASSEHTML") \
  X(114, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(115, kDecl31, kPropFlagsDefault, u"TEXTEALTERNATIF") \
  X(116, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(117, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(118, kDecl31, kPropFlagsDefault, u"PLAN") \
  X(119, kDecl130, kPropFlagsDefault, u"CODECSS") \
  X(120, kDecl130, kPropFlagsDefault, u"PROP_CODEHTML") \
  X(121, kDecl130, kPropFlagsDefault, u"CODEJS") \
  X(122, kDecl31, kPropFlagsDefault, u"IMAGEFOND") \
  X(123, kDeclInteger, kPropFlagsDefault, u"COULEURJAUGE") \
  X(124, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(125, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(126, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(127, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(128, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(129, kDeclInteger, kPropFlagsDefault, nullptr) \
  X(130, kDecl131, kPropFlagsDefault, nullptr) \
  X(131, kDecl130, kPropFlagsDefault, u"BULLETITRE") \
  X(132, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(133, kDecl130, kPropFlagsDefault, nullptr) \
  X(134, kDeclBoolean, kPropFlagsDefault, nullptr) \
  X(135, kDecl70085, kPropFlagsDefault, nullptr) \
  X(136, kDeclBoolean, kPropFlagsDefault, nullptr)

// clang-format on

// Numbers the framework itself uses by name.
enum PropertyNumber : int32_t {
  kPropName = 0,          // "NOM"
  kPropValue = 1,         // "VALEUR"
  kPropTypeNumber = 2,
  kPropCaption = 3,       // "LIBELLE"
  kPropState = 12,        // "ETAT"
  kPropOccurrence = 14,   // "OCCURRENCE"
  kPropVisible = 18,      // "VISIBLE"
  kPropBinding = 20,
  kPropDisplayedValue = 21,  // "VALEURAFFICHEE"
  kPropGroups = 33,
  kPropAlias = 35,        // "ALIAS"
  kPropFullName = 62,
  kPropHtmlClass = 113,   // "CLASSEHTML"
  kPropPlane = 118,       // "PLAN"
  kPropBackImage = 122,   // "IMAGEFOND"
};

}  // namespace qz
