// The cache file reader on raw bytes: either a read error, or a key and a
// consistent result (boards, cards, counts and combo indices in range, each
// record's board its result's board plus its card, no card dealt twice, every
// list naming each combo once and none holding a card of its board) that
// encodes to a file which reads back to the same key and result. Almost no
// input carries the right checksum, so an input refused only for its checksum
// is also read with the checksum made right: the reader's every other check
// meets the fuzzer's inputs. A result is also read back through a file, as the
// analyses read it.
#include <unistd.h>

#include <bitset>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <variant>

#include "cards.h"
#include "check.h"
#include "core/checksum.h"
#include "engine/cache.h"
#include "engine/runouts.h"

using namespace kestavo;

namespace {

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

std::uint64_t check_board(const Board& board) {
    FUZZ_CHECK(board.count >= 3 && board.count <= 5, "a board of 3 to 5 cards");
    std::uint64_t dealt = 0;
    for (std::size_t i = 0; i < board.count; ++i) {
        FUZZ_CHECK(fuzz::well_formed(board.cards[i]), "board cards in range");
        FUZZ_CHECK((dealt & card_mask(board.cards[i])) == 0, "no card twice on a board");
        dealt |= card_mask(board.cards[i]);
    }
    return dealt;
}

void check_values(const ComboValues& values, std::uint64_t dealt) {
    FUZZ_CHECK(values.size() <= kComboCount, "at most 1326 values");
    std::bitset<kComboCount> seen;
    for (const auto& [combo, value] : values) {
        FUZZ_CHECK(combo < kComboCount, "combo index in 0-1325");
        FUZZ_CHECK(!seen.test(combo), "no combo twice in a list");
        seen.set(combo);
        FUZZ_CHECK((combo_mask(combo_cards(combo)) & dealt) == 0, "no combo holding a card of its board");
    }
}

template <class Result>
void check_result(const Result& result, std::size_t board_cards, std::size_t max_runouts) {
    const std::uint64_t dealt = check_board(result.board);
    FUZZ_CHECK(result.board.count == board_cards, "the kind's board size");
    check_values(result.oop_evs, dealt);
    check_values(result.ip_evs, dealt);
    FUZZ_CHECK(result.runouts.size() <= max_runouts, "runout count in range");
    std::uint64_t cards = 0;
    for (const auto& runout : result.runouts) {
        FUZZ_CHECK(fuzz::well_formed(runout.card), "runout card in range");
        FUZZ_CHECK((cards & card_mask(runout.card)) == 0, "no runout card twice");
        cards |= card_mask(runout.card);
        const std::uint64_t runout_dealt = check_board(runout.board);
        FUZZ_CHECK(runout_dealt == (dealt | card_mask(runout.card)) && (dealt & card_mask(runout.card)) == 0,
                   "a runout's board is its result's board plus its card");
        check_values(runout.oop_evs, runout_dealt);
        check_values(runout.ip_evs, runout_dealt);
    }
}

std::string encode(const CacheFile& file) {
    return std::visit([&](const auto& r) { return encode_cache_file(file.key, r); }, file.result);
}

void check_read(const CacheFile& file) {
    const CachedResult& result = file.result;
    std::visit(
        [](const auto& r) {
            if constexpr (std::is_same_v<std::decay_t<decltype(r)>, TurnRiversResult>) check_result(r, 4, 48);
            else check_result(r, 3, 49);
        },
        result);
    // What the saver writes for it reads back to the same result, from memory
    // and from a file alike.
    const std::string bytes = encode(file);
    const auto again = decode_cache_file(bytes);
    FUZZ_CHECK(again.has_value() && again->key == file.key && again->result.index() == result.index() &&
                   encode(*again) == bytes,
               "a result's file reads back to the same key and result");
    {
        std::ofstream out(scratch_file(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const auto from_file = read_cache_file(scratch_file());
    FUZZ_CHECK(from_file.has_value() && encode(*from_file) == bytes, "a file reads as its bytes do");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::as_text(data, size);
    const auto read = decode_cache_file(input);
    if (read) {
        check_read(*read);
        return 0;
    }
    if (read.error().kind != CacheReadError::BadChecksum) return 0;

    // The error says where the checksum stands: put the right one there.
    const std::size_t covered = read.error().value;
    FUZZ_CHECK(covered + 8 <= size, "the checksum read lies inside the input");
    std::string sealed(input);
    const std::uint64_t sum = crc64(std::string_view(sealed).substr(0, covered));
    for (std::size_t i = 0; i < 8; ++i) sealed[covered + i] = static_cast<char>(sum >> (8 * i));
    const auto resealed = decode_cache_file(sealed);
    FUZZ_CHECK(resealed.has_value(), "a file refused only for its checksum reads once the checksum is right");
    check_read(*resealed);
    return 0;
}
