/*
 * Keeps a last-error number for each thread and looks up the French message of a Win32 error
 * number. The two halves are independent: setting a number does not check that the table knows it,
 * and SystemErrorText takes its number as an argument instead of reading the thread's. The texts
 * are string literals, so a returned pointer stays valid for the whole run and must not be freed.
 */
#include "platform/SystemError.h"

#include <algorithm>
#include <iterator>

namespace qz::platform {

namespace {

// Nothing here clears the number on success, so it keeps its value until the same thread sets
// another.
thread_local uint32_t tLastSystemError = 0;

struct SystemErrorRow {
  uint32_t code;
  const char16_t* text;
};

// Sorted by number.
constexpr SystemErrorRow kSystemErrors[] = {
    {1, u"Fonction incorrecte."},
    {2, u"Le fichier spécifié est introuvable."},
    {3, u"Le chemin d'accès spécifié est introuvable."},
    {4, u"Le système ne peut pas ouvrir le fichier."},
    {5, u"Accès refusé."},
    {6, u"Descripteur non valide."},
    {8, u"Espace de stockage insuffisant pour traiter cette commande."},
    {14, u"Espace de stockage insuffisant pour traiter cette opération."},
    {15, u"Le lecteur spécifié est introuvable."},
    {18, u"Il n'y a plus de fichier."},
    {19, u"Le support est protégé en écriture."},
    {21, u"Le périphérique n'est pas prêt."},
    {25, u"Le lecteur ne trouve pas la zone ou la piste demandée sur le disque."},
    {29, u"Le système ne peut pas écrire sur le périphérique spécifié."},
    {30, u"Le système ne peut pas lire à partir du périphérique spécifié."},
    {32, u"Le processus ne peut pas accéder au fichier car ce fichier est utilisé par un autre processus."},
    {33, u"Le processus ne peut pas accéder au fichier car un autre processus en a verrouillé une partie."},
    {38, u"Fin de fichier atteinte."},
    {39, u"Le disque est plein."},
    {80, u"Le fichier existe."},
    {82, u"Impossible de créer le répertoire ou le fichier."},
    {87, u"Paramètre incorrect."},
    {112, u"Espace insuffisant sur le disque."},
    {122, u"La zone de données passée à un appel système est insuffisante."},
    {123, u"La syntaxe du nom de fichier, de répertoire ou de volume est incorrecte."},
    {126, u"Le module spécifié est introuvable."},
    {127, u"La procédure spécifiée est introuvable."},
    {145, u"Le répertoire n'est pas vide."},
    {158, u"Le segment est déjà déverrouillé."},
    {183, u"Impossible de créer un fichier déjà existant."},
    {206, u"Le nom du fichier ou de l'extension est trop long."},
    {267, u"Nom de répertoire non valide."},
    {995, u"L'opération d'entrée/sortie a été abandonnée."},
    {997, u"Opération d'entrée/sortie en cours."},
};

}  // namespace

uint32_t GetLastSystemError() { return tLastSystemError; }
void SetLastSystemError(uint32_t code) { tLastSystemError = code; }

const char16_t* SystemErrorText(uint32_t code) {
  const auto* end = std::end(kSystemErrors);
  // The binary search relies on ascending codes: a new row belongs at its place in the order, or
  // lookups can miss it and its neighbours.
  const auto* row = std::lower_bound(std::begin(kSystemErrors), end, code,
                                     [](const SystemErrorRow& r, uint32_t c) { return r.code < c; });
  // The search gives the first code not below the one asked for: 7 lands on the row of 8 and 998
  // on the end, so both tests are needed, the end first.
  return (row != end && row->code == code) ? row->text : nullptr;
}

}  // namespace qz::platform
