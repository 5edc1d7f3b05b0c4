// The spot inputs of the settings window: the preflop pot types with what
// choosing one writes, and the texts of the form's two shapes.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "app/spot.h"

namespace kestavo {

// One pot type: its combo label, the line shown under the combo, and the pot
// and effective stack it writes (chips at 100 per big blind); the custom type
// writes nothing.
struct PotTypeChoice {
    PotType type;
    std::string_view label;
    std::string_view description;
    std::optional<std::string_view> pot;
    std::optional<std::string_view> effective_stack;
};

// The four types in PotType order.
std::span<const PotTypeChoice> pot_type_choices();
// A value outside the enumeration faults.
const PotTypeChoice& pot_type_choice(PotType type);

// After the combo was drawn: when the type differs from the one before it,
// its pot and effective stack replace the texts. Re-picking the shown type
// keeps what the user typed.
void apply_pot_type_change(SpotSettings& spot, PotType before);

inline constexpr std::string_view kPotTypeHover =
    "Comment le pot s'est formé au préflop (ajuste pot + stack effectif) :\n"
    "• SRP = single-raised pot (un open + un call)\n"
    "• 3bet = open + relance (3bet) + call\n"
    "• 4bet = open + 3bet + 4bet + call\n"
    "• Personnalisé = tu fixes le pot et le stack à la main";

inline constexpr std::string_view kSizingHover =
    "Taille des mises en fraction du pot : 0.5 = demi-pot, 1.0 = pot entier, 1.5 = overbet. Plusieurs valeurs = le "
    "solveur choisit la mix optimale.";

}  // namespace kestavo
