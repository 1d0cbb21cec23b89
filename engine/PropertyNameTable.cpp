#include "engine/PropertyNameTable.h"

#include "foundation/text/TextCompare.h"

namespace qz {

// In search order (the rows of "VALEUR" and "ALIAS" first, "COULEURJAUGE" and
// "BULLETITRE" last).
const CPropertyNameRow gstPropertyNames[kPropertyNameRows] = {
    {1, "VALEUR", 1},          {35, "ALIAS", 1},           {21, "VALEURAFFICHEE", 1},
    {18, "VISIBLE", 1},        {12, "ETAT", 1},            {10, "COULEUR", 1},
    {11, "COULEURFOND", 1},    {3, "LIBELLE", 3},          {14, "OCCURRENCE", 1},
    {17, "TITRE", 1},          {7, "TAILLE", 1},           {15, "VIDE", 3},
    {0, "NOM", 1},             {5, "HAUTEUR", 1},          {6, "LARGEUR", 1},
    {38, "URL", 1},            {39, "BULLE", 1},           {41, "X", 1},
    {42, "Y", 1},              {43, "CURSEURSOURIS", 1},   {34, "IMAGE", 0},
    {44, "HTMLAVANT", 0},      {45, "HTMLAPRES", 0},       {47, "POLICEGRAS", 0},
    {48, "POLICEITALIQUE", 0}, {49, "POLICENOM", 0},       {50, "POLICESOULIGNEE", 0},
    {51, "POLICETAILLE", 0},   {52, "OPACITE", 0},         {53, "CADRAGEH", 0},
    {54, "CADRAGEV", 0},       {55, "SELECTIONNEE", 0},    {58, "INDICATION", 0},
    {59, "MOTSCLES", 0},       {60, "DESCRIPTION", 0},     {64, "BORNEMIN", 0},
    {65, "BORNEMAX", 0},       {66, "BOUTONCALENDRIER", 0}, {68, "VIGNETTE", 0},
    {69, "MULTISELECTION", 0}, {70, "TYPEFICHIERS", 0},    {83, "DNDCIBLE", 0},
    {84, "DNDSOURCE", 0},      {85, "HTMLENTETE", 0},      {86, "HTMLFINPAGE", 0},
    {90, "VALEURSUPERIEURE", 0}, {96, "LIBELLEHTML", 0},   {113, "CLASSEHTML", 0},
    {115, "TEXTEALTERNATIF", 0}, {118, "PLAN", 0},         {119, "CODECSS", 0},
    {120, "PROP_CODEHTML", 0}, {121, "CODEJS", 0},         {122, "IMAGEFOND", 0},
    {123, "COULEURJAUGE", 0},  {131, "BULLETITRE", 0},
};

int32_t FindPropertyByName(const char* name) {
  if (!name) return -1;
  for (const CPropertyNameRow& row : gstPropertyNames) {
    if (CompareNamesByMode(row.nMode, name, row.pszName) == 0) return row.nProperty;
  }
  return -1;
}

}  // namespace qz
