/*
 * Parsing, building, formatting and hashing of cards, boards and hands. Text parsers read
 * characters through read_short_text, turn each rank-suit pair into a Card with card_from_chars,
 * then check duplicates; make_hand and make_board apply the same checks to cards already built.
 * Every board read goes through board_span, so its count check guards equality, hashing,
 * formatting and masks alike. Hands keep the higher card index first, which lets combo_cards undo
 * combo_index.
 */
#include "engine/board.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/fault.h"
#include "engine/short_text.h"

namespace kestavo {

namespace {

// Suit letters in either case, mapped in the same order as kSuitLetters.
std::optional<unsigned> suit_from_char(char32_t ch) {
    switch (ch) {
        case U'c': case U'C': return 0;
        case U'd': case U'D': return 1;
        case U'h': case U'H': return 2;
        case U's': case U'S': return 3;
        default: return std::nullopt;
    }
}

// The rank is looked at first: a bad rank hides a bad suit.
std::expected<Card, CardParseError> card_from_chars(char32_t rank_ch, char32_t suit_ch) {
    const auto rank = rank_from_char(rank_ch);
    if (!rank) return std::unexpected(CardParseError::BadRank);
    const auto suit = suit_from_char(suit_ch);
    if (!suit) return std::unexpected(CardParseError::BadSuit);
    return card_of(*rank, *suit);
}

// The first card, in order, that a later card repeats.
std::optional<Card> first_repeated(std::span<const Card> cards) {
    // Pairs are tried by the earlier card first, so for Ah Kd Kd Ah the result is Ah, whose repeat
    // is found before Kd's; quadratic over at most five cards.
    for (std::size_t i = 0; i < cards.size(); ++i) {
        for (std::size_t j = i + 1; j < cards.size(); ++j) {
            if (cards[i] == cards[j]) return cards[i];
        }
    }
    return std::nullopt;
}

Board board_from(std::span<const Card> cards) {
    Board b;
    b.count = static_cast<std::uint8_t>(cards.size());
    // Needs at least one card, since cards[0] is read unconditionally; both callers pass three to
    // five. The filler in unused slots never matters because equality and hashing read only
    // counted cards.
    b.cards.fill(cards[0]);
    for (std::size_t i = 0; i < cards.size(); ++i) b.cards[i] = cards[i];
    return b;
}

Hand ordered_hand(Card a, Card b) {
    // Sorting by card index gives one Hand per pair of cards: Kh (46) and 2c (0) become {Kh, 2c}
    // in either order.
    return card_index(a) > card_index(b) ? Hand{a, b} : Hand{b, a};
}

}  // namespace

std::span<const Card> board_span(const Board& board) {
    KV_ASSERT(board.count <= 5, "board de {} cartes : 5 au plus", board.count);
    return std::span<const Card>(board.cards.data(), board.count);
}

bool operator==(const Board& a, const Board& b) {
    const auto x = board_span(a);
    const auto y = board_span(b);
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
}

bool operator==(const HandParseError& a, const HandParseError& b) {
    // The card field is compared only for BadCard, the one kind that sets it.
    return a.kind == b.kind && (a.kind != HandParseError::BadCard || a.card == b.card);
}

bool operator==(const BoardParseError& a, const BoardParseError& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case BoardParseError::BadCard: return a.card_error == b.card_error;
        case BoardParseError::Duplicate: return a.card == b.card;
        default: return true;
    }
}

bool operator==(const BoardError& a, const BoardError& b) {
    if (a.kind != b.kind) return false;
    // Only the field that belongs to the kind is compared.
    return a.kind == BoardError::BadLength ? a.given == b.given : a.card == b.card;
}

std::string debug_string(Card c) { return "Card(" + format_card(c) + ")"; }

std::string debug_string(CardParseError e) {
    switch (e) {
        case CardParseError::BadLength: return "BadLength";
        case CardParseError::BadRank: return "BadRank";
        case CardParseError::BadSuit: return "BadSuit";
    }
    // Reached only for a value outside the enum, which reads as BadLength here and in the
    // functions below.
    return "BadLength";
}

std::string debug_string(const HandParseError& e) {
    switch (e.kind) {
        case HandParseError::BadLength: return "BadLength";
        case HandParseError::BadCard: return "BadCard(" + debug_string(e.card) + ")";
        case HandParseError::Duplicate: return "Duplicate";
    }
    return "BadLength";
}

std::string debug_string(const BoardParseError& e) {
    switch (e.kind) {
        case BoardParseError::BadLength: return "BadLength";
        case BoardParseError::BadCard: return "BadCard(" + debug_string(e.card_error) + ")";
        case BoardParseError::Duplicate: return "Duplicate(" + debug_string(e.card) + ")";
    }
    return "BadLength";
}

std::string debug_string(const BoardError& e) {
    if (e.kind == BoardError::BadLength) return fmt::format("BadLength({})", e.given);
    return "DuplicateCard(" + debug_string(e.card) + ")";
}

std::string debug_string(const DuplicateCard& e) { return "DuplicateCard(" + debug_string(e.card) + ")"; }

std::optional<unsigned> rank_from_char(char32_t ch) {
    // Digits map by subtraction: '2' is 0, '9' is 7.
    if (ch >= U'2' && ch <= U'9') return static_cast<unsigned>(ch - U'2');
    switch (ch) {
        case U'T': case U't': return 8;
        case U'J': case U'j': return 9;
        case U'Q': case U'q': return 10;
        case U'K': case U'k': return 11;
        case U'A': case U'a': return 12;
        default: return std::nullopt;
    }
}

