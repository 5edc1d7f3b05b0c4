/*
 * Holds the four pot-type choices in a table ordered like the PotType values, so the enumeration's
 * value indexes it directly. It also writes a newly chosen type's pot and stack into the spot.
 */
#include "app/spot_inputs.h"

#include "core/fault.h"

namespace kestavo {

namespace {

// Pot and stack are chip texts at 100 per big blind: SRP's "550" is 5.5 bb and "9750" is 97.5 bb.
// CustomPot has neither, so choosing it leaves both texts as typed.
constexpr PotTypeChoice kChoices[kPotTypeCount] = {
    {PotType::Srp, "Single-raised pot (SRP, ~5.5 bb)",
     "Open standard puis call. Chacun a investi ~2.5 bb préflop. Stack effective postflop ~97.5 bb.", "550",
     "9750"},
    {PotType::ThreeBetPot, "3bet pot (~19 bb)",
     "Open puis 3bet puis call. Chacun a investi ~9 bb préflop. Stack effective postflop ~91 bb. Pot plus gros, "
     "SPR plus bas.",
     "1900", "9100"},
    {PotType::FourBetPot, "4bet pot (~50 bb)",
     "Open puis 3bet puis 4bet puis call. Chacun a investi ~24 bb préflop. SPR très bas, surtout du commit/jam "
     "postflop.",
     "5000", "7500"},
    {PotType::CustomPot, "Personnalisé", "Tu choisis librement pot et stack.", std::nullopt, std::nullopt},
};

}  // namespace

std::span<const PotTypeChoice> pot_type_choices() { return kChoices; }

const PotTypeChoice& pot_type_choice(PotType type) {
    const auto i = static_cast<std::size_t>(type);
    KV_ASSERT(i < kPotTypeCount, "type de pot hors plage : {}", i);
    return kChoices[i];
}

void apply_pot_type_change(SpotSettings& spot, PotType before) {
    // Leaving early when the type is unchanged keeps any pot and stack the user typed.
    if (spot.pot_type == before) return;
    const PotTypeChoice& c = pot_type_choice(spot.pot_type);
    if (c.pot) spot.pot = std::string(*c.pot);
    if (c.effective_stack) spot.effective_stack = std::string(*c.effective_stack);
}

}  // namespace kestavo
