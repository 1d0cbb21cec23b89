/*
 * Holds the built-in French texts of the module, error messages as well as captions such as
 * element kinds, months and weekdays, and finds one by its message number. The rows stand in
 * ascending number order, and the binary search in FindBuiltinMessage depends on that: a new row
 * goes in its sorted place, or lookups may miss it or its neighbours. Texts are stored raw, with
 * numbered marks such as %1 that can appear out of order, as in message 2120 where %2 comes before
 * %1. A few rows pack a list into one text, split by semicolons (25202) or line feeds (25888).
 */
#include "foundation/errors/MessageTable.h"

#include <algorithm>
#include <iterator>

namespace qz {

// clang-format off
const CBuiltinMessage gBuiltinMessages[] = {
    // {message number, kind bits, text}
    {744, 0, u"Volet d'onglet"},
    {751, 0, u"Onglet"},
    {757, 0, u"Arbre"},
    {934, 0, u"Opération impossible."},  // error 310190
    {1863, 0, u"Élément d'arbre"},
    {1974, 0, u"Le chemin doit être un texte."},  // error 310106
    {2120, 0, u"La valeur de la propriété <%2> du champ <%1> est invalide."},  // error 310151
    {2215, 0, u"Champ HTML"},
    {2591, 0, u"Webcam"},
    {2620, 0, u"Valeur d'image invalide."},  // error 310102
    {2669, 0, u"Aucune page trouvée pour le nom <%1>."},  // error 310001
    {2671, 0, u"Le champ <%1> n'est pas un champ de type liste, ou la fonction ne le gère pas."},  // error 310005
    {2672, 0, u"Le paramètre n°%1 de la boîte de message ne peut pas être converti en texte."},  // error 310009
    {2673, 0, u"Le champ table désigné n'est pas accessible depuis cette fonction."},  // error 310010
    {2674, 0, u"Lecture au-delà de la fin des données : position %1, taille disponible %2."},  // error 310011
    {2675, 0, u"Type de champ inconnu ou non autorisé à cet endroit : %1."},  // error 310012
    {2676, 0, u"Le type de champ sauvegardé (%1) ne correspond pas au type attendu."},  // error 310013
    {2677, 0, u"Les données ont été enregistrées par une version trop ancienne du module %1."},  // error 310014
    {2678, 0, u"L'indice %1 est en dehors des limites du champ <%2> (%3 éléments)."},  // error 310015
    {2679, 0, u"L'élément <%1> ne permet pas l'accès par indice."},  // error 310016
    {2680, 0, u"La propriété <%1> n'est pas disponible sur le champ <%2> (%3)."},  // error 310017
    {2681, 0, u"Le texte d'un élément du champ <%1> ne peut pas être modifié."},  // error 310018
    {2682, 0, u"Impossible d'exécuter <%1>."},  // error 310019
    {2683, 0, u"Propriété non implémentée."},  // error 310020
    {2684, 0, u"La propriété n'est pas disponible sur l'élément <%1> (%2)."},  // error 310021
    {2685, 0, u"Mémoire insuffisante (%1)."},  // error 310027
    {2686, 0, u"La clé de tri <%1> ne désigne aucune colonne du champ <%2>."},  // error 310028
    {2687, 0, u"Un seul critère de tri est autorisé pour le champ <%1> relié à un fichier."},  // error 310029
    {2688, 0, u"Le paramètre n°%1 doit être un texte."},  // error 310030
    {2689, 0, u"Aucune page n'est disponible pour cette opération."},  // error 310034
    {2690, 0, u"Le tri désigne une colonne inconnue : <%1%2>."},  // error 310035
    {2691, 0, u"La colonne %1 n'existe pas dans la ligne <%2> (%3 colonnes)."},  // error 310038
    {2692, 0, u"Aucun contexte de données n'est disponible."},  // error 310039
    {2693, 0, u"Valeur de paramètre invalide : %1."},  // error 310042
    {2694, 0, u"Opération impossible sur le champ <%1> (%2) qui parcourt directement son fichier."},  // error 310043
    {2695, 0, u"Opération non supportée par l'élément <%1> (%2)."},  // error 310044
    {2696, 0, u"Opération impossible sur l'élément <%1>."},  // error 310045
    {2697, 0, u"Paramètre invalide pour l'élément <%1>."},  // error 310046
    {2698, 0, u"Le paramètre n°%1 n'est pas un entier valide : <%2>."},  // error 310049
    {2699, 0, u"Valeur incorrecte : <%1>."},  // error 310050
    {2700, 0, u"Le paramètre n°%1 doit être un numéro de ligne."},  // error 310054
    {2701, 0, u"Le paramètre n°%1 vaut %2 : il doit être compris entre %3 et %4."},  // error 310055
    {2702, 0, u"L'élément <%1> n'est ni un groupe ni un conteneur."},  // error 310056
    {2703, 0, u"Le champ <%2> est vide : la ligne %1 n'existe pas."},  // error 310060
    {2704, 0, u"La ligne %1 du champ <%2> n'a pas d'enregistrement."},  // error 310068
    {2705, 0, u"La propriété <%1> ne peut pas être modifiée."},  // error 310072
    {2706, 0, u"Liaison invalide : <%1>."},  // error 310075
    {2707, 0, u"Les données ont été enregistrées par une version trop récente du module %1."},  // error 310084
    {2708, 0, u"Erreur dans <%1> : %2"},  // error 310085
    {2709, 0, u"Impossible de dessiner dans le champ <%1>."},  // error 310089
    {2711, 0, u"Image"},
    {2712, 0, u"Page"},
    {2713, 0, u"Cellule"},
    {2715, 0, u"Combo"},
    {2716, 0, u"Libellé"},
    {2717, 0, u"Liste"},
    {2718, 0, u"Table"},
    {2719, 0, u"Colonne"},
    {2720, 0, u"Groupe de champs"},
    {2721, 0, u"Interrupteur"},
    {2722, 0, u"Élément de liste"},
    {2723, 0, u"Ligne de table"},
    {2724, 0, u"Élément"},
    {2725, 0, u"Option d'interrupteur"},
    {2726, 0, u"Option de sélecteur"},
    {2727, 0, u"Groupe"},
    {2728, 0, u"Sélecteur"},
    {2729, 0, u"Superchamp"},
    {2731, 0, u"Champ de saisie"},
    {2751, 0, u"Image non chargée."},
    {2752, 0, u"Image chargée (%1 x %2)."},
    {3114, 0, u"Un élément nommé <%1> existe déjà."},  // error 310217
    {3229, 0, u"La procédure associée au champ <%1> est absente."},  // error 310112
    {3331, 0, u"Le nouveau texte doit être un texte."},  // error 310105
    {3340, 0, u"Option de menu"},
    {3410, 0, u"Redirection vers <%1> refusée dans ce contexte."},  // error 310095
    {3413, 0, u"Ouverture de la page <%1> refusée dans ce contexte."},  // error 310096
    {3450, 0, u"Image cliquable"},
    {3459, 0, u"Code-barres"},
    {3620, 0, u"Aucun chemin source n'a été indiqué."},  // error 310097
    {3621, 0, u"Aucun élément de l'arbre ne correspond au chemin <%1>."},  // error 310098
    {3622, 0, u"Une branche ne peut pas être échangée avec une de ses propres branches."},  // error 310099
    {3623, 0, u"La destination contient déjà un élément nommé <%1>."},  // error 310100
    {3687, 0, u"Le champ <%1> n'est pas un arbre."},  // error 310101
    {4036, 0, u"Le nom d'une image ne peut pas être multilingue."},  // error 310103
    {4040, 0, u"Le nom de l'image contient un caractère invalide."},  // error 310104
    {4173, 0, u"Le champ table désigné est le champ en cours d'utilisation par cette fonction."},  // error 310108
    {4174, 0, u"Bouton"},
    {4317, 0, u"Il n'y a pas de %1e ligne sélectionnée (%2 lignes sélectionnées)."},  // error 310189
    {4360, 0, u"La branche <%1> (%2) n'existe plus."},  // error 310109
    {4361, 0, u"Chemin : <%1>."},
    {4501, 0, u"L'élément <%1%2> est introuvable."},  // error 310144
    {4511, 0, u"Opération impossible."},  // error 310236
    {4512, 0, u"Opération impossible."},  // error 310233
    {4513, 0, u"Opération impossible."},  // error 310234
    {4514, 0, u"Opération impossible."},  // error 310235
    {4524, 0, u"L'objet est invalide."},  // error 310237
    {4543, 0, u"Oui"},
    {4544, 0, u"Non"},
    {4601, 0, u"Graphe"},
    {4704, 0, u"Le champ <%1> n'a ajouté aucune ligne : ajout non autorisé dans le fichier relié."},  // error 310125
    {4868, 0, u"Rupture"},
    {4869, 0, u"L'élément <%1> (%2) n'est pas une rupture."},  // error 310110
    {4913, 0, u"Trop de lignes à afficher."},
    {4917, 0, u"Le mode de saisie %2 du champ <%1> est invalide."},  // error 310111
    {5047, 0, u"Champ externe"},
    {5060, 0, u"Aucune ligne du champ <%1> ne correspond au chemin."},  // error 310179
    {5070, 0, u"Une ligne ne peut être insérée qu'avant une ligne de premier niveau."},  // error 310178
    {5085, 0, u"Modification interdite : %1."},  // error 310113
    {5086, 0, u"Mode de recherche inconnu."},  // error 310145
    {5158, 0, u"Accès refusé à la propriété du champ <%1>."},  // error 310114
    {5286, 0, u"Le champ <%1> ne peut pas parcourir le fichier <%2> avec cette clé."},  // error 310115
    {5287, 0, u"Le fichier <%2> parcouru par le champ <%1> n'a pas de clé."},  // error 310116
    {5288, 0, u"Miniature"},
    {5289, 0, u"Cellule"},
    {5290, 0, u"Zone répétée"},
    {5331, 0, u"Nombre maximal de lignes atteint (%1)."},  // error 310123
    {5385, 0, u"Valeur de retour invalide : %1."},  // error 310124
    {5393, 0, u"Opération impossible dans l'état actuel de la page."},  // error 310117
    {5513, 0, u"%1 : impossible d'appeler <%2>."},  // error 310118
    {5514, 0, u"%1 : l'exécution de <%2> a échoué (état %3)."},  // error 310119
    {5515, 0, u"%1 : l'exécution de <%2> a été annulée."},  // error 310120
    {5518, 0, u"Le navigateur ne permet pas cette opération."},  // error 310121
    {5596, 0, u"Plan du site"},
    {5609, 0, u"La page <%1> n'a pas été ouverte par un appel imbriqué."},  // error 310122
    {5670, 0, u"Appels imbriqués désactivés."},
    {5671, 0, u"Les appels imbriqués de pages ne sont pas disponibles."},  // error 310126
    {5709, 0, u"Opération impossible pendant l'exécution d'une page imbriquée."},  // error 310127
    {5732, 0, u"Animation"},
    {5733, 0, u"Animation interactive"},
    {5734, 0, u"Modèle de champ"},
    {5735, 0, u"Page interne"},
    {5736, 0, u"Cadre intégré"},
    {5737, 0, u"Chemin de navigation"},
    {5738, 0, u"Pagineur"},
    {5739, 0, u"Libellé HTML"},
    {5740, 0, u"Lien"},
    {5741, 0, u"Applet"},
    {5742, 0, u"Libellé formaté"},
    {5751, 0, u"Jour de calendrier"},
    {5753, 0, u"Aucune ligne n'est sélectionnée dans le champ <%1>."},  // error 310131
    {5776, 0, u"Animation riche"},
    {5778, 0, u"Le champ <%2> contient déjà une option nommée <%1>."},  // error 310135
    {5827, 0, u"Le champ <%1> est en sélection multiple : le numéro de ligne doit être indiqué."},  // error 310138
    {5842, 0, u"Le contenu <%1> du champ <%2> est introuvable."},  // error 310132
    {5854, 0, u"Option"},
    {5887, 0, u"La colonne <%1> ne peut pas être reliée."},
    {5936, 0, u"Menu"},
    {5945, 0, u"Seules les options ajoutées par programmation peuvent être supprimées."},  // error 310137
    {6000, 0, u"La ligne %1 de la table <%2> est invalide."},
    {6022, 0, u"Le contenu <%1> du champ <%2> doit avoir une clé."},  // error 310139
    {6053, 0, u"La colonne <%1> est introuvable."},  // error 310169
    {6111, 0, u"%1 : l'option <%2> n'a pas de sous-menu."},  // error 310140
    {6113, 0, u"%1 : impossible d'ajouter une option sous l'option <%2>."},  // error 310141
    {6122, 0, u"Le niveau %1 n'a pas de rubrique parente."},  // error 310166
    {6129, 0, u"Le niveau %1 crée une liaison récursive."},  // error 310167
    {6130, 0, u"Impossible d'ajouter une ligne dans une table hiérarchique."},  // error 310186
    {6146, 0, u"Champ d'envoi de fichiers"},
    {6185, 0, u"Opération impossible sur le champ <%1>."},  // error 310142
    {6191, 0, u"La visibilité d'une ligne ne peut pas être modifiée dans le champ <%1>."},  // error 310146
    {6192, 0, u"%1 : %2"},  // error 310143
    {6197, 0, u"Agenda"},
    {6201, 0, u"Zone répétée reliée"},
    {6203, 0, u"Opération impossible sur le champ <%1>."},  // error 310148
    {6210, 0, u"Le fichier <%1> n'a pas pu être chargé (%2 s)."},  // error 310601
    {6211, 0, u"Impossible de charger le fichier <%1>."},  // error 310600
    {6216, 0, u"Impossible de lire la rubrique <%1> de <%2>."},  // error 310603
    {6217, 0, u"Le champ <%1> : aucun enregistrement de <%3> ne correspond à la valeur <%2> (rubrique affichée <%4>)."},  // error 310604
    {6218, 0, u"Le champ <%1> : valeur vide pour <%2> (rubrique affichée <%3>)."},  // error 310605
    {6220, 0, u"La valeur a été ignorée."},  // error 310607
    {6223, 0, u"La pause n'est pas possible depuis ce thread."},  // error 310608
    {6225, 0, u"Le champ est rendu visible."},  // error 310610
    {6228, 0, u"La table n'a pas de source de lignes."},  // error 310613
    {6229, 0, u"Une nouvelle ligne est en cours de saisie."},  // error 310614
    {6232, 0, u"L'option %1 ne peut pas être sélectionnée."},  // error 310616
    {6234, 0, u"Type de valeur non supporté."},  // error 310617
    {6236, 0, u"Valeur d'état invalide : %1."},  // error 310618
    {6237, 0, u"Un champ de saisie mono-ligne ne peut pas contenir de retour à la ligne."},  // error 310619
    {6239, 0, u"La valeur a été ignorée."},  // error 310621
    {6247, 0, u"La valeur n'a pas pu être convertie."},  // error 310629
    {6248, 0, u"La valeur <%1> ne commence pas par un chiffre."},  // error 310630
    {6260, 0, u"La valeur a été ignorée."},  // error 310636
    {6270, 0, u"Valeur invalide : <%1>."},  // error 310157
    {6275, 0, u"Opération impossible sur le champ <%1>."},  // error 310156
    {6296, 0, u"Valeur invalide pour le champ <%1>."},  // error 310153
    {6320, 0, u"La valeur <%1> ne correspond pas au masque <%2> ; texte affiché <%3>."},  // error 310637
    {6337, 0, u"La valeur a été ignorée."},  // error 310700
    {6372, 0, u"Valeur %2 invalide pour la propriété %1."},  // error 310701
    {6374, 0, u"La valeur ne peut pas être convertie en texte."},  // error 310702
    {6375, 0, u"La valeur a été ignorée."},  // error 310703
    {6376, 0, u"La valeur a été ignorée."},  // error 310704
    {6377, 0, u"La valeur a été ignorée."},  // error 310705
    {6383, 0, u"La propriété <%1> ne peut pas être mise à jour dans le navigateur pendant une requête AJAX."},  // error 310706
    {6389, 0, u"Vidéo"},
    {6409, 0, u"Le diaporama <%1> n'a pas d'image à cette position."},  // error 310149
    {6410, 0, u"Valeur invalide pour le diaporama <%1>."},  // error 310150
    {6450, 0, u"Coin de page"},
    {6528, 0, u"Opération impossible sur le champ <%1>."},  // error 310152
    {6563, 0, u"Aucun enregistrement de <%1> ne correspond."},  // error 310642
    {6566, 0, u"La valeur a été ignorée."},  // error 310707
    {6603, 0, u"Planning"},
    {6609, 0, u"Valeur ignorée pour le champ <%1>."},  // error 310154
    {6610, 0, u"Valeur ignorée : <%1>."},  // error 310155
    {6631, 0, u"Aucun rendez-vous à cet indice."},  // error 310641
    {6669, 0, u"Captcha"},
    {6679, 0, u"%1 : le champ <%2> n'est pas un champ image."},  // error 310158
    {6680, 0, u"%1 : l'animation du champ image <%2> n'est pas activée."},  // error 310159
    {6686, 0, u"Le fichier n°%1 n'existe pas : le champ <%2> ne contient aucun fichier."},  // error 310160
    {6692, 0, u"Jauge"},
    {6701, 0, u"Aucun rendez-vous ne correspond."},  // error 310161
    {6702, 0, u"Aucun rendez-vous ne correspond (requête AJAX)."},  // error 310162
    {6755, 0, u"Les rubriques de début et de fin des rendez-vous ne sont pas reliées."},  // error 310163
    {6818, 0, u"La valeur a été ignorée."},  // error 310708
    {6906, 0, u"Aucun enregistrement ne correspond à la valeur <%1> dans <%2> (rubrique affichée <%3>)."},  // error 310164
    {6926, 0, u"L'événement %1 n'est pas autorisé sur le champ <%2>."},  // error 310165
    {6927, 0, u"Cet événement n'est pas autorisé dans l'état actuel du champ."},
    {6928, 0, u"Cet événement n'est pas autorisé dans l'état actuel du graphe."},
    {6934, 0, u"%1"},  // error 310709
    {6936, 0, u"%1"},  // error 310711
    {6941, 0, u"Le texte d'indication d'un champ mono-ligne ne peut pas contenir de retour à la ligne."},  // error 310712
    {6969, 0, u"Le nom de page du champ <%1> est vide."},  // error 310197
    {6985, 0, u"Table hiérarchique"},
    {6989, 0, u"Cellule popup"},
    {6995, 0, u"La recherche « contient » n'est pas disponible pour le champ <%1>."},  // error 310168
    {7016, 0, u"Rendez-vous %1"},
    {7043, 0, u"La propriété <%1> n'est pas disponible sur un pied de rupture."},  // error 310170
    {7070, 0, u"La couleur de la palette est introuvable."},  // error 310171
    {7106, 0, u"%1 : la requête ne permet pas d'enregistrer des images."},  // error 310172
    {7107, 0, u"%1 : le chemin <%2> n'est pas dans le répertoire <%3>."},  // error 310173
    {7108, 0, u"%1 : l'extension du fichier <%2> n'est pas autorisée."},  // error 310174
    {7110, 0, u"L'élément désigné n'est pas un champ."},  // error 310175
    {7114, 0, u"%1 : le chemin <%2> ne doit pas contenir de caractère générique."},  // error 310176
    {7159, 0, u"%1 : la page <%2> ne peut pas être ouverte pendant une requête AJAX."},  // error 310177
    {7234, 0, u"Le champ <%1> (%2) ne peut pas recevoir une image de ce type."},  // error 310180
    {7243, 0, u"Potentiomètre à bornes"},
    {7244, 0, u"Potentiomètre"},
    {7247, 0, u"Réseaux sociaux"},
    {7302, 0, u"%1 : impossible d'ajouter une option sous l'option <%2>."},  // error 310181
    {7304, 0, u"Option de menu contextuel"},
    {7340, 0, u"La ligne %1 n'a pas de branche."},  // error 310182
    {7384, 0, u"%1 : l'option <%2> est trop profonde pour recevoir un menu contextuel."},  // error 310183
    {7455, 0, u"La propriété ne peut pas être modifiée : %1."},  // error 310184
    {7469, 0, u"Modification interdite : %1."},  // error 310185
    {7539, 0, u"La propriété <%1> du champ <%2> (%3) n'accepte pas ce type d'image."},  // error 310187
    {7590, 0, u"Éditeur de texte riche"},
    {7600, 0, u"%1 : fonction introuvable."},  // error 310188
    {7616, 0, u"Tableau de bord"},
    {7617, 0, u"L'image ne sera pas chargée."},  // error 310713
    {7618, 0, u"Le chemin de l'image du champ <%1> doit être relatif."},  // error 310714
    {7621, 0, u"Le champ %2 du texte de disposition <%1> est absent ou invalide."},  // error 310192
    {7622, 0, u"La disposition du tableau de bord <%1> est invalide."},  // error 310193
    {7657, 0, u"Les widgets ne peuvent plus être placés une fois les pages créées."},  // error 310195
    {7666, 0, u"Aucun widget n'affiche la page <%1>."},  // error 310196
    {7676, 0, u"%1 j"},
    {7767, 0, u"%1 : le champ <%2> est en cours de saisie."},  // error 310191
    {7803, 0, u"La progression du champ n'a pas pu être envoyée au navigateur."},  // error 310715
    {7821, 0, u"Le widget %1 n'existe pas encore."},  // error 310194
    {7959, 0, u"%1 : aucun tableau de bord n'a été trouvé."},  // error 310198
    {7964, 0, u"La colonne du widget %1 a été corrigée dans le tableau de bord <%2>."},  // error 310199
    {7965, 0, u"La taille du widget %1 a été corrigée dans le tableau de bord <%2>."},  // error 310200
    {8034, 0, u"Carte"},
    {8112, 0, u"L'adresse <%1> est introuvable."},  // error 310203
    {8115, 0, u"L'identifiant est vide."},  // error 310201
    {8116, 0, u"<%1> ne désigne aucun élément."},  // error 310202
    {8137, 0, u"Opération partiellement effectuée."},  // error 310204
    {8138, 0, u"Opération partiellement effectuée : <%1>."},  // error 310205
    {8158, 0, u"Valeur ignorée : <%1>."},  // error 310206
    {8192, 0, u"Un appel de page est déjà en cours."},  // error 310208
    {8247, 0, u"La propriété <%1> n'est pas disponible sur une cellule de rupture."},  // error 310209
    {8299, 0, u"Le champ <%2> ne peut pas recevoir le clone de <%1> : ses champs ne sont pas disposés en flux."},  // error 310210
    {8300, 0, u"Le champ <%1> ne peut être cloné que dans son propre conteneur, pas dans <%2>."},  // error 310211
    {8301, 0, u"Le champ <%1> ne peut pas être cloné."},  // error 310212
    {8302, 0, u"Le champ <%1> ne peut pas être cloné à cet endroit (zone répétée)."},  // error 310213
    {8303, 0, u"La colonne <%1> ne peut être clonée que dans une table."},  // error 310214
    {8304, 0, u"La colonne <%1> ne peut pas être clonée."},  // error 310215
    {8305, 0, u"Le champ <%1> n'a pas de code pour cet événement."},  // error 310216
    {8306, 0, u"L'élément <%1> n'est pas un clone."},  // error 310218
    {8327, 0, u"Les champs <%1> et <%2> ne sont pas dans la même page."},  // error 310219
    {8355, 0, u"Barre de navigation"},
    {8356, 0, u"Élément de navigation"},
    {8652, 0, u"Impossible de cloner <%1> dans l'état actuel de la page."},  // error 310220
    {8653, 0, u"La table ne peut pas recevoir le clone de la colonne <%1>."},  // error 310221
    {8678, 0, u"%1 : propriétés %2 et %3."},
    {8837, 0, u"La page <%2> n'a pas la même option que la page <%1>."},  // error 310716
    {8847, 0, u"La propriété <%1> n'est pas disponible sur une cellule."},  // error 310222
    {8995, 0, u"Format d'image non supporté."},  // error 310223
    {9001, 0, u"La colonne <%1> est introuvable dans le champ <%2>."},  // error 310224
    {9004, 0, u"La propriété <%1> n'est pas implémentée pour <%2>."},  // error 310225
    {9021, 0, u"Valeur invalide : <%1>."},  // error 310226
    {9022, 0, u"Valeur ignorée."},  // error 310227
    {9023, 0, u"L'objet n'est pas du type attendu."},  // error 310228
    {9044, 0, u"Champ composite"},
    {9098, 0, u"Bandeau défilant"},
    {9099, 0, u"Élément de bandeau"},
    {9177, 0, u"Opération invalide."},  // error 310229
    {9179, 0, u"La procédure <%1> est introuvable."},  // error 310230
    {9203, 0, u"L'événement %2 n'est pas géré par le champ <%1>."},  // error 310231
    {9244, 0, u"Impossible d'identifier le rendez-vous dans le champ <%1>."},  // error 310232
    {9511, 0, u"Volet"},
    {9516, 0, u"Volets dynamiques"},
    {9561, 0, u"Le champ <%1> ne peut pas afficher une image binaire."},  // error 310717
    {9788, 0, u"Le texte <%1> existe déjà."},  // error 310238
    {9789, 0, u"La saisie de jetons n'est pas activée dans le champ <%1>."},  // error 310239
    {9790, 0, u"Le jeton <%1> est refusé par le champ <%2>."},  // error 310240
    {9890, 0, u"L'indice de jeton %1 est invalide."},  // error 310241
    {9891, 0, u"Opération ignorée."},  // error 310242
    {9928, 0, u"Interrupteur à bascule"},
    {9929, 0, u"Option d'interrupteur à bascule"},
    {9933, 0, u"Information."},  // error 310718
    {25202, 0, u"octets;Ko;Mo;Go;To;Po"},
    {25587, 0, u"La date <%1> est invalide."},  // error 310129
    {25588, 0, u"Paramètre invalide : <%1>."},  // error 310128
    {25589, 0, u"Total"},
    {25590, 0, u"Calendrier"},
    {25591, 0, u"Le champ <%1> n'est pas du type attendu (%2)."},  // error 310130
    {25594, 0, u"Ligne invalide : <%1>."},  // error 310133
    {25595, 0, u"%1 : aucune liste de jours fériés n'est définie."},  // error 310134
    {25596, 0, u"Erreur dans <%1> : %2"},  // error 310136
    {25858, 0, u"Notation"},
    // The 24 captions of the relative-duration mask, one a line: past from two years
    // or more down to now (0 to 11), then future from under a minute up (12 to 22),
    // then today (23).
    {25888, 0, u"il y a RAA an(s)\nil y a un an\nil y a RMM mois\nil y a un mois\nil y a RWW semaine(s)\nla semaine dernière\nil y a RJJ jour(s)\nhier\nil y a RHH heure(s)\nil y a Rmm minute(s)\nil y a RSS seconde(s)\nmaintenant\ndans RSS seconde(s)\ndans Rmm minute(s)\ndans RHH heure(s)\ndemain\ndans RJJ jour(s)\nla semaine prochaine\ndans RWW semaine(s)\ndans un mois\ndans RMM mois\ndans un an\ndans RAA an(s)\naujourd'hui"},
    {28001, 0, u"Impossible d'écrire les données en attente dans le fichier <%1>."},
    {28002, 0, u"Impossible d'ouvrir ou de créer le fichier <%1>."},
    {28003, 0, u"Impossible de lire dans le fichier <%1>."},
    {28004, 0, u"Impossible de fixer la fin du fichier <%1>."},
    {28005, 0, u"Impossible de se positionner dans le fichier <%1>."},
    {28008, 0, u"Impossible d'écrire dans le fichier <%1>."},
    {28125, 0, u"Impossible de copier le fichier <%1> vers <%2>."},
    {28128, 0, u"Impossible d'obtenir l'état du fichier <%1>."},
    {28130, 0, u"Impossible de lire les attributs (%1) du fichier <%2>."},
    {28135, 0, u"Impossible de lister les fichiers <%1>."},
    {28136, 0, u"Impossible de poursuivre la liste des fichiers <%1>."},
    {28137, 0, u"Impossible de terminer la liste des fichiers <%1>."},
    {28139, 0, u"Impossible d'ouvrir le fichier <%1>."},
    {28140, 0, u"Impossible de créer le fichier <%1> : il existe déjà."},
    {28145, 0, u"Impossible de verrouiller le fichier (position %1, longueur %2)."},
    {28146, 0, u"Impossible de déverrouiller le fichier (position %1, longueur %2)."},
    {28192, 0, u"janvier"},
    {28193, 0, u"février"},
    {28194, 0, u"mars"},
    {28195, 0, u"avril"},
    {28196, 0, u"mai"},
    {28197, 0, u"juin"},
    {28198, 0, u"juillet"},
    {28199, 0, u"août"},
    {28200, 0, u"septembre"},
    {28201, 0, u"octobre"},
    {28202, 0, u"novembre"},
    {28203, 0, u"décembre"},
    {28204, 0, u"lundi"},
    {28205, 0, u"mardi"},
    {28206, 0, u"mercredi"},
    {28207, 0, u"jeudi"},
    {28208, 0, u"vendredi"},
    {28209, 0, u"samedi"},
    {28210, 0, u"dimanche"},
    {28307, 0, u"Impossible d'obtenir le répertoire courant."},
    {28308, 0, u"Impossible de charger le fichier <%1>."},  // error 310107
    {31979, 0, u"Aucun résultat"},
    {0xFFFF, 0, u"ORVANE RES BLOC UTF16 STOP"},
};
// clang-format on

const size_t gBuiltinMessageCount = std::size(gBuiltinMessages);

// Answers the row whose number is exactly the one asked for, or null when the table has none;
// there is no nearest match and no default text, so callers must test the result. The row belongs
// to the constant table: it stays valid while the module is loaded and must not be freed. Its text
// comes back with the %1 marks still in place. The argument is a message number, not an error id:
// the text noted for error 310020 is found under 2683, while passing 310020 itself gives null.
const CBuiltinMessage* FindBuiltinMessage(int32_t number) {
  // Numbers outside 0 to 0xFFFF are turned away before the search. The upper bound is inclusive
  // because the last row is numbered 0xFFFF, and a test with >= would make that row unreachable.
  // Zero passes this test but still ends in null, since the first row is 744.
  if (number < 0 || number > 0xFFFF) return nullptr;
  // One past the last row, used as the limit of the search and as its "nothing found" position, so
  // it must not be dereferenced. The count is taken from the array itself, so adding or removing
  // rows needs no change here.
  const CBuiltinMessage* end = gBuiltinMessages + gBuiltinMessageCount;
  // Halves the range until it reaches the first row whose number is not below the one asked for.
  // That row can be a larger one: 2712 lands on its own row, but 2710, which the table lacks,
  // lands on 2711. The comparison takes a row on the left and a plain number on the right, the
  // order in which std::lower_bound calls it, so no dummy row has to be built for the key. It must
  // agree with the ascending order of the table.
  const CBuiltinMessage* row = std::lower_bound(
      gBuiltinMessages, end, number, [](const CBuiltinMessage& m, int32_t n) { return m.nNumber < n; });
  // lower_bound gives only a position, so the number has to be compared again: for 2710 the row
  // found is 2711 and the answer is null, and 40000 stops at the closing 0xFFFF row and is also
  // refused. The test against end comes first because reading nNumber there would go past the
  // array. With the 0xFFFF row in place no accepted number gets as far as end, but the test keeps
  // the lookup valid if the table ever ends on a lower number.
  return (row != end && row->nNumber == number) ? row : nullptr;
}

}  // namespace qz
