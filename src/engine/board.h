// Cards, boards and two-card hands: the value types, their text forms, their
// parsers with typed errors, the deck order and the 1326 combo indices.
//
// A card is one byte: rank (0 = 2 ... 12 = A) in bits 0-3, suit (0 = c, 1 = d,
// 2 = h, 3 = s) in bits 4-5. Its card index is rank * 4 + suit (2c = 0 ...
// As = 51); wherever a card becomes an index or a text, a rank field above 12
// counts as rank 0. A card's mask bit is bit `card index` of a 64-bit set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestavo {

inline constexpr std::array<char, 13> kRankChars = {'2', '3', '4', '5', '6', '7', '8',
                                                    '9', 'T', 'J', 'Q', 'K', 'A'};
// The same 13 ranks as one-character texts (class names, the views).
inline constexpr std::array<std::string_view, 13> kRankTexts = {"2", "3", "4", "5", "6", "7", "8",
                                                                "9", "T", "J", "Q", "K", "A"};
inline constexpr std::array<char, 4> kSuitLetters = {'c', 'd', 'h', 's'};
// Suit glyphs drawn by the views, in suit order.
inline constexpr std::array<std::string_view, 4> kSuitSymbols = {"♣", "♦", "♥", "♠"};

inline constexpr std::size_t kComboCount = 1326;

struct Card {
    std::uint8_t bits = 0;
    friend constexpr bool operator==(Card, Card) = default;
};

constexpr Card card_of(unsigned rank, unsigned suit) {
    return Card{static_cast<std::uint8_t>((rank & 0x0F) | ((suit & 3) << 4))};
}
// Rank 0-12; a rank field above 12 reads as 0.
constexpr unsigned card_rank(Card c) {
    const unsigned r = c.bits & 0x0Fu;
    return r > 12 ? 0 : r;
}
constexpr unsigned card_suit(Card c) { return (c.bits >> 4) & 3u; }
constexpr std::size_t card_index(Card c) { return card_rank(c) * 4 + card_suit(c); }
constexpr std::uint64_t card_mask(Card c) { return std::uint64_t{1} << card_index(c); }

// Rank = index / 4, suit = index mod 4; none for 52 and above.
constexpr std::optional<Card> card_from_index(std::size_t index) {
    if (index >= 52) return std::nullopt;
    return card_of(static_cast<unsigned>(index / 4), static_cast<unsigned>(index % 4));
}

// Five card slots and the number that count; slots past `count` are not part
// of the board. A count above 5 is a broken invariant: every operation that
// reads the cards faults on it.
struct Board {
    std::array<Card, 5> cards{};
    std::uint8_t count = 0;
};

// The counted cards (faults when count > 5).
std::span<const Card> board_span(const Board& board);
bool operator==(const Board& a, const Board& b);

// Two different cards, the higher card index first.
struct Hand {
    Card first;
    Card second;
    friend constexpr bool operator==(Hand, Hand) = default;
};

constexpr std::uint64_t combo_mask(Hand h) { return card_mask(h.first) | card_mask(h.second); }

// 0-1325: lo + hi * (hi - 1) / 2 for card indices lo < hi.
using ComboIndex = std::size_t;

// ---- Errors -----------------------------------------------------------------

enum class CardParseError : std::uint8_t { BadLength, BadRank, BadSuit };

struct HandParseError {
    enum Kind : std::uint8_t { BadLength, BadCard, Duplicate };
    Kind kind = BadLength;
    CardParseError card = CardParseError::BadLength;  // BadCard only
    friend bool operator==(const HandParseError& a, const HandParseError& b);
};

struct BoardParseError {
    enum Kind : std::uint8_t { BadLength, BadCard, Duplicate };
    Kind kind = BadLength;
    CardParseError card_error = CardParseError::BadLength;  // BadCard only
    Card card{};                                             // Duplicate only
    friend bool operator==(const BoardParseError& a, const BoardParseError& b);
};

// The error of make_board.
struct BoardError {
    enum Kind : std::uint8_t { BadLength, DuplicateCard };
    Kind kind = BadLength;
    std::size_t given = 0;  // BadLength: the number of cards given
    Card card{};            // DuplicateCard
    friend bool operator==(const BoardError& a, const BoardError& b);
};

// The error of make_hand: the card given twice.
struct DuplicateCard {
    Card card;
    friend bool operator==(const DuplicateCard&, const DuplicateCard&) = default;
};

// Debug forms: the variant name, then the payload's debug form in parentheses
// ("BadCard(BadSuit)", "Duplicate(Card(Ah))", "BadLength(2)"); a card reads
// "Card(Ah)".
std::string debug_string(Card c);
std::string debug_string(CardParseError e);
std::string debug_string(const HandParseError& e);
std::string debug_string(const BoardParseError& e);
std::string debug_string(const BoardError& e);
std::string debug_string(const DuplicateCard& e);

// ---- Operations ---------------------------------------------------------------

// Rank of a rank character: '2'-'9', T, J, Q, K, A in either letter case.
std::optional<unsigned> rank_from_char(char32_t ch);

// Parsers never fault: every text, whatever its bytes, gives a value or an error.
// Lengths count characters, not bytes.
std::expected<Card, CardParseError> parse_card(std::string_view text);
std::expected<Hand, HandParseError> parse_hand(std::string_view text);
// 3, 4 or 5 cards written together (6, 8 or 10 characters), kept in typed order.
std::expected<Board, BoardParseError> parse_board(std::string_view text);

std::expected<Hand, DuplicateCard> make_hand(Card a, Card b);
// 3 to 5 distinct cards, kept in the given order.
std::expected<Board, BoardError> make_board(std::span<const Card> cards);

constexpr ComboIndex combo_index(Hand h) {
    const std::size_t hi = card_index(h.first);
    const std::size_t lo = card_index(h.second);
    return lo + hi * (hi - 1) / 2;
}
// Faults above 1325 ("combo index hors plage : {}").
Hand combo_cards(ComboIndex i);

// Calls f(index, hand) for the 1326 combos in ascending index order (by the
// higher card, then the lower one) without searching for each index's cards.
template <class F>
void for_each_combo(F&& f) {
    ComboIndex i = 0;
    for (unsigned hi = 1; hi < 52; ++hi) {
        const Card high = card_of(hi / 4, hi % 4);
        for (unsigned lo = 0; lo < hi; ++lo, ++i) f(i, Hand{high, card_of(lo / 4, lo % 4)});
    }
}

// The 52 cards in card-index order: 2c 2d 2h 2s 3c ... As.
std::vector<Card> full_deck();

bool board_contains(const Board& board, Card c);
std::vector<Card> board_cards(const Board& board);
std::uint64_t board_mask(const Board& board);

std::string format_card(Card c);      // "Ah"
std::string format_combo(Hand h);     // "AhKs"
std::string format_board(const Board& board);  // "Ah Kd 7c"; "" for no card

}  // namespace kestavo

// Feeds the count, then each counted card: equal boards hash equal.
template <>
struct std::hash<kestavo::Board> {
    std::size_t operator()(const kestavo::Board& b) const;
};
