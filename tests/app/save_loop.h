// What the save-loop helper writes and the kill test checks: numbered
// versions of a spot file, a turn cache file and a flop cache file, each
// version telling its number, so that a file found on disk can be compared
// with the whole version it claims to be.
#pragma once

#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "app/spot.h"
#include "engine/cache.h"

namespace kestavo::save_loop {

inline constexpr std::uint64_t kVersionsPerRun = 1'000'000;

inline SpotSettings spot_version(std::uint64_t version) {
    SpotSettings s = default_spot_settings();
    s.pot = fmt::format("{}", version);
    return s;
}

// What changes from one version to the next, everywhere in the result.
template <class Result>
void set_version(Result& r, std::uint64_t version) {
    r.iterations = version;
    r.ev_oop = static_cast<double>(version);
    r.ev_ip = -static_cast<double>(version);
    for (auto& record : r.runouts) {
        record.iterations = version;
        for (auto& [combo, value] : record.oop_evs) value = static_cast<double>(version + combo);
    }
}

// Every card off the board gets a record listing the first 60 combos that
// can be dealt beside it: some 70 KB per file, so that a kill often lands
// while one is being written.
template <class Result>
Result result_version(const char* board_text, std::uint64_t version) {
    Result r;
    r.board = *parse_board(board_text);
    r.elapsed_ms = 1.5;
    const std::uint64_t dealt = board_mask(r.board);
    for (std::uint8_t i = 0; i < 52; ++i) {
        const Card card = *card_from_index(i);
        if (dealt & card_mask(card)) continue;
        auto& record = r.runouts.emplace_back();
        record.card = card;
        record.board = r.board;
        record.board.cards[record.board.count++] = card;
        record.weight = 1.0;
        const std::uint64_t record_dealt = dealt | card_mask(card);
        for_each_combo([&](ComboIndex c, Hand h) {
            if ((combo_mask(h) & record_dealt) != 0 || record.oop_evs.size() == 60) return;
            record.oop_evs.emplace_back(c, 0.0);
            record.ip_evs.emplace_back(c, -static_cast<double>(c));
        });
    }
    set_version(r, version);
    return r;
}

inline TurnRiversResult turn_version(std::uint64_t version) {
    return result_version<TurnRiversResult>("AhKsQd2c", version);
}
inline FlopResult flop_version(std::uint64_t version) { return result_version<FlopResult>("AhKsQd", version); }

// The targets: spot files in the scenarios folder, cache files under these keys.
// The last spot file's name is near the longest a folder holds (250 bytes,
// its characters but one two bytes each), so that its temporaries' names are
// cut.
inline constexpr int kSpotTargets = 3;
inline std::string spot_name(int i) {
    if (i < kSpotTargets - 1) return fmt::format("s{}.spot", i);
    std::string name = "s";
    for (int c = 0; c < 122; ++c) name += "é";
    name += ".spot";
    return name;
}
inline constexpr CacheKey kTurnKeys[] = {0x11, 0x12};
inline constexpr CacheKey kFlopKeys[] = {0x21, 0x22};

}  // namespace kestavo::save_loop
