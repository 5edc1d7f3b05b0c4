// read_cache_file on raw bytes: either a read error, or a result whose every
// board, card and combo index is in range, so that nothing reading it later
// can index out of bounds. Built once engine/cache.h is in the tree.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <variant>

#include "cards.h"
#include "check.h"
#include "engine/cache.h"
#include "engine/runouts.h"

using namespace kestavo;

namespace {

// The reader takes a path: each input goes to one file of this process,
// removed when the run ends.
struct ScratchFile {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kestavo-fuzz-" + std::to_string(::getpid()) + ".tvlcache");
    ~ScratchFile() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

const std::filesystem::path& scratch_file() {
    static const ScratchFile file;
    return file.path;
}

void check_board(const Board& board) {
    FUZZ_CHECK(board.count >= 3 && board.count <= 5, "a board of 3 to 5 cards");
    for (std::size_t i = 0; i < board.count; ++i) {
        FUZZ_CHECK(fuzz::well_formed(board.cards[i]), "board cards in range");
        for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(board.cards[i] != board.cards[j], "no card twice");
    }
}

void check_values(const ComboValues& values) {
    FUZZ_CHECK(values.size() <= kComboCount, "at most 1326 values");
    for (const auto& [combo, value] : values) FUZZ_CHECK(combo < kComboCount, "combo index in 0-1325");
}

template <class Result>
void check_result(const Result& result, std::size_t max_runouts) {
    check_board(result.board);
    check_values(result.oop_evs);
    check_values(result.ip_evs);
    FUZZ_CHECK(result.runouts.size() <= max_runouts, "runout count in range");
    for (const auto& runout : result.runouts) {
        FUZZ_CHECK(fuzz::well_formed(runout.card), "runout card in range");
        check_board(runout.board);
        check_values(runout.oop_evs);
        check_values(runout.ip_evs);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(scratch_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto read = read_cache_file(scratch_file());
    if (!read) return 0;
    std::visit(
        [](const auto& result) {
            if constexpr (std::is_same_v<std::decay_t<decltype(result)>, TurnRiversResult>) check_result(result, 48);
            else check_result(result, 49);
        },
        *read);
    return 0;
}
