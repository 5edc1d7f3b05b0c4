// The solve cache: each Turn rapide or Flop rapide result kept on disk in a
// file of its own, named after a 64-bit hash of everything that determines
// the solve, so that asking the same spot again costs one file read.
//
// Cache errors never fail an analysis: a missing or unusable file is solved
// again, a failed write is dropped. Files are trusted for nothing: every
// count, card and combo index is bounded before use, a file ends with a
// CRC-64 of all its bytes, and a file that does not hold a consistent result
// of the requested kind and board, saved under the requested key, is a read
// error. Writes replace a file whole (temporary file, then rename), so a
// crash or two jobs saving one key never leave a file that reads as a wrong
// hit; the key inside a file keeps one copied or renamed under another key's
// name from reading as that spot's result.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/board.h"
#include "engine/locks.h"
#include "engine/range.h"
#include "engine/runouts.h"
#include "engine/tree.h"

namespace kestavo {

// Shared through a std::shared_ptr by the application and every analysis
// job; the counters only ever grow, each by one atomic add, and are read
// without a lock. Every load adds 1 to exactly one of hits, misses and
// read_errors; saves counts the files written whole.
struct SolveCache {
    explicit SolveCache(std::filesystem::path folder, std::function<bool()> folder_usable = {})
        : dir(std::move(folder)), usable(std::move(folder_usable)) {}
    const std::filesystem::path dir;
    // Asked before each load and save, from any job's thread: false while
    // the folder must be left alone (its owner found something else at its
    // place), and the load is then a miss, the save dropped. None: always.
    const std::function<bool()> usable;
    std::atomic<std::uint64_t> hits{0};
    std::atomic<std::uint64_t> misses{0};
    std::atomic<std::uint64_t> saves{0};
    std::atomic<std::uint64_t> read_errors{0};
};

// Creates the folder with its parents; none when that fails (the callers then
// solve without keying, loading or saving). `usable` as in SolveCache.
std::shared_ptr<SolveCache> open_solve_cache(const std::filesystem::path& dir, std::function<bool()> usable = {});

using CacheKey = std::uint64_t;

// FNV-1a 64 over, in order: the tag (0xA0 turn, 0xB0 flop, +1 with an
// exploit), the board's card count and card indices, both weight tables as
// float bits, pot, stack, the bet and raise sizes with their counts, max
// raises, the all-in flag and the three solve limits; then, only with a
// profile, its four optional leaks and its node locks. Little-endian; floats
// as their IEEE bits. The board is hashed exactly as passed in.
CacheKey cache_key(bool is_turn, bool exploit, const Board& board, const RangeWeights& oop, const RangeWeights& ip,
                   const RiverTreeConfig& config, const std::optional<ExploitProfile>& profile);

// "{:016x}.tvlcache"
std::string cache_file_name(CacheKey key);
std::filesystem::path cache_file_path(const SolveCache& cache, CacheKey key);

// A cache file's result: kind byte 0 or 1.
using CachedResult = std::variant<TurnRiversResult, FlopResult>;

// What a cache file holds: the key it was saved under, which its name is made
// from, and its result.
struct CacheFile {
    CacheKey key = 0;
    CachedResult result;
};

struct CacheReadError {
    enum Kind : std::uint8_t {
        Io,          // message: the system's text, or the early end of the file
        BadMagic,    // value: the first four bytes, little-endian
        BadVersion,  // value
        BadKind,     // value: the kind byte
        Corrupt,     // a count, card, board or combo index out of bounds, or records that disagree
        BadChecksum, // value: how many bytes the checksum covers; the stored one differs
    };
    Kind kind = Io;
    std::uint32_t value = 0;
    std::string message;
    friend bool operator==(const CacheReadError&, const CacheReadError&) = default;
};

// "Io(\"...\")", "BadMagic(1129336404)", "BadVersion(3)", "BadKind(2)", "Corrupt",
// "BadChecksum(1234)".
std::string debug_string(const CacheReadError& e);

// Reads a cache file through an 8 KiB buffer: "TVLC", version 3, the kind
// byte, the key as unsigned 64-bit, the body, then the little-endian CRC-64
// (core/checksum.h) of every byte before it. Lists must not name a combo
// twice or one that holds a card of their board. Trailing bytes are ignored.
// A file of version 1 or 2 (neither holds its key) is a BadVersion error like
// any other version. The key is reported, not compared with the file's name.
std::expected<CacheFile, CacheReadError> read_cache_file(const std::filesystem::path& path);
// The same reading of bytes in memory.
std::expected<CacheFile, CacheReadError> decode_cache_file(std::string_view bytes);

// The result stored under the key when the file was saved under that same key
// and holds one of this kind whose board is `keyed_board` up to a relabelling
// of suits (the board the key was computed from, canonical or not). A missing
// file, or one of version 1 or 2, counts a miss; any other failure, a file
// saved under another key included, a read error (the file is then solved
// again and overwritten).
std::optional<TurnRiversResult> load_turn_rivers_result(SolveCache& cache, CacheKey key, const Board& keyed_board);
std::optional<FlopResult> load_flop_result(SolveCache& cache, CacheKey key, const Board& keyed_board);

// Writes the file whole and counts the save once it is in place; a failure
// is dropped and counts nothing.
void save_turn_rivers_result(SolveCache& cache, CacheKey key, const TurnRiversResult& result);
void save_flop_result(SolveCache& cache, CacheKey key, const FlopResult& result);

// The bytes of a cache file saved under the key, as the savers write them.
std::string encode_cache_file(CacheKey key, const TurnRiversResult& result);
std::string encode_cache_file(CacheKey key, const FlopResult& result);

}  // namespace kestavo
