// The spot bar's layout and openers, the card picker's rules, the range
// builder's counts and presets.
#include <gtest/gtest.h>

#include "app/card_picker.h"
#include "app/range_builder.h"
#include "app/spot_bar.h"

namespace kestavo {
namespace {

// Assumes the text parses and dereferences the optional without checking.
Card card(std::string_view text) { return *parse_card(text); }

// Splits glued text into two-character cards. The i + 1 bound drops a trailing odd character.
std::vector<Card> cards(std::string_view glued) {
    std::vector<Card> out;
    for (std::size_t i = 0; i + 1 < glued.size(); i += 2) out.push_back(card(glued.substr(i, 2)));
    return out;
}

TEST(SpotBar, CardsAndSeparatorsByMode) {
    using enum SpotBarItem;
    // Assistant shows the hand, board, opponent range, pot and the amount to call, and Preflop
    // replaces the board with a position. The five solver modes share one layout with an exact OOP
    // hand, both ranges and a sizing.
    EXPECT_EQ(spot_bar_items(Mode::Assistant),
              (std::vector<SpotBarItem>{MyHand, Separator, Board, Separator, OpponentRange, Separator, Pot, ToCall,
                                        Separator, EffectiveStack, Blinds, Solve}));
    EXPECT_EQ(spot_bar_items(Mode::Preflop),
              (std::vector<SpotBarItem>{MyHand, Separator, Position, Separator, EffectiveStack, Blinds, Solve}));
    const std::vector<SpotBarItem> solver{Board, Separator, ExactHandOop, OopRange, IpRange, Separator, Pot,
                                          Sizing, Separator, EffectiveStack, Blinds, Solve};
    for (Mode m : {Mode::River, Mode::TurnUnified, Mode::TurnRivers, Mode::FlopUnified, Mode::Flop}) {
        EXPECT_EQ(spot_bar_items(m), solver);
    }
}

TEST(SpotBar, BoardSlots) {
    const std::pair<Mode, std::size_t> table[] = {{Mode::Assistant, 5}, {Mode::River, 5}, {Mode::TurnUnified, 4},
                                                  {Mode::TurnRivers, 4}, {Mode::FlopUnified, 3}, {Mode::Flop, 3}};
    // Five slots for Assistant and River, four for the turn modes, three for the flop modes.
    for (const auto& [mode, slots] : table) EXPECT_EQ(spot_bar_board_slots(mode), slots);
    // A board that does not read shows the mode's empty slots.
    const BoardChipContent unread = board_chip_content(4, "AhKsQd2");
    EXPECT_TRUE(unread.cards.empty());
    EXPECT_EQ(unread.slots, 4u);
}

// fit_oop_position_to_format returns true only when it moved the seat. A position the format lacks
// (HJ at six seats, MP at nine) becomes BB, and CO fits six-max and is left alone.
TEST(SpotBar, PreflopSeatMissingFromTheFormatBecomesItsLastSeat) {
    SpotSettings spot = default_spot_settings();
    spot.oop_position = Position::Hj;
    spot.table_format = TableFormat::SixMax;
    EXPECT_TRUE(fit_oop_position_to_format(spot));
    EXPECT_EQ(spot.oop_position, Position::Bb);
    spot.oop_position = Position::Co;
    EXPECT_FALSE(fit_oop_position_to_format(spot));
    EXPECT_EQ(spot.oop_position, Position::Co);
    spot.table_format = TableFormat::NineMax;  // no MP at nine seats
    spot.oop_position = Position::Mp;
    EXPECT_TRUE(fit_oop_position_to_format(spot));
    EXPECT_EQ(spot.oop_position, Position::Bb);
}

TEST(SpotBar, SlotsOpenThePickerOnTheParsedCards) {
    AppState app;
    app.spot.board = "AhKs";  // does not read as a board
    // Two cards do not read as a board, so the picker opens with an empty selection while still
    // recording the target.
    open_card_picker(app, PickerTarget::BoardText);
    ASSERT_TRUE(app.picker_selection);
    EXPECT_TRUE(app.picker_selection->empty());
    EXPECT_EQ(app.picker_target, PickerTarget::BoardText);

    // The hand is seeded from its parsed form, so "2cAh" becomes Ah then 2c.
    app.spot.my_hand = "2cAh";  // parsed order: the higher card first
    open_card_picker(app, PickerTarget::MyHand);
    EXPECT_EQ(*app.picker_selection, cards("Ah2c"));
    EXPECT_EQ(app.picker_target, PickerTarget::MyHand);

    app.spot.oop = "AA,KK";
    // The exact-hand target reads the oop field, and range text such as "AA,KK" gives no cards.
    open_card_picker(app, PickerTarget::ExactHandOop);
    EXPECT_TRUE(app.picker_selection->empty());
    app.spot.oop = "AhKs";
    open_card_picker(app, PickerTarget::ExactHandOop);
    EXPECT_EQ(*app.picker_selection, cards("AhKs"));
}

TEST(SpotBar, PaletteButtonsOpenTheBuilderReplacingAnOpenOne) {
    AppState app;
    app.spot.oop = "AKs:0.5,QQ";
    app.spot.ip = "AhKs";
    // Side 0 reads oop and side 1 reads ip. Weights are dropped and classes come out in canonical
    // order, so "AKs:0.5,QQ" selects QQ,AKs.
    open_range_builder_on(app, 0);
    EXPECT_EQ(app.range_builder.target, 0);
    EXPECT_EQ(class_selection_text(app.range_builder.selected), "QQ,AKs");
    open_range_builder_on(app, 1);
    EXPECT_EQ(app.range_builder.target, 1);
    // The exact hand AhKs maps to its class, AKo.
    EXPECT_EQ(class_selection_text(app.range_builder.selected), "AKo");
    app.spot.ip = "ZZ9";
    // Unreadable text leaves an empty selection, replacing the builder that was open.
    open_range_builder_on(app, 1);
    EXPECT_TRUE(app.range_builder.selected.empty());
}

TEST(CardPicker, CountLines) {
    SpotSettings spot = default_spot_settings();
    const PickerSetup river = picker_setup(PickerTarget::BoardText, spot);
    // Counts of 0 and 1 take the singular "sélectionnée" and larger counts the plural. The default
    // board needs exactly 5 cards.
    EXPECT_EQ(picker_count_line(river, 5), "Choisis 5 cartes — 5 sélectionnées actuellement");
    EXPECT_EQ(picker_count_line(river, 1), "Choisis 5 cartes — 1 sélectionnée actuellement");
    EXPECT_TRUE(picker_count_accepted(river, 5));
    EXPECT_FALSE(picker_count_accepted(river, 4));
    const PickerSetup hand = picker_setup(PickerTarget::MyHand, spot);
    EXPECT_EQ(picker_count_line(hand, 0), "Choisis 2 cartes (ta main) — 0 sélectionnée actuellement");
    spot.mode = Mode::Assistant;
    const PickerSetup flexible = picker_setup(PickerTarget::BoardText, spot);
    EXPECT_EQ(picker_count_line(flexible, 2),
              "Choisis 3, 4 ou 5 cartes (flop / turn / river) — 2 sélectionnées actuellement");
    // The Assistant board accepts 3, 4 or 5 cards or none, so 2 is refused.
    EXPECT_TRUE(picker_count_accepted(flexible, 0));  // an empty Assistant board
    EXPECT_FALSE(picker_count_accepted(flexible, 2));
}

TEST(CardPicker, CurrentCardsLine) {
    SpotSettings spot = default_spot_settings();
    const PickerSetup board = picker_setup(PickerTarget::BoardText, spot);
    EXPECT_EQ(picker_current_line(board, cards("AhKsQd")), "Board : Ah Ks Qd");
    // The prefix comes from the target, and an empty selection shows a dash. The exact-hand target
    // is labelled "Ma main".
    EXPECT_EQ(picker_current_line(board, {}), "Board : —");
    EXPECT_EQ(picker_current_line(picker_setup(PickerTarget::ExactHandOop, spot), cards("AhKh")), "Ma main : Ah Kh");
}

TEST(CardPicker, TakenCardsAreGreyedAndNeverAdded) {
    // Every board card is taken for the hand picker and greyed. The tooltip says why, and clicking
    // does nothing.
    SpotSettings spot = default_spot_settings();  // board AhKsQd2c7h
    const PickerSetup hand = picker_setup(PickerTarget::MyHand, spot);
    std::vector<Card> sel;
    const PickerCellState ah = picker_cell_state(hand, sel, card("Ah"));
    EXPECT_TRUE(ah.taken);
    EXPECT_FALSE(ah.addable);
    EXPECT_FALSE(picker_click(hand, sel, card("Ah")));
    EXPECT_TRUE(sel.empty());
    EXPECT_EQ(picker_cell_tooltip(hand, card("Ah"), false), "A♥ — déjà au board");
    EXPECT_EQ(picker_cell_tooltip(hand, card("As"), false), "A♠ (clique pour sélectionner)");
    EXPECT_EQ(picker_cell_tooltip(hand, card("As"), true), "A♠ (clique pour désélectionner)");

    // A taken card that is also selected (a hand typed over the board) can be
    // taken off, and not put back.
    sel = cards("AhKd");
    EXPECT_TRUE(picker_cell_state(hand, sel, card("Ah")).selected);
    EXPECT_EQ(picker_cell_tooltip(hand, card("Ah"), true), "A♥ (clique pour désélectionner)");
    // A taken card that is already selected can be removed but not added back.
    EXPECT_TRUE(picker_click(hand, sel, card("Ah")));
    EXPECT_EQ(sel, cards("Kd"));
    EXPECT_FALSE(picker_click(hand, sel, card("Ah")));
    EXPECT_EQ(sel, cards("Kd"));

    spot.mode = Mode::Assistant;
    spot.my_hand = "9s9d";
    const PickerSetup board = picker_setup(PickerTarget::BoardText, spot);
    // In the Assistant board picker, cards in the hand count as taken.
    EXPECT_EQ(picker_cell_tooltip(board, card("9s"), false), "9♠ — déjà dans ta main");
}

TEST(CardPicker, ClicksAddUpToTheMaximumAndRemoveKeepingOrder) {
    SpotSettings spot = default_spot_settings();
    const PickerSetup board = picker_setup(PickerTarget::BoardText, spot);
    std::vector<Card> sel = cards("AhKsQd2c7h");
    // Five selected cards fill the board, so new cards are refused.
    EXPECT_FALSE(picker_click(board, sel, card("9s")));  // full
    EXPECT_FALSE(picker_cell_state(board, sel, card("9s")).addable);
    // Clicking a selected card removes it and keeps the others in order, and a freed slot appends
    // the new card at the end.
    EXPECT_TRUE(picker_click(board, sel, card("7h")));
    EXPECT_EQ(sel, cards("AhKsQd2c"));
    EXPECT_TRUE(picker_click(board, sel, card("Ks")));
    EXPECT_EQ(sel, cards("AhQd2c"));
    EXPECT_TRUE(picker_click(board, sel, card("9s")));
    EXPECT_EQ(sel, cards("AhQd2c9s"));
    EXPECT_EQ(cards_text(sel), "AhQd2c9s");
}

TEST(RangeBuilder, PresetsAndCounts) {
    const auto presets = range_builder_presets();
    ASSERT_EQ(presets.size(), 4u);
    const std::string_view labels[] = {"Top 5%", "Top 10%", "Top 20%", "Top 30%"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(presets[i].label, labels[i]);
        EXPECT_FALSE(range_to_class_grid(presets[i].range).empty()) << presets[i].label;
    }
    EXPECT_EQ(presets[0].hover, "Sélectionne les ~5% meilleures mains");
    const auto top5 = range_to_class_grid(presets[0].range);
    // Top 5% holds five pairs at 6 combos each (30), AKs and AQs at 4 each, and AKo at 12, which
    // makes 50 combos. 50/1326 is about 3.77%, shown as 3.8%.
    EXPECT_EQ(range_builder_count_line(top5), "8 classes sélectionnées — 50 combos · 3.8%");
    EXPECT_EQ(class_selection_text(top5), "AA,KK,QQ,JJ,TT,AKs,AQs,AKo");
    EXPECT_EQ(range_builder_count_line({}), "0 classes sélectionnées — 0 combos · 0.0%");
    const auto all = all_hand_classes();
    // All 169 classes cover the full 1326 combos. The text starts with the pairs from AA down and
    // has 169 comma-separated entries.
    EXPECT_EQ(range_builder_count_line(all), "169 classes sélectionnées — 1326 combos · 100.0%");
    const std::string text = class_selection_text(all);
    EXPECT_EQ(text.substr(0, 9), "AA,KK,QQ,");
    EXPECT_EQ(std::count(text.begin(), text.end(), ',') + 1, 169);
}

TEST(RangeBuilder, ToggleAddsAndRemoves) {
    std::set<HandClass> sel;
    const HandClass aks = *parse_hand_class("AKs");
    // A toggle adds a class that is absent and removes one that is present, so two toggles restore
    // the empty set.
    toggle_hand_class(sel, aks);
    EXPECT_TRUE(sel.contains(aks));
    toggle_hand_class(sel, aks);
    EXPECT_TRUE(sel.empty());
}

}  // namespace
}  // namespace kestavo
