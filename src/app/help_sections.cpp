/*
 * Holds the help window's fixed sections and the helpers of its cache page. help_section_text
 * copies a section's body and writes the scenarios folder's path in place of the marker it may
 * hold. The cache page shows the cache counters as coloured tiles and the cache folder's path.
 * clear_cache_from_help first asks whether the per-user folder may be written to. Only then does
 * it delete the cache's regular .tvlcache files through clear_cache_folder, sweep stale
 * temporaries in the same folder and put the outcome on the status line.
 */
#include "app/help_sections.h"

#include <cerrno>
#include <system_error>

#include <unistd.h>

#include <fmt/format.h>

#include "app/folders.h"
#include "app/result_colours.h"
#include "core/file.h"
#include "core/text.h"

namespace kestavo {

namespace {

// Stands in the table for the scenarios folder, which is only known at run
// time.
constexpr std::string_view kScenariosFolderMark = "⟦dossier des scénarios⟧";

// The sections in the order of their indexes, which are the indexes help_section_text takes. The
// cache page's entry has an empty body, so help_section_text gives an empty text for it. Only the
// scenario library's body holds kScenariosFolderMark.
constexpr std::array<HelpSection, kHelpSectionCount> kSections = {{
    {"Démarrage rapide",
     "Pour les débutants : laisse le Mode sur 'Assistant'.\n"
     "\n"
     "1. Configure ton tournoi en haut (taille de table, stack de départ).\n"
     "2. Verrouille la config (bouton vert 🔒).\n"
     "3. Tape ta main (ex 'AhKh') ou utilise le sélecteur 🃏.\n"
     "4. Tape le board (ou laisse vide pour préflop).\n"
     "5. Charge une range adverse (Presets : Position + Action + ↓).\n"
     "6. Renseigne le pot et le bet à payer.\n"
     "7. Click 'ANALYSER MA SITUATION' → recommandation FOLD/CALL/RAISE."},
    {"Mode Assistant",
     "L'Assistant est le mode le plus simple. Il calcule l'équité de ta main vs la range adverse, compare aux "
     "pot odds, et recommande une action.\n"
     "\n"
     "- Board vide : équité préflop via Monte Carlo (1500 runouts).\n"
     "- Flop (3 cartes) : moyenne sur ~2400 runouts.\n"
     "- Turn (4) : moyenne sur les 48 rivers.\n"
     "- River (5 cartes) : calcul exact.\n"
     "\n"
     "La carte de décision en gros (FOLD rouge / CALL bleu / RAISE vert) te dit quoi faire. Sous la carte, "
     "l'explication détaille pourquoi."},
    {"Modes solveur (River / Turn / Flop)",
     "Modes avancés pour les joueurs qui veulent voir la stratégie complète (matrice 13×13).\n"
     "\n"
     "- River : board complet (5 cartes), CFR exact, rapide.\n"
     "- Turn unifié : CFR sur tout l'arbre turn+river (decisions au turn).\n"
     "- Turn rapide : moyenne sur les 48 rivers (plus rapide).\n"
     "- Flop : 2352 sous-spots, peut prendre plusieurs secondes.\n"
     "\n"
     "Résultat : 2 matrices côte à côte, OOP gauche / IP droite.\n"
     "Toggle 'Vue IP' pour basculer entre IP-après-check (P(BET)) et IP-face-bet (P(CALL))."},
    {"Configuration tournoi",
     "Section en tête du sidebar. Réglage de session :\n"
     "- Type : Cash game / Sit'n'Go / MTT\n"
     "- Taille de table : 6/7/8/9-max\n"
     "- Stack de départ : en chips (1 BB = 100 chips par convention)\n"
     "- Niveau actuel : ex '200/400 ante 50' → BB = 400\n"
     "\n"
     "Click 🔒 'Verrouiller la config' → la section se replie en badge compact. Tu n'y reviens plus pendant la "
     "session. Pour modifier (ex changement de niveau de blinds), click 🔓."},
    {"Joueurs à la table",
     "Bouton 👥 'Joueurs à la table' dans la Config tournoi. Popup avec un tableau des sièges :\n"
     "- Position (UTG, HJ, CO, BTN, SB, BB...)\n"
     "- Stack actuel\n"
     "- Rôle : Moi (hero) / Adversaire actif / Couché\n"
     "\n"
     "À la validation, le stack effective postflop est auto-calculé en min(hero, max adversaire actif)."},
    {"Séquence préflop",
     "Bouton 📜 'Séquence préflop' dans la Config tournoi. Pour analyser un coup multi-acteurs (UTG open, HJ "
     "3bet, BTN 4bet, ...).\n"
     "\n"
     "Décris ligne par ligne : position, action, montant en BB. Coche 'Hero' sur ta ligne. L'app calcule auto le "
     "pot et le stack effective postflop.\n"
     "\n"
     "Si 3+ joueurs sont actifs au flop → avertissement orange : le solveur est strictement heads-up, tu dois "
     "choisir 1 adversaire."},
    {"Range builder visuel",
     "Sous chaque champ Range, bouton 🎨 'Construire visuellement' ouvre une matrice 13×13 cliquable.\n"
     "\n"
     "- Click sur les cases pour inclure/exclure les mains.\n"
     "- Boutons rapides : Top 5/10/20/30%, Tout, Effacer.\n"
     "- Valider injecte la liste des classes choisies dans le champ texte, en notation classique (ex "
     "'AA,KK,AKs,AKo').\n"
     "\n"
     "Particulièrement utile pour les amis qui ne connaissent pas la notation AA/AKs/AKo."},
    {"Sélecteur visuel de cartes",
     "Sous le champ Board, bouton 🃏 'Choisir le board visuellement' ouvre une grille 13 rangs × 4 couleurs. "
     "Click sur les cartes pour les sélectionner. Compteur en haut affiche combien tu as sélectionné / combien "
     "sont attendues.\n"
     "\n"
     "Valider injecte la string 'AhKsQd2c7h' dans le champ Board."},
    {"Presets ranges",
     "Section 🃏 'Ranges pré-définies' (collapsible) dans le sidebar.\n"
     "\n"
     "Deux dropdowns par côté :\n"
     "- Position (UTG, HJ, CO, BTN, SB, BB...)\n"
     "- Action (Open-raise, 3bet, Cold-call, BB defense, 5bet, Squeeze, Iso vs limper)\n"
     "\n"
     "Bouton ↓ Charger remplit la range OOP ou IP avec une range baseline GTO standard.\n"
     "\n"
     "Push/Fold : si ton stack effective ≤ 17 BB, un bouton bonus '💥 Push range short stack' apparaît "
     "automatiquement avec la range Nash optimale tabulée."},
    {"Exploits (population)",
     "Section ⚡ 'Exploits' (collapsible) dans le sidebar. 4 sliders pour modéliser les leaks de la population :\n"
     "- IP folde plus / IP call plus\n"
     "- OOP folde plus / OOP donk-bet plus\n"
     "\n"
     "Si au moins un slider est actif, le titre passe en orange. Au solve, l'app fait 2 calculs (GTO baseline + "
     "variante exploit) et affiche les 2 matrices empilées avec un bandeau qui montre le delta EV (gain marginal "
     "de l'exploit, vert si positif)."},
    {"Bibliothèque de scénarios",
     "Bouton 📚 'Scénarios' à côté de Sauver/Charger.\n"
     "\n"
     "- 12 scénarios prédéfinis groupés par catégorie (Études / Exploit / Tournoi / Multi-rue).\n"
     "- Tes scénarios persos s'affichent en haut sous '📁 Mes scénarios'.\n"
     "- Bouton '💾 Sauver le spot courant comme scénario' pour constituer ta bibliothèque.\n"
     "\n"
     "Les scénarios persos sont stockés dans ⟦dossier des scénarios⟧.\n"
     "Les fichiers .spot sont en texte simple, partageables (Discord, mail). Drop dans le dossier d'un ami = "
     "scénario dispo chez lui."},
    {"Sauvegarder / Charger / Exporter",
     "3 boutons en bas du sidebar :\n"
     "- 💾 Sauver : enregistre les paramètres courants dans un fichier .spot via dialogue de fichiers.\n"
     "- 📂 Charger : relit un .spot précédemment sauvé.\n"
     "- 📚 Scénarios : ouvre la bibliothèque (prédéfinis + persos).\n"
     "\n"
     "Au-dessus des matrices, bouton 📷 'Exporter PNG + CSV' génère :\n"
     "- {nom}_oop.png : heatmap matrice OOP\n"
     "- {nom}_ip.png : heatmap matrice IP\n"
     "- {nom}.csv : données tabulaires complètes\n"
     "\n"
     "Idéal pour partager une analyse sur Discord en image."},
    {"Historique de session",
     "Panneau '🕘 Historique (N)' collapsible en bas du sidebar. Mémorise les 12 derniers solves de la session :\n"
     "- Heure du solve.\n"
     "- Résumé : 'River EV +73.4/+26.6' ou 'Assistant AhKh → CALL (62% eq)'.\n"
     "- Bouton '⟲' pour restaurer les paramètres d'un solve passé en un clic.\n"
     "\n"
     "L'historique se vide au prochain lancement de l'app. Pour conserver durablement, utilise plutôt 💾 Sauver."},
    {"État du cache", ""},
    {"Notation des inputs",
     "CARTES (2 caractères) :\n"
     "- Rangs : 2, 3, 4, 5, 6, 7, 8, 9, T, J, Q, K, A\n"
     "- Suits : h=♥cœur, d=♦carreau, c=♣trèfle, s=♠pique\n"
     "- Ex : Ah, Kc, Td, 2s\n"
     "\n"
     "BOARD : cartes collées sans espace.\n"
     "- Flop (3) : 'AhKhQh'\n"
     "- Turn (4) : 'AhKsQd2c'\n"
     "- River (5) : 'AhKsQd2c7h'\n"
     "\n"
     "RANGE : notation standard des solveurs, les classes séparées par des virgules (ex 'AA,AKs,KQo').\n"
     "- AA = paire d'As (6 combos)\n"
     "- AKs = AK assortis (4 combos)\n"
     "- AKo = AK depareillés (12 combos)\n"
     "- A2s+ = A2s, A3s, ..., AKs\n"
     "- AhKs = combo exact\n"
     "- AKo:0.5 = AK off avec poids 50%"},
}};

// A folder as the help shows it: its path with a closing separator.
std::string folder_text(const std::filesystem::path& folder) {
    // The path's text goes through utf8_sanitize before it is shown.
    std::string text = utf8_sanitize(folder.string());
    // A path already ending in '/' keeps a single one, and an empty path becomes "/". For example,
    // "/home/u/torvanel/scenarios" becomes "/home/u/torvanel/scenarios/".
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

// Text and colour are set together, so a new message never keeps the previous message's colour.
void set_status(AppState& app, std::string text, Rgba colour) {
    app.status_line.text = std::move(text);
    app.status_line.colour = colour;
}

}  // namespace

// Returns the static table itself by reference, so it stays valid for the whole run.
const std::array<HelpSection, kHelpSectionCount>& help_sections() { return kSections; }

// Works on a copy of the body, so the table keeps its marker for the next call.
std::string help_section_text(std::size_t index, const std::filesystem::path& scenarios_folder) {
    // An index past the table gives an empty text rather than failing.
    if (index >= kSections.size()) return {};
    std::string text(kSections[index].body);
    // Only the first occurrence of the marker is replaced. A body without one is returned
    // unchanged.
    if (const std::size_t at = text.find(kScenariosFolderMark); at != std::string::npos) {
        text.replace(at, kScenariosFolderMark.size(), folder_text(scenarios_folder));
    }
    return text;
}

// Built from app_dir without going through scenarios_dir. Showing the help therefore creates no
// folder and does not ask whether the per-user folder is refused.
std::filesystem::path help_scenarios_folder() { return app_dir() / "scenarios"; }

std::vector<CacheTile> cache_page_tiles(std::uint64_t hits, std::uint64_t misses, std::uint64_t saves,
                                        std::uint64_t read_errors) {
    // These three tiles are always present, whatever the counts, zeros included.
    std::vector<CacheTile> tiles = {
        {"Hits cache", fmt::format("{}", hits), result_colours::status_ok},
        {"Misses cache", fmt::format("{}", misses), Rgba{255, 255, 224, 255}},
        {"Sauvegardes disque", fmt::format("{}", saves), result_colours::accent_teal},
    };
    // The read-error tile is added only when there was at least one error, so the page has three
    // or four tiles.
    if (read_errors > 0) tiles.push_back({"Erreurs lecture", fmt::format("{}", read_errors), result_colours::status_error});
    return tiles;
}

// For example, a cache at /home/u/torvanel/cache gives "Dossier de cache
// :\n/home/u/torvanel/cache/".
std::string cache_folder_text(const std::filesystem::path& folder) {
    return fmt::format("Dossier de cache :\n{}", folder_text(folder));
}

// Returns how many files were deleted, or the system's text for the first failure. On a failure,
// the files already deleted stay gone and their count is not returned.
std::expected<std::size_t, std::string> clear_cache_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    // A folder that is missing or cannot be listed is reported as an error, not as zero files.
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return std::unexpected(os_error_text(ec.value()));
    std::size_t removed = 0;
    // Advancing with increment(ec) reports failures through ec rather than as exceptions. ec is
    // checked at the top of each pass and again after the loop, so a failure on the last step is
    // reported as well.
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::unexpected(os_error_text(ec.value()));
        const std::filesystem::path& path = it->path();
        // Entries whose extension is not .tvlcache are left in place, whatever their kind.
        if (file_name_extension(path.filename().native()) != ".tvlcache") continue;
        // The cache writes only regular files: a folder, a link or anything
        // else bearing the extension was put there by someone else, is not
        // ours to delete, and must not stop the clearing of the real files.
        const std::filesystem::file_status status = it->symlink_status(ec);
        if (ec) return std::unexpected(os_error_text(ec.value()));
        // symlink_status does not follow links, so a link to a regular cache file counts as a link
        // and is kept.
        if (status.type() != std::filesystem::file_type::regular) continue;
        // unlink removes the entry itself. The first file that cannot be removed stops the
        // clearing, and the files after it stay.
        if (::unlink(path.c_str()) != 0) return std::unexpected(os_error_text(errno));
        // Counted only after a successful unlink, so the number shown matches what actually went.
        ++removed;
    }
    if (ec) return std::unexpected(os_error_text(ec.value()));
    return removed;
}

// Does nothing and shows nothing when no solve cache is open.
void clear_cache_from_help(AppState& app) {
    if (!app.solve_cache) return;
    // Asked right before deleting. Under the temporary folder, a per-user folder that was removed
    // or replaced during the run is looked at again, and a refusal stops the clearing before any
    // file goes.
    if (auto refusal = app_dir_refusal_for_writing()) {
        set_status(app, fmt::format("❌ Vidage impossible : {}", *refusal), kStatusErrorColour);
        return;
    }
    // The result is kept until after the sweep, so the status line reports the clearing itself and
    // not the sweep.
    const auto cleared = clear_cache_folder(app.solve_cache->dir);
    // The leftovers of cache saves killed in the middle go too; the count
    // shown is the cache files'.
    sweep_stale_temporaries(app.solve_cache->dir);
    // Either branch replaces whatever the status line said before.
    if (cleared) {
        set_status(app, fmt::format("🗑 Cache vidé : {} fichiers supprimés", *cleared), kStatusOkColour);
    } else {
        set_status(app, fmt::format("❌ Vidage impossible : {}", cleared.error()), kStatusErrorColour);
    }
}

}  // namespace kestavo
