/*
 * Tests the solve cache: the on-disk format of turn and flop results, the hit, miss, save and
 * read-error counters, and the 64-bit key built from a spot's inputs. Files are written with
 * encode_cache_file or the save functions and read back with read_cache_file, decode_cache_file or
 * the load functions. Every damaged, cut, outdated or misplaced file must be refused and counted.
 * A load counts once: a hit, a miss when no file of the current version can be used, or a read
 * error when a file is there but cannot serve the request. Saves count only when written, and
 * concurrent saves leave one whole file.
 */
#include "engine/cache.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "core/checksum.h"
#include "core/pool.h"
#include "engine/suits.h"
#include "../support/scratch.h"

namespace kestavo {
namespace {

// These short parsers dereference their result, so they take only valid text.
Board board(std::string_view t) { return *parse_board(t); }
Card card(std::string_view t) { return *parse_card(t); }
RangeWeights range(std::string_view t) { return *parse_range(t); }
ComboIndex combo(std::string_view t) { return combo_index(*parse_hand(t)); }

// Reads the whole file as raw bytes.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void patch_u32(std::string& bytes, std::size_t at, std::uint32_t v) {
    // Writes v little-endian over four bytes; at() throws if the span runs past the end.
    for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>(v >> (8 * i));
}

// The checksum at the end made right again after an edit, so that the
// reader's other checks are what is tested.
std::string resealed(std::string bytes) {
    // Recomputes the CRC-64 over every byte but the last eight and stores it there little-endian,
    // so checks other than the checksum decide the outcome.
    const std::uint64_t sum = crc64(std::string_view(bytes).substr(0, bytes.size() - 8));
    for (std::size_t i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<char>(sum >> (8 * i));
    return bytes;
}

struct Counters {
    std::uint64_t hits, misses, saves, read_errors;
    friend bool operator==(const Counters&, const Counters&) = default;
};
// Takes a snapshot of the four atomic counters so a whole state can be compared at once.
Counters counters(const SolveCache& c) { return {c.hits.load(), c.misses.load(), c.saves.load(), c.read_errors.load()}; }
std::ostream& operator<<(std::ostream& os, const Counters& c) {
    return os << "{hits " << c.hits << ", misses " << c.misses << ", saves " << c.saves << ", read_errors "
              << c.read_errors << "}";
}

// A turn result with one river record: offsets below follow the file layout
// (header 7, key 8, board 5, two EVs, the record count at 36, the record at 40:
// card, board 41-45, EVs 46-61, its OOP list count at 62 and first index at 66).
TurnRiversResult sample_turn() {
    // The second runout keeps default values and the first has a NaN exploitability, so the
    // encoding is exercised on both.
    TurnRiversResult r;
    r.board = board("AhKsQd2c");
    RunoutResult river;
    river.board = board("AhKsQd2c7h");
    river.card = card("7h");
    river.oop_evs = {{combo("2h2s"), 12.5}, {combo("AcAd"), -3.25}};
    river.ip_evs = {{combo("3c3d"), 0.1}};
    river.ev_oop = 61.0;
    river.ev_ip = 39.0;
    river.iterations = 500;
    river.exploitability = std::numeric_limits<double>::quiet_NaN();
    river.weight = 7.5;
    r.runouts.push_back(river);
    RunoutResult blank;
    blank.board = board("AhKsQd2c3d");
    blank.card = card("3d");
    r.runouts.push_back(blank);
    r.oop_evs = {{combo("2h2s"), 12.5}, {combo("AcAd"), -3.25}};
    r.ip_evs = {{combo("3c3d"), 0.1}};
    r.ev_oop = 61.0;
    r.ev_ip = 39.0;
    r.iterations = 500;
    r.elapsed_ms = 123.456;
    return r;
}

FlopResult sample_flop() {
    FlopResult r;
    r.board = board("AhKsQd");
    TurnRunoutSummary turn;
    turn.board = board("AhKsQd2c");
    turn.card = card("2c");
    turn.oop_evs = {{combo("3c2d"), 1.0}};
    // The -0.0 EV checks that a load keeps the sign of zero.
    turn.ip_evs = {{combo("3c2h"), 2.0}, {combo("3c2s"), -0.0}};
    turn.ev_oop = 55.5;
    turn.ev_ip = 44.5;
    turn.iterations = 9000;
    turn.weight = 12.0;
    r.runouts.push_back(turn);
    r.oop_evs = {{combo("3c2d"), 1.0}};
    r.ip_evs = {{combo("3c2h"), 2.0}};
    r.ev_oop = 55.5;
    r.ev_ip = 44.5;
    r.iterations = 9000;
    r.elapsed_ms = 0.5;
    return r;
}

TEST(SolveCache, FileNameAndOpening) {
    // The key is written as 16 lower-case hex digits, zero-padded.
    EXPECT_EQ(cache_file_name(0x1a2bULL), "0000000000001a2b.tvlcache");
    EXPECT_EQ(cache_file_name(0xffffffffffffffffULL), "ffffffffffffffff.tvlcache");
    ScratchDir dir;
    const auto cache = open_solve_cache(dir.path() / "a" / "cache");
    ASSERT_TRUE(cache);
    // Opening creates the missing folders along the path.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a" / "cache"));
    EXPECT_EQ(counters(*cache), (Counters{0, 0, 0, 0}));
    put(dir.path() / "file", "x");
    // A path through a regular file cannot become a folder, so opening fails.
    EXPECT_FALSE(open_solve_cache(dir.path() / "file" / "cache"));
}

// The folder may have to be left alone for a while (its owner's program
// found something else at its name): asked before each load and save, a
// refusal makes the load a miss, the file there unread, and drops the save.
TEST(SolveCache, AFolderThatMayNotBeUsedNowIsNeitherReadNorWritten) {
    ScratchDir dir;
    bool usable = true;
    int asked = 0;
    const auto cache = open_solve_cache(dir.path() / "cache", [&] {
        ++asked;
        return usable;
    });
    ASSERT_TRUE(cache);
    const TurnRiversResult turn = sample_turn();
    save_turn_rivers_result(*cache, 1, turn);
    EXPECT_TRUE(std::filesystem::exists(cache_file_path(*cache, 1)));
    EXPECT_EQ(counters(*cache), (Counters{0, 0, 1, 0}));

    usable = false;
    // With use refused, the load is a miss even though the file exists, and the second save writes
    // nothing and is not counted.
    EXPECT_FALSE(load_turn_rivers_result(*cache, 1, turn.board));
    save_turn_rivers_result(*cache, 2, turn);
    EXPECT_FALSE(std::filesystem::exists(cache_file_path(*cache, 2)));
    EXPECT_EQ(counters(*cache), (Counters{0, 1, 1, 0}));

    usable = true;
    EXPECT_TRUE(load_turn_rivers_result(*cache, 1, turn.board));
    EXPECT_EQ(counters(*cache), (Counters{1, 1, 1, 0}));
    // The callback is asked once for each of the two saves and two loads.
    EXPECT_EQ(asked, 4);
}

TEST(SolveCache, AResultSavedLoadsBackEqualAndEachLoadCountsOnce) {
    ScratchDir dir;
    SolveCache cache(dir.path());
    const TurnRiversResult turn = sample_turn();
    const FlopResult flop = sample_flop();

    // No file exists yet, so this load is a miss.
    EXPECT_FALSE(load_turn_rivers_result(cache, 1, turn.board));
    EXPECT_EQ(counters(cache), (Counters{0, 1, 0, 0}));
    save_turn_rivers_result(cache, 1, turn);
    save_flop_result(cache, 2, flop);
    EXPECT_EQ(counters(cache), (Counters{0, 1, 2, 0}));

    const auto t = load_turn_rivers_result(cache, 1, turn.board);
    ASSERT_TRUE(t);
    // Byte-identical encodings: every field, NaN and -0.0 included.
    EXPECT_EQ(encode_cache_file(1, *t), encode_cache_file(1, turn));
    EXPECT_EQ(t->runouts.size(), 2u);
    EXPECT_EQ(t->runouts[0].oop_evs, turn.runouts[0].oop_evs);
    EXPECT_TRUE(std::isnan(t->runouts[0].exploitability));
    EXPECT_EQ(t->iterations, 500u);
    EXPECT_EQ(t->elapsed_ms, 123.456);
    const auto f = load_flop_result(cache, 2, flop.board);
    ASSERT_TRUE(f);
    EXPECT_EQ(encode_cache_file(2, *f), encode_cache_file(2, flop));
    EXPECT_TRUE(std::signbit(f->runouts[0].ip_evs[1].second));
    EXPECT_EQ(counters(cache), (Counters{2, 1, 2, 0}));

    // A suit-permuted board is the same entry; another board is not.
    EXPECT_TRUE(load_turn_rivers_result(cache, 1, board("AsKhQc2d")));
    // The file under key 1 holds another board, so this load is a read error rather than a miss.
    EXPECT_FALSE(load_turn_rivers_result(cache, 1, board("AhKsQd3c")));
    EXPECT_EQ(counters(cache), (Counters{3, 1, 2, 1}));

    // Only the file remains: no temporary is left behind.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{cache_file_name(1), cache_file_name(2)}));
}

TEST(SolveCache, EveryUnusableFileIsOneReadError) {
    const std::string turn = encode_cache_file(7, sample_turn());
    const std::string flop = encode_cache_file(7, sample_flop());
    // Applies an edit and then reseals, so the checksum is right and the reader's structural
    // checks decide.
    auto edit = [](std::string bytes, std::function<void(std::string&)> f) {
        f(bytes);
        return resealed(std::move(bytes));
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<CacheReadError::Kind> kind;  // none: readable, but not a turn result
    };
    // Cuts give Io, and a changed byte without resealing gives BadChecksum; the other cases are
    // resealed edits at the offsets described above sample_turn. 49 records is more than the 48
    // cards a four-card board leaves. 1327 entries is more than the combo count. A record's combos
    // may hold neither its river card nor a turn card.
    const Case cases[] = {
        {"empty", "", CacheReadError::Io},
        {"cut in the header", turn.substr(0, 5), CacheReadError::Io},
        {"cut in a list", turn.substr(0, 68), CacheReadError::Io},
        {"cut before elapsed_ms", turn.substr(0, turn.size() - 9), CacheReadError::Io},
        {"cut in the checksum", turn.substr(0, turn.size() - 1), CacheReadError::Io},
        {"checksum changed", [&] {
             std::string b = turn;
             // Flips one bit of the stored checksum and leaves the data as it was.
             b.back() ^= 0x40;
             return b;
         }(), CacheReadError::BadChecksum},
        {"a value changed", [&] {
             std::string b = turn;
             b[20] ^= 1;  // the lowest bit of ev_oop
             return b;
         }(), CacheReadError::BadChecksum},
        {"magic", edit(turn, [](auto& b) { b[0] = 'X'; }), CacheReadError::BadMagic},
        {"version 4", edit(turn, [](auto& b) { b[4] = 4; }), CacheReadError::BadVersion},
        {"kind 2", edit(turn, [](auto& b) { b[6] = 2; }), CacheReadError::BadKind},
        {"flop file under a turn key", flop, std::nullopt},
        {"49 turn records", edit(turn, [](auto& b) { patch_u32(b, 36, 49); }), CacheReadError::Corrupt},
        {"list count 1327", edit(turn, [](auto& b) { patch_u32(b, 62, 1327); }), CacheReadError::Corrupt},
        {"combo index 1326", edit(turn, [](auto& b) { patch_u32(b, 66, 1326); }), CacheReadError::Corrupt},
        {"combo index 2^32-1", edit(turn, [](auto& b) { patch_u32(b, 66, 0xffffffffu); }), CacheReadError::Corrupt},
        {"river combo holding the river card",
         edit(turn, [](auto& b) { patch_u32(b, 66, static_cast<std::uint32_t>(combo("7h2s"))); }),
         CacheReadError::Corrupt},
        {"river combo holding a turn card",
         edit(turn, [](auto& b) { patch_u32(b, 66, static_cast<std::uint32_t>(combo("Ah3c"))); }),
         CacheReadError::Corrupt},
        {"a combo twice in a list",
         edit(turn, [](auto& b) { b.replace(66 + 12, 4, b.substr(66, 4)); }), CacheReadError::Corrupt},
        {"result combo holding a turn card", edit(turn, [&](auto& b) {
             // The result's OOP list follows the records; its first index is
             // where the record lists' bytes end.
             const std::size_t lists = b.size() - 8 - 16 - (4 + 12) - (4 + 24);
             // lists + 4 is the first combo index of the result's OOP list, and 2c5d holds 2c, a
             // card of the turn board.
             patch_u32(b, lists + 4, static_cast<std::uint32_t>(combo("2c5d")));
         }), CacheReadError::Corrupt},
        {"card byte 52", edit(turn, [](auto& b) { b[40] = 52; }), CacheReadError::Corrupt},
        {"two board cards", edit(turn, [](auto& b) { b[17] = '\xff'; b[18] = '\xff'; }), CacheReadError::Corrupt},
        {"repeated card", edit(turn, [](auto& b) { b[16] = b[15]; }), CacheReadError::Corrupt},
        {"flop board in a turn file", edit(turn, [](auto& b) { b[18] = '\xff'; }), CacheReadError::Corrupt},
        {"record card off its board", edit(turn, [](auto& b) { b[40] = 20; }), CacheReadError::Corrupt},
        {"record board not the turn", edit(turn, [](auto& b) { b[41] = 1; }), CacheReadError::Corrupt},
        {"one river twice", edit(turn, [&](auto& b) {
             // The second record's card and board made equal to the first's.
             const std::size_t second = 40 + 1 + 5 + 16 + (4 + 24) + (4 + 12) + 24;
             // second is the offset of the second record. It comes after the first record's card,
             // board, two EVs, its OOP list of two 12-byte entries and its IP list of one, each
             // list after a 4-byte count, and 24 more bytes.
             b.replace(second, 6, b.substr(40, 6));
         }), CacheReadError::Corrupt},
    };
    ScratchDir dir;
    SolveCache cache(dir.path());
    std::uint64_t errors = 0;
    for (const Case& c : cases) {
        const auto path = cache_file_path(cache, 7);
        put(path, c.bytes);
        const auto read = read_cache_file(path);
        // A flop file decodes fine on its own; only loading it as a turn fails.
        if (!c.kind) {
            EXPECT_TRUE(read.has_value()) << c.what;
        } else {
            ASSERT_FALSE(read.has_value()) << c.what;
            EXPECT_EQ(read.error().kind, *c.kind) << c.what << ": " << debug_string(read.error());
        }
        // Whatever the damage, the load under the turn key fails.
        EXPECT_FALSE(load_turn_rivers_result(cache, 7, board("AhKsQd2c"))) << c.what;
        // Each case adds exactly one read error, never a hit or a miss.
        EXPECT_EQ(counters(cache), (Counters{0, 0, 0, ++errors})) << c.what;
    }
    put(cache_file_path(cache, 7), turn);
    // The reverse mismatch, a turn file loaded as a flop, is also a read error.
    EXPECT_FALSE(load_flop_result(cache, 7, board("AhKsQd"))) << "turn file under a flop key";
    EXPECT_EQ(counters(cache), (Counters{0, 0, 0, ++errors}));

    // A folder in the key's place is read error too, never a hang or a crash.
    std::filesystem::remove(cache_file_path(cache, 7));
    // Puts a folder where the file should be.
    std::filesystem::create_directory(cache_file_path(cache, 7));
    EXPECT_FALSE(load_turn_rivers_result(cache, 7, board("AhKsQd2c")));
    EXPECT_EQ(counters(cache), (Counters{0, 0, 0, ++errors}));
}

TEST(SolveCache, AFileOfTheFirstVersionIsAMissAndIsReplaced) {
    ScratchDir dir;
    SolveCache cache(dir.path());
    const TurnRiversResult turn = sample_turn();
    std::string v1 = encode_cache_file(5, turn);
    // Drops the checksum, then sets the version byte at offset 4 to 1.
    v1.resize(v1.size() - 8);  // the first version had no checksum
    v1[4] = 1;
    put(cache_file_path(cache, 5), v1);
    // The error carries the version found.
    EXPECT_EQ(read_cache_file(cache_file_path(cache, 5)).error(), (CacheReadError{CacheReadError::BadVersion, 1, {}}));
    EXPECT_FALSE(load_turn_rivers_result(cache, 5, turn.board));
    // An old version is a miss rather than a read error, so the save that follows replaces it.
    EXPECT_EQ(counters(cache), (Counters{0, 1, 0, 0}));
    save_turn_rivers_result(cache, 5, turn);
    const auto again = load_turn_rivers_result(cache, 5, turn.board);
    ASSERT_TRUE(again);
    // The save replaced the file whole, and it loads back equal.
    EXPECT_EQ(encode_cache_file(5, *again), encode_cache_file(5, turn));
    EXPECT_EQ(counters(cache), (Counters{1, 1, 1, 0}));
}

TEST(SolveCache, AFileOfTheSecondVersionIsAMissAndIsReplaced) {
    // The second version is the current one without the key after the kind byte.
    ScratchDir dir;
    SolveCache cache(dir.path());
    const FlopResult flop = sample_flop();
    std::string v2 = encode_cache_file(6, flop);
    // Removes the eight key bytes after the seven-byte header, sets version 2 and reseals, so only
    // the version check can stop it.
    v2.erase(7, 8);
    v2[4] = 2;
    v2 = resealed(std::move(v2));
    put(cache_file_path(cache, 6), v2);
    EXPECT_EQ(read_cache_file(cache_file_path(cache, 6)).error(), (CacheReadError{CacheReadError::BadVersion, 2, {}}));
    EXPECT_FALSE(load_flop_result(cache, 6, flop.board));
    EXPECT_EQ(counters(cache), (Counters{0, 1, 0, 0}));
    save_flop_result(cache, 6, flop);
    const auto again = load_flop_result(cache, 6, flop.board);
    ASSERT_TRUE(again);
    EXPECT_EQ(encode_cache_file(6, *again), encode_cache_file(6, flop));
    EXPECT_EQ(counters(cache), (Counters{1, 1, 1, 0}));
}

TEST(SolveCache, ReaderDetails) {
    ScratchDir dir;
    const auto path = dir.path() / "f.tvlcache";
    put(path, "TVLD");
    // Four bytes hold only the magic; the error carries them read as a little-endian number.
    EXPECT_EQ(read_cache_file(path).error(), (CacheReadError{CacheReadError::BadMagic, 0x444c5654, {}}));
    // debug_string prints the value in decimal and leaves it out for Corrupt.
    EXPECT_EQ(debug_string(CacheReadError{CacheReadError::BadMagic, 0x444c5654, {}}), "BadMagic(1145853524)");
    EXPECT_EQ(debug_string(CacheReadError{CacheReadError::Corrupt, 0, {}}), "Corrupt");
    EXPECT_EQ(debug_string(CacheReadError{CacheReadError::BadChecksum, 1234, {}}), "BadChecksum(1234)");

    // The file ends with the CRC-64 of every byte before it, little-endian.
    const std::string turn = encode_cache_file(0x0123456789abcdefULL, sample_turn());
    const std::uint64_t sum = crc64(std::string_view(turn).substr(0, turn.size() - 8));
    std::uint64_t stored = 0;
    for (std::size_t i = 0; i < 8; ++i)
        stored |= std::uint64_t{static_cast<std::uint8_t>(turn[turn.size() - 8 + i])} << (8 * i);
    EXPECT_EQ(stored, sum);
    // The file starts with the magic, the version byte 3, bytes 5 and 6 (byte 6 being the kind),
    // then the key with its lowest byte first.
    EXPECT_EQ(turn.substr(0, 15), std::string("TVLC\x03\x00\x00\xef\xcd\xab\x89\x67\x45\x23\x01", 15));
    std::string damaged = turn;
    damaged[48] ^= 0x10;
    // The error's value is the number of bytes the checksum covers, size − 8.
    EXPECT_EQ(decode_cache_file(damaged).error(),
              (CacheReadError{CacheReadError::BadChecksum, static_cast<std::uint32_t>(turn.size() - 8), {}}));

    // Any byte of 52 or more is an empty slot; trailing bytes are ignored.
    std::string flop = encode_cache_file(1, sample_flop());
    // In a flop file the board bytes are 15–19, and slots 18 and 19 are empty. 0xc8 and 0x34 are
    // both 52 or more, so they still read as empty.
    flop[19] = '\x34';
    flop[18] = '\xc8';
    // The read succeeds with extra bytes after the checksum, so the checksum is taken where the
    // format ends, not from the file's last eight bytes.
    put(path, resealed(flop) + "trailing");
    const auto read = read_cache_file(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::get<FlopResult>(read->result).board, board("AhKsQd"));
}

TEST(SolveCache, SavesReplaceWholeFilesAndFailuresCountNothing) {
    ScratchDir dir;
    SolveCache gone(dir.path() / "missing");
    // The folder does not exist and is not created, and the failed save counts nothing.
    save_turn_rivers_result(gone, 1, sample_turn());
    EXPECT_EQ(counters(gone), (Counters{0, 0, 0, 0}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));

    // Two writers of one key, many times over: every load in between and after
    // finds one whole result or the other, never a mix or a cut.
    SolveCache cache(dir.path());
    TurnRiversResult a = sample_turn(), b = sample_turn();
    // b differs from a in one EV and drops one runout, so the two encodings differ.
    b.ev_oop = 1.0;
    b.runouts.pop_back();
    const std::string bytes_a = encode_cache_file(3, a), bytes_b = encode_cache_file(3, b);
    std::thread wa([&] {
        for (int i = 0; i < 40; ++i) save_turn_rivers_result(cache, 3, a);
    });
    std::thread wb([&] {
        for (int i = 0; i < 40; ++i) save_turn_rivers_result(cache, 3, b);
    });
    int loads = 0;
    for (int i = 0; i < 40; ++i) {
        // A load may find no file yet, but any hit must match one writer's bytes exactly.
        if (const auto r = load_turn_rivers_result(cache, 3, a.board)) {
            const std::string got = encode_cache_file(3, *r);
            EXPECT_TRUE(got == bytes_a || got == bytes_b);
        }
        ++loads;
    }
    wa.join();
    wb.join();
    const Counters c = counters(cache);
    // Every save from both threads is counted.
    EXPECT_EQ(c.saves, 80u);
    EXPECT_EQ(c.read_errors, 0u);
    // Each load counts once, as a hit or a miss, and never as a read error.
    EXPECT_EQ(c.hits + c.misses, static_cast<std::uint64_t>(loads));
    const std::string last = slurp(cache_file_path(cache, 3));
    EXPECT_TRUE(last == bytes_a || last == bytes_b);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    // Only the final file remains in the folder.
    EXPECT_EQ(files, 1u);
}

// ---- Key ----------------------------------------------------------------------

RiverTreeConfig base_config() {
    // A small river tree config that each key test varies.
    RiverTreeConfig c;
    c.bet_sizes = {0.75f};
    c.pot = 100;
    c.effective_stack = 400;
    c.target_exploitability = 0.05;
    c.max_iterations = 500;
    c.check_every = 100;
    return c;
}

// The key's bytes written out by hand, hashed with the plain FNV-1a loop.
std::uint64_t reference_key(const Board& b, const RangeWeights& oop, const RangeWeights& ip,
                            const RiverTreeConfig& c, const ExploitProfile& p) {
    // The fields are written little-endian in key order. First come a tag byte, the board count
    // and card indices, and both weight arrays as float bits. Then pot, stack, both size lists
    // with their counts, max raises, all-in and the three stopping fields. Last come each leak as
    // a presence byte plus its value, and the node locks.
    std::vector<std::uint8_t> bytes;
    auto le = [&](std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    bytes.push_back(0xA1);
    bytes.push_back(b.count);
    for (std::size_t i = 0; i < b.count; ++i) bytes.push_back(static_cast<std::uint8_t>(card_index(b.cards[i])));
    for (float w : oop) le(std::bit_cast<std::uint32_t>(w), 4);
    for (float w : ip) le(std::bit_cast<std::uint32_t>(w), 4);
    le(c.pot, 4);
    le(c.effective_stack, 4);
    le(c.bet_sizes.size(), 4);
    for (float s : c.bet_sizes) le(std::bit_cast<std::uint32_t>(s), 4);
    le(c.raise_sizes.size(), 4);
    for (float s : c.raise_sizes) le(std::bit_cast<std::uint32_t>(s), 4);
    le(c.max_raises, 4);
    bytes.push_back(c.all_in);
    le(std::bit_cast<std::uint64_t>(c.target_exploitability), 8);
    le(c.max_iterations, 8);
    le(c.check_every, 8);
    for (const auto* v : {&p.ip_overfold, &p.ip_overcall, &p.oop_overfold, &p.oop_donkbet}) {
        bytes.push_back(v->has_value());
        if (*v) le(std::bit_cast<std::uint64_t>(**v), 8);
    }
    le(p.node_locks.size(), 4);
    for (const NodeLock& l : p.node_locks) {
        bytes.push_back(l.player);
        // Only the low four bytes of bet_index are written.
        le(l.bet_index, 4);
        le(std::bit_cast<std::uint64_t>(l.delta), 8);
    }
    std::uint64_t h = 0xcbf29ce484222325ull;
    // FNV-1a 64: starting from the offset basis, each byte is xored in and the result multiplied
    // by the FNV prime.
    for (std::uint8_t x : bytes) h = (h ^ x) * 0x100000001b3ull;
    return h;
}

TEST(SolveCacheKey, HashesTheFieldsInOrder) {
    ExploitProfile p;
    p.ip_overfold = 0.2;
    p.oop_donkbet = 0.1;
    // This bet_index needs more than 32 bits, so the key must also take only its low four bytes to
    // match the reference.
    p.node_locks = {NodeLock{0x1'0000'0003ull, 1, -0.25}};
    const Board b = board("Ts9d4h2c");
    const RangeWeights oop = range("AA,KQs:0.5"), ip = range("QQ-99");
    RiverTreeConfig c = base_config();
    c.raise_sizes = {2.5f};
    c.max_raises = 2;
    c.all_in = true;
    EXPECT_EQ(cache_key(true, true, b, oop, ip, c, p), reference_key(b, oop, ip, c, p));
}

TEST(SolveCacheKey, ChangesWithEveryInput) {
    const Board b = board("Ts9d4h2c");
    const RangeWeights oop = range("AA,KK"), ip = range("QQ,JJ");
    const RiverTreeConfig c = base_config();
    ExploitProfile p;
    p.ip_overfold = 0.2;
    // The baseline key is a turn without exploit or profile; equal inputs give equal keys.
    const CacheKey base = cache_key(true, false, b, oop, ip, c, std::nullopt);
    EXPECT_EQ(base, cache_key(true, false, b, oop, ip, c, std::nullopt));

    using Change = std::function<CacheKey()>;
    auto with_config = [&](std::function<void(RiverTreeConfig&)> f) {
        RiverTreeConfig x = c;
        f(x);
        return cache_key(true, false, b, oop, ip, x, std::nullopt);
    };
    auto with_profile = [&](std::function<void(ExploitProfile&)> f) {
        ExploitProfile x = p;
        f(x);
        return cache_key(true, true, b, oop, ip, c, x);
    };
    RangeWeights oop2 = oop;
    // Changes one weight in each range.
    oop2[100] = 0.5f;
    RangeWeights ip2 = ip;
    ip2[1325] = 1.0f;
    // Each entry changes one input from the base. "card order" shows the board is hashed as given,
    // and "a profile" shows that an empty profile differs from none.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"flop tag", [&] { return cache_key(false, false, b, oop, ip, c, std::nullopt); }},
        {"exploit tag", [&] { return cache_key(true, true, b, oop, ip, c, std::nullopt); }},
        {"a card", [&] { return cache_key(true, false, board("Ts9d4h3c"), oop, ip, c, std::nullopt); }},
        {"card order", [&] { return cache_key(true, false, board("9dTs4h2c"), oop, ip, c, std::nullopt); }},
        {"card count", [&] { return cache_key(true, false, board("Ts9d4h"), oop, ip, c, std::nullopt); }},
        {"an OOP weight", [&] { return cache_key(true, false, b, oop2, ip, c, std::nullopt); }},
        {"an IP weight", [&] { return cache_key(true, false, b, oop, ip2, c, std::nullopt); }},
        {"ranges swapped", [&] { return cache_key(true, false, b, ip, oop, c, std::nullopt); }},
        {"pot", [&] { return with_config([](auto& x) { x.pot = 101; }); }},
        {"stack", [&] { return with_config([](auto& x) { x.effective_stack = 401; }); }},
        {"a size", [&] { return with_config([](auto& x) { x.bet_sizes = {0.76f}; }); }},
        {"a second size", [&] { return with_config([](auto& x) { x.bet_sizes.push_back(1.5f); }); }},
        {"a raise size", [&] { return with_config([](auto& x) { x.raise_sizes = {3.0f}; }); }},
        {"max raises", [&] { return with_config([](auto& x) { x.max_raises = 1; }); }},
        {"all-in", [&] { return with_config([](auto& x) { x.all_in = true; }); }},
        {"target", [&] { return with_config([](auto& x) { x.target_exploitability = 0.1; }); }},
        {"max iterations", [&] { return with_config([](auto& x) { x.max_iterations = 200; }); }},
        {"check every", [&] { return with_config([](auto& x) { x.check_every = 50; }); }},
        {"a profile", [&] { return cache_key(true, false, b, oop, ip, c, ExploitProfile{}); }},
        {"a leak value", [&] { return with_profile([](auto& x) { x.ip_overfold = 0.3; }); }},
        {"another leak", [&] { return with_profile([](auto& x) { x.ip_overcall = 0.2; }); }},
        {"OOP overfold", [&] { return with_profile([](auto& x) { x.oop_overfold = 0.2; }); }},
        {"OOP donk bet", [&] { return with_profile([](auto& x) { x.oop_donkbet = 0.2; }); }},
        {"a node lock", [&] { return with_profile([](auto& x) { x.node_locks.push_back({0, 0, 0.1}); }); }},
    };
    // The exploit key with p is seeded too, so a change that collided with it would also be
    // caught.
    std::set<CacheKey> seen{base, cache_key(true, true, b, oop, ip, c, p)};
    // insert returns false on a repeat, so any key equal to one seen earlier fails here.
    for (const auto& [what, key] : changes) EXPECT_TRUE(seen.insert(key()).second) << what;
}


TEST(SolveCacheKey, AFileUnderAnotherKeysNameIsNeverAHit) {
    // Each kind of file (turn and flop, baseline and exploit twin), saved for a
    // spot at pot 100 and copied over the file of the same spot at pot 200:
    // the same kind, the same board, whole and well summed, yet another
    // spot's result. Its load is one read error; the solve that follows saves
    // the file whole, and that one is a hit.
    const RangeWeights oop = range("AA,KK,AKs"), ip = range("QQ,JJ,TT");
    ExploitProfile profile;
    profile.ip_overfold = 0.2;
    RiverTreeConfig at_100 = base_config(), at_200 = base_config();
    at_200.pot = 200;
    TurnRiversResult turn_100 = sample_turn(), turn_200 = sample_turn();
    turn_200.ev_oop *= 2;
    FlopResult flop_100 = sample_flop(), flop_200 = sample_flop();
    flop_200.ev_oop *= 2;
    struct Kind {
        const char* what;
        bool is_turn, exploit;
    };
    for (const Kind kind : {Kind{"turn", true, false}, Kind{"exploit turn", true, true}, Kind{"flop", false, false},
                            Kind{"exploit flop", false, true}}) {
        // Keys are built from the canonical board, which is also the board the loads ask for.
        const Board keyed = canonical_board(kind.is_turn ? turn_100.board : flop_100.board).board;
        const auto leaks = kind.exploit ? std::optional(profile) : std::nullopt;
        const CacheKey from = cache_key(kind.is_turn, kind.exploit, keyed, oop, ip, at_100, leaks);
        const CacheKey to = cache_key(kind.is_turn, kind.exploit, keyed, oop, ip, at_200, leaks);
        ASSERT_NE(from, to) << kind.what;
        ScratchDir dir;
        SolveCache cache(dir.path());
        auto load = [&] {
            return kind.is_turn ? load_turn_rivers_result(cache, to, keyed).has_value()
                                : load_flop_result(cache, to, keyed).has_value();
        };
        if (kind.is_turn) save_turn_rivers_result(cache, from, turn_100);
        else save_flop_result(cache, from, flop_100);
        // The copy is whole and well summed, but it was saved under from.
        std::filesystem::copy_file(cache_file_path(cache, from), cache_file_path(cache, to));

        // The reader tells which key the file was saved under.
        const auto read = read_cache_file(cache_file_path(cache, to));
        ASSERT_TRUE(read.has_value()) << kind.what;
        // The reader returns the key stored inside the file.
        EXPECT_EQ(read->key, from) << kind.what;
        EXPECT_FALSE(load()) << kind.what;
        // One save, and loading the copy is one read error rather than a hit.
        EXPECT_EQ(counters(cache), (Counters{0, 0, 1, 1})) << kind.what;

        if (kind.is_turn) save_turn_rivers_result(cache, to, turn_200);
        else save_flop_result(cache, to, flop_200);
        EXPECT_TRUE(load()) << kind.what;
        // After a save under its own key the file loads: one hit, two saves.
        EXPECT_EQ(counters(cache), (Counters{1, 0, 2, 1})) << kind.what;
        EXPECT_EQ(slurp(cache_file_path(cache, to)), kind.is_turn ? encode_cache_file(to, turn_200)
                                                                   : encode_cache_file(to, flop_200))
            << kind.what;
    }
}

// ---- Damaged files ---------------------------------------------------------------

struct DamageTally {
    // Counts the outcomes of decoding damaged copies; first_different_at keeps the first position
    // whose damage decoded to another result.
    std::uint64_t cases = 0, read_errors = 0, first_version = 0, identical = 0, different = 0;
    std::optional<std::size_t> first_different_at;
    void add(const DamageTally& o) {
        cases += o.cases;
        read_errors += o.read_errors;
        first_version += o.first_version;
        identical += o.identical;
        different += o.different;
        // Tallies are added in position order, so keeping the first set value keeps the lowest
        // position.
        if (!first_different_at) first_different_at = o.first_different_at;
    }
};

// One damaged copy: a read error, a file of the first version (which a load
// counts as a miss), or a result that encodes to the original bytes.
void try_damaged(const std::string& original, const std::string& damaged, std::size_t at, DamageTally& t) {
    ++t.cases;
    const auto read = decode_cache_file(damaged);
    if (!read) {
        // A changed version byte can turn a file into the first version, which a load treats as a
        // miss, so those cases are counted apart.
        if (read.error().kind == CacheReadError::BadVersion && read.error().value == 1) ++t.first_version;
        else ++t.read_errors;
        return;
    }
    // Re-encodes with the key the file held. Identical bytes mean the change did not alter the
    // result, as when an empty board slot takes another value of 52 or more.
    const std::string again =
        std::visit([&](const auto& r) { return encode_cache_file(read->key, r); }, read->result);
    if (again == original) {
        ++t.identical;
    } else {
        ++t.different;
        if (!t.first_different_at) t.first_different_at = at;
    }
}

TEST(SolveCacheDamage, EverySingleByteChangeAndEveryCutIsARefusal) {
    // Files as the solver and the saver give them. Every value of every byte is
    // tried on the two small ones; on the solved ones (a few kilobytes) every
    // byte takes each of its eight one-bit changes.
    RiverTreeConfig config = base_config();
    config.max_iterations = 50;
    config.check_every = 50;
    const RangeWeights oop = range("AhAd"), ip = range("KcKs");
    // Small solves of 50 iterations give real solver output to damage.
    const auto turn = solve_turn_rivers(board("Ts9d4h2c"), oop, ip, config);
    const auto flop = solve_flop(board("Ts9d4h"), oop, ip, config);
    ASSERT_TRUE(turn.has_value());
    ASSERT_TRUE(flop.has_value());
    struct File {
        const char* what;
        std::string bytes;
        bool every_value;
    };
    const File files[] = {
        {"small turn", encode_cache_file(0x0123456789abcdefULL, sample_turn()), true},
        {"small flop", encode_cache_file(0xfedcba9876543210ULL, sample_flop()), true},
        {"solved turn", encode_cache_file(1, *turn), false},
        {"solved flop", encode_cache_file(0x8000000000000000ULL, *flop), false},
    };
    DamageTally changes, cuts;
    for (const File& f : files) {
        ASSERT_TRUE(decode_cache_file(f.bytes).has_value()) << f.what;
        // One task per byte position, tallies added in position order.
        const auto per_byte = parallel_map<std::pair<DamageTally, DamageTally>>(f.bytes.size(), [&](std::size_t at) {
            DamageTally change, cut;
            std::string damaged = f.bytes;
            const auto original = static_cast<std::uint8_t>(f.bytes[at]);
            for (int v = 0; v < 256; ++v) {
                // For the solved files, only values one bit away from the original are tried:
                // eight per byte.
                if (v == original || (!f.every_value && std::popcount(static_cast<unsigned>(v ^ original)) != 1))
                    continue;
                damaged[at] = static_cast<char>(v);
                try_damaged(f.bytes, damaged, at, change);
            }
            // The prefix of length at runs from 0 to size − 1 bytes, so every cut short of the
            // whole file is tried.
            try_damaged(f.bytes, f.bytes.substr(0, at), at, cut);
            return std::pair{change, cut};
        });
        DamageTally file_changes, file_cuts;
        for (const auto& [change, cut] : per_byte) {
            file_changes.add(change);
            file_cuts.add(cut);
        }
        // No change may decode to a different result.
        EXPECT_EQ(file_changes.different, 0u)
            << f.what << ": a change at byte " << file_changes.first_different_at.value_or(0)
            << " reads as a different result";
        // Every cut must be a read error.
        EXPECT_EQ(file_cuts.read_errors, file_cuts.cases)
            << f.what << ": the file cut to " << file_cuts.first_different_at.value_or(0) << " bytes reads";
        changes.add(file_changes);
        cuts.add(file_cuts);
        std::printf("%s: %zu bytes\n", f.what, f.bytes.size());
    }
    std::printf("single-byte changes: %llu tried: %llu read errors, %llu of the first version, %llu identical, "
                "%llu different\n",
                static_cast<unsigned long long>(changes.cases), static_cast<unsigned long long>(changes.read_errors),
                static_cast<unsigned long long>(changes.first_version),
                static_cast<unsigned long long>(changes.identical), static_cast<unsigned long long>(changes.different));
    std::printf("cuts: %llu tried: %llu read errors, %llu different\n", static_cast<unsigned long long>(cuts.cases),
                static_cast<unsigned long long>(cuts.read_errors), static_cast<unsigned long long>(cuts.different));
}

TEST(SolveCacheDamage, FilesLargerThanTheReadBufferAreCheckedWhole) {
    // The file is read 8 KiB at a time: the checksum spans the buffer loads,
    // and every cut of the file, loaded as the analyses load it, is one read
    // error.
    RiverTreeConfig config = base_config();
    config.max_iterations = 50;
    config.check_every = 50;
    const auto turn = solve_turn_rivers(board("Ts9d4h2c"), range("AA,KK"), range("QQ,T9s"), config);
    ASSERT_TRUE(turn.has_value());
    const std::string bytes = encode_cache_file(9, *turn);
    // More than 8192 + 4096 bytes, so the file spans more than one buffer load.
    ASSERT_GT(bytes.size(), 8192u + 4096u);
    ScratchDir dir;
    SolveCache cache(dir.path());
    save_turn_rivers_result(cache, 9, *turn);
    const auto loaded = load_turn_rivers_result(cache, 9, turn->board);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(encode_cache_file(9, *loaded), bytes);
    // Flips one bit before, at and after the 8 KiB boundary and near the end. Reading the file
    // must give the same error as decoding the bytes in memory.
    for (const std::size_t at : {std::size_t{100}, std::size_t{8191}, std::size_t{8192}, bytes.size() - 30}) {
        std::string damaged = bytes;
        damaged[at] ^= 0x01;
        put(cache_file_path(cache, 9), damaged);
        const auto read = read_cache_file(cache_file_path(cache, 9));
        ASSERT_FALSE(read.has_value()) << at;
        EXPECT_EQ(read.error(), decode_cache_file(damaged).error()) << at;
    }
    std::uint64_t errors = cache.read_errors.load();
    // Cuts are made around the buffer boundary and the checksum, plus one every 41 bytes.
    std::set<std::size_t> sizes = {8191, 8192, 8193, bytes.size() - 9, bytes.size() - 8, bytes.size() - 1};
    for (std::size_t size = 0; size < bytes.size(); size += 41) sizes.insert(size);
    for (const std::size_t size : sizes) {
        std::filesystem::remove(cache_file_path(cache, 9));
        put(cache_file_path(cache, 9), bytes.substr(0, size));
        EXPECT_FALSE(load_turn_rivers_result(cache, 9, turn->board)) << size;
        // Each cut adds exactly one read error.
        EXPECT_EQ(cache.read_errors.load(), ++errors) << size;
    }
    EXPECT_EQ(cache.hits.load(), 1u);
    // The single hit is the load after the save, and no cut counted as a miss.
    EXPECT_EQ(cache.misses.load(), 0u);
}

}  // namespace
}  // namespace kestavo
