/*
 * Holds the built-in preflop range texts as static tables and looks them up by table size, seat
 * and chart kind. Charts that change with table size live in FormatCell arrays and are matched on
 * both format and seat. Charts that are the same at every size live in SeatCell arrays and are
 * matched on seat alone; preset_range chooses the array by kind, and the array type chooses the
 * find overload. Many cells point at a text written for another seat or size rather than repeating
 * it. The label functions check the enum value before indexing the header's label arrays.
 */
#include "engine/charts.h"

#include "core/fault.h"

namespace kestavo {

namespace {

// Six-handed seat order, Utg first and Bb last. table_format_seats returns a span over this static
// array, so the span stays valid for the whole program.
constexpr Position kSixMaxSeats[] = {Position::Utg, Position::Mp, Position::Co,
                                     Position::Btn, Position::Sb, Position::Bb};
// Same as six-handed with Utg1 inserted after Utg.
constexpr Position kSevenMaxSeats[] = {Position::Utg, Position::Utg1, Position::Mp, Position::Co,
                                       Position::Btn, Position::Sb,   Position::Bb};
// Seven-handed order with Hj inserted between Mp and Co.
constexpr Position kEightMaxSeats[] = {Position::Utg, Position::Utg1, Position::Mp, Position::Hj,
                                       Position::Co,  Position::Btn,  Position::Sb, Position::Bb};
// Ten entries: Utg2, Mp1 and Mp2 take the place of Mp, so the span's size is ten.
constexpr Position kNineMaxSeats[] = {Position::Utg, Position::Utg1, Position::Utg2, Position::Mp1,
                                      Position::Mp2, Position::Hj,   Position::Co,   Position::Btn,
                                      Position::Sb,  Position::Bb};

// A chart that differs by table size.
struct FormatCell {
    // Matched exactly, together with seat, by the FormatCell find.
    TableFormat format;
    Position seat;
    // Views a constexpr string literal, which has static storage, so the returned view never
    // dangles.
    std::string_view text;
};

// A chart that is the same at every table size.
struct SeatCell {
    // The only key: the same text answers for this seat at every table size.
    Position seat;
    // Also a view of a static literal.
    std::string_view text;
};

// The texts are kept exactly as written, spaces and all: the views show them
// as they are. A cell that reuses another seat's chart names that seat's text.

constexpr std::string_view kOpen6Utg = "22+, A2s+, KTs+, QTs+, JTs, T9s, 98s, ATo+, KJo+, QJo";
// Entries keep their own spacing and separators; nothing here normalises them before they are
// handed out.
constexpr std::string_view kOpen6Mp = "22+, A2s+, K9s+, Q9s+, J9s+, T8s+, 98s, 87s, 76s, A9o+, KTo+, QTo+, JTo";
constexpr std::string_view kOpen6Co = "22+, A2s+, K6s+, Q8s+, J8s+, T7s+, 96s+, 86s+, 75s+, 64s+, 54s, A8o+, KTo+, QTo+, J9o+, T9o";
constexpr std::string_view kOpen6Btn = "22+, A2s+, K2s+, Q5s+, J7s+, T6s+, 96s+, 85s+, 74s+, 64s+, 53s+, 43s, A2o+, K8o+, Q9o+, J9o+, T9o, 98o";
// Also serves as the 7-max Sb open chart.
constexpr std::string_view kOpen6Sb = "22+, A2s+, K3s+, Q6s+, J7s+, T7s+, 96s+, 85s+, 75s+, 64s+, 54s, A2o+, K9o+, Q9o+, J9o+, T9o";
// Also serves as the 7-max and 8-max Bb open charts.
constexpr std::string_view kOpen6Bb = "22+, A2s+, K2s+, Q4s+, J6s+, T6s+, 95s+, 84s+, 74s+, 63s+, 53s+, 43s, A2o+, K7o+, Q8o+, J8o+, T8o+, 97o+, 87o, 76o";
constexpr std::string_view kOpen7Utg = "22+, A4s+, KTs+, QTs+, JTs, T9s, ATo+, KJo+";
constexpr std::string_view kOpen7Utg1 = "22+, A2s+, K9s+, Q9s+, J9s+, T9s, 98s, ATo+, KJo+, QJo";
// Also serves as the 8-max Hj open chart.
constexpr std::string_view kOpen7Mp = "22+, A2s+, K8s+, Q9s+, J9s+, T8s+, 98s, 87s, 76s, A9o+, KTo+, QTo+, JTo";
// Also serves as the 8-max Co open chart.
constexpr std::string_view kOpen7Co = "22+, A2s+, K6s+, Q8s+, J8s+, T7s+, 96s+, 86s+, 75s+, 65s, A8o+, KTo+, QTo+, J9o+, T9o";
// Also serves as the 8-max Btn open chart.
constexpr std::string_view kOpen7Btn = "22+, A2s+, K2s+, Q5s+, J7s+, T6s+, 96s+, 85s+, 74s+, 64s+, 53s+, A2o+, K8o+, Q9o+, J9o+, T9o, 98o";
constexpr std::string_view kOpen8Utg = "33+, A8s+, KTs+, QJs, AJo+, KQo";
constexpr std::string_view kOpen8Utg1 = "22+, A6s+, KTs+, QTs+, JTs, T9s, ATo+, KJo+";
constexpr std::string_view kOpen8Mp = "22+, A4s+, K9s+, Q9s+, J9s+, T9s, 98s, ATo+, KJo+, QJo";
// Differs from the 6-max Sb text only in lacking 54s.
constexpr std::string_view kOpen8Sb = "22+, A2s+, K3s+, Q6s+, J7s+, T7s+, 96s+, 85s+, 75s+, 64s+, A2o+, K9o+, Q9o+, J9o+, T9o";
constexpr std::string_view kOpen9Utg = "77+, ATs+, KJs+, QJs, AJo+, KQo";
constexpr std::string_view kOpen9Utg1 = "66+, A9s+, KTs+, QTs+, JTs, AJo+, KQo";
constexpr std::string_view kOpen9Utg2 = "55+, A8s+, K9s+, Q9s+, J9s+, T9s, ATo+, KJo+";
constexpr std::string_view kOpen9Mp1 = "44+, A7s+, K8s+, Q9s+, J9s+, T8s+, 98s, A9o+, KTo+, QJo";
constexpr std::string_view kOpen9Mp2 = "33+, A5s+, K7s+, Q8s+, J8s+, T8s+, 97s+, 87s, 76s, A8o+, KTo+, QJo";
constexpr std::string_view kOpen9Hj = "22+, A4s+, K6s+, Q7s+, J8s+, T8s+, 97s+, 86s+, 76s, 65s, A7o+, K9o+, QTo+, JTo";
constexpr std::string_view kOpen9Co = "22+, A2s+, K5s+, Q7s+, J7s+, T7s+, 96s+, 86s+, 75s+, 65s, 54s, A5o+, K8o+, Q9o+, J9o+, T9o";
constexpr std::string_view kOpen9Btn = "22+, A2s+, K2s+, Q4s+, J7s+, T6s+, 95s+, 85s+, 74s+, 64s+, 53s+, A2o+, K7o+, Q8o+, J8o+, T8o+, 98o, 87o";
constexpr std::string_view kOpen9Sb = "22+, A2s+, K6s+, Q7s+, J7s+, T7s+, 96s+, 85s+, 74s+, 64s+, A2o+, K8o+, Q9o+, J9o+, T9o";
constexpr std::string_view kOpen9Bb = "22+, A2s+, K2s+, Q4s+, J6s+, T6s+, 95s+, 84s+, 74s+, 63s+, 53s+, A2o+, K7o+, Q8o+, J8o+, T8o+, 97o+, 87o, 76o";

// Exactly one cell for each seat of each size: 6 + 7 + 8 + 10 = 31 cells, in the same seats as the
// four seat arrays. An open chart is therefore found for every seat a format lists, and none for a
// seat it lacks, such as Hj at 6-max.
constexpr FormatCell kOpenCells[] = {
    {TableFormat::SixMax, Position::Utg, kOpen6Utg},
    {TableFormat::SixMax, Position::Mp, kOpen6Mp},
    {TableFormat::SixMax, Position::Co, kOpen6Co},
    {TableFormat::SixMax, Position::Btn, kOpen6Btn},
    {TableFormat::SixMax, Position::Sb, kOpen6Sb},
    {TableFormat::SixMax, Position::Bb, kOpen6Bb},
    {TableFormat::SevenMax, Position::Utg, kOpen7Utg},
    {TableFormat::SevenMax, Position::Utg1, kOpen7Utg1},
    {TableFormat::SevenMax, Position::Mp, kOpen7Mp},
    {TableFormat::SevenMax, Position::Co, kOpen7Co},
    {TableFormat::SevenMax, Position::Btn, kOpen7Btn},
    {TableFormat::SevenMax, Position::Sb, kOpen6Sb},
    {TableFormat::SevenMax, Position::Bb, kOpen6Bb},
    {TableFormat::EightMax, Position::Utg, kOpen8Utg},
    {TableFormat::EightMax, Position::Utg1, kOpen8Utg1},
    {TableFormat::EightMax, Position::Mp, kOpen8Mp},
    {TableFormat::EightMax, Position::Hj, kOpen7Mp},
    {TableFormat::EightMax, Position::Co, kOpen7Co},
    {TableFormat::EightMax, Position::Btn, kOpen7Btn},
    {TableFormat::EightMax, Position::Sb, kOpen8Sb},
    {TableFormat::EightMax, Position::Bb, kOpen6Bb},
    {TableFormat::NineMax, Position::Utg, kOpen9Utg},
    {TableFormat::NineMax, Position::Utg1, kOpen9Utg1},
    {TableFormat::NineMax, Position::Utg2, kOpen9Utg2},
    {TableFormat::NineMax, Position::Mp1, kOpen9Mp1},
    {TableFormat::NineMax, Position::Mp2, kOpen9Mp2},
    {TableFormat::NineMax, Position::Hj, kOpen9Hj},
    {TableFormat::NineMax, Position::Co, kOpen9Co},
    {TableFormat::NineMax, Position::Btn, kOpen9Btn},
    {TableFormat::NineMax, Position::Sb, kOpen9Sb},
    {TableFormat::NineMax, Position::Bb, kOpen9Bb},
};

// Used for Co at 6, 7 and 8-max and for Btn at 9-max.
constexpr std::string_view kThreeBet6Co = "QQ+, AKs, AKo, A5s, A4s, KQs";
constexpr std::string_view kThreeBet6Btn = "QQ+, AKs, AKo, A5s, A4s, A3s, KQs, 76s, 65s, 54s";
// Written with no spaces inside A2s,A3s,A4s,A5s; it is kept as is, like every other text. Used for
// Sb at 6, 7 and 8-max.
constexpr std::string_view kThreeBet6Sb = "QQ+, AKs, AKo, A2s,A3s,A4s,A5s, KQs, 76s, 65s";
constexpr std::string_view kThreeBet6Bb = "TT+, AQs+, AKo, A5s, A4s, K9s, Q9s, J9s, T9s, 76s, 65s, 54s";
// Used for Btn at 7 and 8-max and for Sb at 9-max.
constexpr std::string_view kThreeBet7Btn = "QQ+, AKs, AKo, A5s, A4s, A3s, KQs, 76s, 65s";
// Used for Bb at both 7 and 8-max.
constexpr std::string_view kThreeBet7Bb = "TT+, AQs+, AKo, A5s, A4s, KTs+, Q9s, J9s, T9s, 76s, 65s";
constexpr std::string_view kThreeBet9Co = "QQ+, AKs, AKo, KQs";
constexpr std::string_view kThreeBet9Bb = "TT+, AQs+, AKo, A5s, A4s, KTs+, T9s, 76s, 65s";

// Only Co, Btn, Sb and Bb have cells, four per size, so a 3bet chart for an earlier seat comes
// back as none.
constexpr FormatCell kThreeBetCells[] = {
    {TableFormat::SixMax, Position::Co, kThreeBet6Co},
    {TableFormat::SixMax, Position::Btn, kThreeBet6Btn},
    {TableFormat::SixMax, Position::Sb, kThreeBet6Sb},
    {TableFormat::SixMax, Position::Bb, kThreeBet6Bb},
    {TableFormat::SevenMax, Position::Co, kThreeBet6Co},
    {TableFormat::SevenMax, Position::Btn, kThreeBet7Btn},
    {TableFormat::SevenMax, Position::Sb, kThreeBet6Sb},
    {TableFormat::SevenMax, Position::Bb, kThreeBet7Bb},
    {TableFormat::EightMax, Position::Co, kThreeBet6Co},
    {TableFormat::EightMax, Position::Btn, kThreeBet7Btn},
    {TableFormat::EightMax, Position::Sb, kThreeBet6Sb},
    {TableFormat::EightMax, Position::Bb, kThreeBet7Bb},
    {TableFormat::NineMax, Position::Co, kThreeBet9Co},
    {TableFormat::NineMax, Position::Btn, kThreeBet6Co},
    {TableFormat::NineMax, Position::Sb, kThreeBet7Btn},
    {TableFormat::NineMax, Position::Bb, kThreeBet9Bb},
};

// Shared by every early and middle seat: Utg, Utg1, Utg2, Mp1, Mp2 and Mp.
constexpr std::string_view kFourBetUtg = "KK,AA, AKs, AKo";
constexpr std::string_view kFourBetHj = "QQ,KK,AA, AKs, AKo, A5s";
constexpr std::string_view kFourBetCo = "QQ,KK,AA, AKs, AKo, A5s, A4s";
constexpr std::string_view kFourBetBtn = "JJ,QQ,KK,AA, AKs, AKo, A5s, A4s";
constexpr std::string_view kFourBetSb = "QQ,KK,AA, AKs, AKo, A5s";
constexpr std::string_view kFourBetBb = "KK,AA, AKs, AKo, A5s";

// Has all 11 positions, so for an in-range position and format this kind never returns none.
// Because it is matched on seat alone, it also answers for seats a format does not list, for
// example Utg2 at 6-max.
constexpr SeatCell kFourBetCells[] = {
    {Position::Utg, kFourBetUtg},
    {Position::Utg1, kFourBetUtg},
    {Position::Utg2, kFourBetUtg},
    {Position::Mp1, kFourBetUtg},
    {Position::Mp2, kFourBetUtg},
    {Position::Mp, kFourBetUtg},
    {Position::Hj, kFourBetHj},
    {Position::Co, kFourBetCo},
    {Position::Btn, kFourBetBtn},
    {Position::Sb, kFourBetSb},
    {Position::Bb, kFourBetBb},
};

constexpr std::string_view kColdCall6Btn = "22,33,44,55,66,77,88,99,TT, A9s,ATs,AJs, K9s,KTs,KJs, Q9s,QTs,QJs, JTs,J9s,T9s,98s,87s, AQo,AJo,KQo";
constexpr std::string_view kColdCall6Sb = "22,33,44,55,66,77,88,99, ATs,AJs,AQs, KTs,KJs, QJs,QTs, JTs,T9s,98s, AQo,KQo";
// The Bb cold-call text at every table size.
constexpr std::string_view kColdCall6Bb = "22,33,44,55,66,77,88,99,TT,JJ, A2s+, K2s,K3s,K4s,K5s,K6s,K7s,K8s, Q5s,Q6s,Q7s,Q8s, J6s,J7s,J8s, T8s,97s,86s,75s, A7o,A8o,A9o,ATo,AJo, KJo,KTo, QJo,QTo, JTo,T9o,98o,87o,76o";
// Used for Btn at 7, 8 and 9-max.
constexpr std::string_view kColdCall7Btn = "22,33,44,55,66,77,88,99,TT, A9s,ATs,AJs, K9s,KTs,KJs, Q9s,QTs,QJs, JTs,J9s,T9s,98s, AQo,AJo,KQo";
// Used for Sb at both 7 and 8-max.
constexpr std::string_view kColdCall7Sb = "22,33,44,55,66,77,88,99, ATs,AJs,AQs, KTs,KJs, QJs, JTs,T9s, AQo,KQo";
constexpr std::string_view kColdCall9Sb = "22,33,44,55,66,77,88,99, A9s,ATs,AJs,AQs, K9s,KTs,KJs, QJs, JTs,T9s, AQo,KQo";

// Only Btn, Sb and Bb have cells; any other seat gets none at every size.
constexpr FormatCell kColdCallCells[] = {
    {TableFormat::SixMax, Position::Btn, kColdCall6Btn},
    {TableFormat::SixMax, Position::Sb, kColdCall6Sb},
    {TableFormat::SixMax, Position::Bb, kColdCall6Bb},
    {TableFormat::SevenMax, Position::Btn, kColdCall7Btn},
    {TableFormat::SevenMax, Position::Sb, kColdCall7Sb},
    {TableFormat::SevenMax, Position::Bb, kColdCall6Bb},
    {TableFormat::EightMax, Position::Btn, kColdCall7Btn},
    {TableFormat::EightMax, Position::Sb, kColdCall7Sb},
    {TableFormat::EightMax, Position::Bb, kColdCall6Bb},
    {TableFormat::NineMax, Position::Btn, kColdCall7Btn},
    {TableFormat::NineMax, Position::Sb, kColdCall9Sb},
    {TableFormat::NineMax, Position::Bb, kColdCall6Bb},
};

// The single BB defence text, the same at every table size.
constexpr std::string_view kBbDefenseBb = "22+, A2s+, K2s+, Q3s+, J6s+, T6s+, 95s+, 84s+, 74s+, 63s+, 53s+, 43s, A2o+, K7o+, Q8o+, J8o+, T8o+, 97o+, 87o, 76o, 65o";

// Only Bb has a cell, so every other seat gets none.
constexpr SeatCell kBbDefenseCells[] = {
    {Position::Bb, kBbDefenseBb},
};

// Used for Co, Btn and Sb alike.
constexpr std::string_view kFiveBetCo = "QQ,KK,AA, AKs, A5s,A4s";
constexpr std::string_view kFiveBetBb = "QQ,KK,AA, AKs, A5s";

// Early seats have no 5bet cell.
constexpr SeatCell kFiveBetCells[] = {
    {Position::Co, kFiveBetCo},
    {Position::Btn, kFiveBetCo},
    {Position::Sb, kFiveBetCo},
    {Position::Bb, kFiveBetBb},
};

constexpr std::string_view kSqueezeBtn = "QQ,KK,AA, AKs, AKo, A5s, A4s, KQs";
constexpr std::string_view kSqueezeSb = "QQ,KK,AA, AKs, AKo, A5s";
constexpr std::string_view kSqueezeBb = "JJ,QQ,KK,AA, AKs, AKo, A5s";

// Only the three late seats Btn, Sb and Bb have squeeze cells.
constexpr SeatCell kSqueezeCells[] = {
    {Position::Btn, kSqueezeBtn},
    {Position::Sb, kSqueezeSb},
    {Position::Bb, kSqueezeBb},
};

// Also used for Co in the iso-raise cells below.
constexpr std::string_view kIsoRaiseHj = "22,33,44,55,66,77,88,99,TT,JJ,QQ,KK,AA, A2s,A3s,A4s,A5s,A6s,A7s,A8s,A9s,ATs,AJs,AQs,AKs, K9s,KTs,KJs,KQs, Q9s,QTs,QJs, J9s,JTs, T9s, 98s, 87s, 76s, A9o,ATo,AJo,AQo,AKo, KJo,KQo, QJo, JTo";
constexpr std::string_view kIsoRaiseBtn = "22,33,44,55,66,77,88,99,TT,JJ,QQ,KK,AA, A2s+, K6s,K7s,K8s,K9s,KTs,KJs,KQs, Q7s,Q8s,Q9s,QTs,QJs, J7s,J8s,J9s,JTs, T7s,T8s,T9s, 97s,98s, 87s, 76s, 65s, A7o,A8o,A9o,ATo,AJo,AQo,AKo, K9o,KTo,KJo,KQo, Q9o,QTo,QJo, J9o,JTo, T9o";
constexpr std::string_view kIsoRaiseSb = "22,33,44,55,66,77,88,99,TT,JJ,QQ,KK,AA, A2s+, K8s,K9s,KTs,KJs,KQs, Q9s,QTs,QJs, J9s,JTs, T9s, 98s, 87s, A9o,ATo,AJo,AQo,AKo, KJo,KQo, QJo, JTo";

// Hj, Co, Btn and Sb only; Bb and the early seats get none.
constexpr SeatCell kIsoRaiseCells[] = {
    {Position::Hj, kIsoRaiseHj},
    {Position::Co, kIsoRaiseHj},
    {Position::Btn, kIsoRaiseBtn},
    {Position::Sb, kIsoRaiseSb},
};

// Linear scan in array order over at most 31 cells. The first cell matching both keys wins, so a
// repeated format and seat pair would hide every later one.
template <std::size_t N>
std::optional<std::string_view> find(const FormatCell (&cells)[N], TableFormat format, Position seat) {
    for (const auto& c : cells) {
        if (c.format == format && c.seat == seat) return c.text;
    }
    return std::nullopt;
}

// Same first-match scan, keyed on seat only, with no format involved.
template <std::size_t N>
std::optional<std::string_view> find(const SeatCell (&cells)[N], Position seat) {
    for (const auto& c : cells) {
        if (c.seat == seat) return c.text;
    }
    return std::nullopt;
}

}  // namespace

// Any Position value has a label, including seats no format lists. For example, Hj is value 6 and
// reads "HJ".
std::string_view position_label(Position p) {
    const auto i = static_cast<std::size_t>(p);
    KV_ASSERT(i < kPositionCount, "position hors plage : {}", i);
    return kPositionLabels[i];
}

// Same index check as the seat labels; SevenMax is value 1 and reads "7-max".
std::string_view table_format_label(TableFormat f) {
    const auto i = static_cast<std::size_t>(f);
    KV_ASSERT(i < kTableFormatCount, "format de table hors plage : {}", i);
    return kTableFormatLabels[i];
}

// The labels are indexed by enum value, so kPresetChartKindLabels must stay in enumerator order.
std::string_view preset_chart_kind_label(PresetChartKind k) {
    const auto i = static_cast<std::size_t>(k);
    KV_ASSERT(i < kPresetChartKindCount, "type de chart hors plage : {}", i);
    return kPresetChartKindLabels[i];
}

// Each case returns a span over a static array, never a copy. A value past NineMax leaves the
// switch and reaches the fault call, which prints it as an unsigned number.
std::span<const Position> table_format_seats(TableFormat f) {
    switch (f) {
        case TableFormat::SixMax: return kSixMaxSeats;
        case TableFormat::SevenMax: return kSevenMaxSeats;
        case TableFormat::EightMax: return kEightMaxSeats;
        case TableFormat::NineMax: return kNineMaxSeats;
    }
    fault(fmt::format("format de table hors plage : {}", static_cast<unsigned>(f)));
}

// Checking the format first makes an out-of-range format give none for every kind. Without it, the
// seat-only kinds, which never look at the format, would still answer. The trailing nullopt covers
// a kind value outside the enumeration.
std::optional<std::string_view> preset_range(TableFormat format, Position position, PresetChartKind kind) {
    if (static_cast<std::size_t>(format) >= kTableFormatCount) return std::nullopt;
    switch (kind) {
        case PresetChartKind::OpenRaiseChart: return find(kOpenCells, format, position);
        case PresetChartKind::ThreeBetChart: return find(kThreeBetCells, format, position);
        case PresetChartKind::FourBetChart: return find(kFourBetCells, position);
        case PresetChartKind::ColdCallChart: return find(kColdCallCells, format, position);
        case PresetChartKind::BbDefenseChart: return find(kBbDefenseCells, position);
        case PresetChartKind::FiveBetChart: return find(kFiveBetCells, position);
        case PresetChartKind::SqueezeChart: return find(kSqueezeCells, position);
        case PresetChartKind::IsoRaiseChart: return find(kIsoRaiseCells, position);
    }
    return std::nullopt;
}

}  // namespace kestavo