std::expected<Card, CardParseError> parse_card(std::string_view text) {
    const auto t = read_short_text<2>(text);
    // A length failure is reported before any rank or suit is examined.
    if (!t.has(2)) return std::unexpected(CardParseError::BadLength);
    return card_from_chars(t.chars[0], t.chars[1]);
}

std::expected<Hand, HandParseError> parse_hand(std::string_view text) {
    const auto t = read_short_text<4>(text);
    if (!t.has(4)) return std::unexpected(HandParseError{HandParseError::BadLength});
    const auto& c = t.chars;
    const auto a = card_from_chars(c[0], c[1]);
    if (!a) return std::unexpected(HandParseError{HandParseError::BadCard, a.error()});
    const auto b = card_from_chars(c[2], c[3]);
    if (!b) return std::unexpected(HandParseError{HandParseError::BadCard, b.error()});
    // Both cards are parsed before the duplicate test: "XxAs" is BadCard(BadRank), "AsAs" is
    // Duplicate.
    if (*a == *b) return std::unexpected(HandParseError{HandParseError::Duplicate});
    return ordered_hand(*a, *b);
}

std::expected<Board, BoardParseError> parse_board(std::string_view text) {
    const auto t = read_short_text<10>(text);
    if (!t.has(6) && !t.has(8) && !t.has(10)) return std::unexpected(BoardParseError{BoardParseError::BadLength});

    std::array<Card, 5> cards{};
    // Two characters per card, so 10 characters read give 5 cards.
    const std::size_t count = t.count / 2;
    for (std::size_t i = 0; i < count; ++i) {
        const auto c = card_from_chars(t.chars[2 * i], t.chars[2 * i + 1]);
        // The first bad card in typed order is reported, and duplicates are checked only once
        // every card parses: "AsXdAs" gives BadCard(BadRank), not Duplicate.
        if (!c) return std::unexpected(BoardParseError{BoardParseError::BadCard, c.error()});
        cards[i] = *c;
    }
    const std::span<const Card> typed(cards.data(), count);
    if (const auto dup = first_repeated(typed)) {
        return std::unexpected(BoardParseError{.kind = BoardParseError::Duplicate, .card = *dup});
    }
    return board_from(typed);
}

std::expected<Hand, DuplicateCard> make_hand(Card a, Card b) {
    if (a == b) return std::unexpected(DuplicateCard{a});
    return ordered_hand(a, b);
}

std::expected<Board, BoardError> make_board(std::span<const Card> cards) {
    // Length is checked before duplicates; given records the size passed, e.g. 2 for two cards.
    if (cards.size() < 3 || cards.size() > 5) {
        return std::unexpected(BoardError{.kind = BoardError::BadLength, .given = cards.size()});
    }
    if (const auto dup = first_repeated(cards)) {
        return std::unexpected(BoardError{.kind = BoardError::DuplicateCard, .card = *dup});
    }
    return board_from(cards);
}

Hand combo_cards(ComboIndex i) {
    KV_ASSERT(i <= 1325, "combo index hors plage : {}", i);
    std::size_t hi = 0;
    while (i >= hi * (hi + 1) / 2) ++hi;
    const std::size_t lo = i - hi * (hi - 1) / 2;
    const auto lo_card = card_from_index(lo);
    KV_ASSERT(lo_card.has_value(), "i < 52");
    const auto hi_card = card_from_index(hi);
    KV_ASSERT(hi_card.has_value(), "j < 52");
    const auto hand = make_hand(*hi_card, *lo_card);
    KV_ASSERT(hand.has_value(), "i != j puisque i < j");
    return *hand;
}

std::vector<Card> full_deck() {
    std::vector<Card> deck;
    deck.reserve(52);
    // card_from_index has a value for every i below 52.
    for (std::size_t i = 0; i < 52; ++i) deck.push_back(*card_from_index(i));
    return deck;
}

bool board_contains(const Board& board, Card c) {
    for (Card b : board_span(board)) {
        if (b == c) return true;
    }
    return false;
}

std::vector<Card> board_cards(const Board& board) {
    const auto cards = board_span(board);
    return std::vector<Card>(cards.begin(), cards.end());
}

std::uint64_t board_mask(const Board& board) {
    std::uint64_t mask = 0;
    for (Card c : board_span(board)) mask |= card_mask(c);
    return mask;
}

std::string format_card(Card c) {
    // card_rank folds a rank field above 12 to 0 and card_suit keeps two bits, so every Card
    // formats as two characters.
    return std::string{kRankChars[card_rank(c)], kSuitLetters[card_suit(c)]};
}

std::string format_combo(Hand h) { return format_card(h.first) + format_card(h.second); }

std::string format_board(const Board& board) {
    std::string out;
    for (Card c : board_span(board)) {
        if (!out.empty()) out += ' ';
        out += format_card(c);
    }
    return out;
}

}  // namespace kestavo

// board_span runs first, so a count above 5 faults before anything is hashed; unused slots are
// never fed, which keeps the hash consistent with operator==.
std::size_t std::hash<kestavo::Board>::operator()(const kestavo::Board& b) const {
    // 64-bit FNV-1a over the count (8 bytes, little end first) and the counted cards.
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto feed = [&h](std::uint8_t byte) {
        h ^= byte;
        h *= 0x100000001b3ull;
    };
    const auto cards = kestavo::board_span(b);
    for (int k = 0; k < 8; ++k) feed(static_cast<std::uint8_t>(static_cast<std::uint64_t>(b.count) >> (8 * k)));
    for (kestavo::Card c : cards) feed(c.bits);
    return h;
}
