/*
 * Reads and writes the solve cache's on-disk files and computes their keys. Saving runs a result
 * through ByteSink via write_body and write_record. The body is preceded by magic, version, kind
 * and key, and closed by a CRC-64 of all the bytes before it. Loading reads the same fields back
 * in the same order through ByteSource and the read_* functions, which bound every count and index
 * and reject boards, records and combo lists that disagree. ByteSource keeps the first error it
 * meets and a running checksum, so a body reader can read several fields and test once. load and
 * save add to the SolveCache counters, and load also checks that the key and board inside the file
 * match the request.
 */
#include "engine/cache.h"

#include <array>
#include <bit>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <type_traits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "core/checksum.h"
#include "core/file.h"
#include "core/text.h"
#include "engine/suits.h"

namespace kestavo {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'T', 'V', 'L', 'C'};
// Version 3 is version 2 with the key the file was saved under after the kind
// byte; version 2 is version 1 followed by the CRC-64 of every byte before it.
constexpr std::uint16_t kVersion = 3;
// Files of the two earlier versions carry no key (the first no checksum
// either): nothing ties them to their name, so they count as absent and are
// replaced by the next save.
constexpr std::uint16_t kUnsummedVersion = 1;
constexpr std::uint16_t kUnkeyedVersion = 2;
// Kind byte after the version. read_cache rejects any other value as BadKind, and the byte picks
// which alternative of CachedResult is filled.
constexpr std::uint8_t kKindTurnRivers = 0;
constexpr std::uint8_t kKindFlop = 1;
// Written into each of the five board slots after the board's cards; any byte that card_from_index
// does not accept reads back as an empty slot.
constexpr std::uint8_t kEmptySlot = 0xFF;
// Each record of a turn result adds a distinct card to a four-card board whose own cards are
// distinct, so at most 52 - 4 = 48 can exist. A larger count is Corrupt before anything is
// reserved.
constexpr std::uint32_t kMaxTurnRecords = 48;
// The same bound for a flop: 52 - 3 = 49 possible turn cards.
constexpr std::uint32_t kMaxFlopRecords = 49;
constexpr std::size_t kBufferSize = 8192;

// ---- Key -------------------------------------------------------------------------

struct Fnv1a {
    // The FNV-1a 64-bit offset basis; byte() xors in the byte and then multiplies by the FNV
    // 64-bit prime, so the order of hashed bytes matters.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    void byte(std::uint8_t b) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    template <class U>
    void le(U v) {
        static_assert(std::is_unsigned_v<U>);
        // Low byte first, matching ByteSink::le, so the key does not depend on the host's byte
        // order; a uint32 0x01020304 hashes 04, 03, 02, 01.
        for (std::size_t i = 0; i < sizeof(U); ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Hashes the IEEE bits rather than the value, so 0.0 and -0.0 give different keys.
    void f32(float v) { le(std::bit_cast<std::uint32_t>(v)); }
    void f64(double v) { le(std::bit_cast<std::uint64_t>(v)); }
    // A presence byte comes first, so an absent value (0) and a present 0.0 (1, then eight zero
    // bytes) hash differently.
    void optional_f64(const std::optional<double>& v) {
        if (!v) {
            byte(0);
            return;
        }
        byte(1);
        f64(*v);
    }
};

// ---- Writer ------------------------------------------------------------------------

struct ByteSink {
    std::string out;
    void u8(std::uint8_t v) { out.push_back(static_cast<char>(v)); }
    template <class U>
    void le(U v) {
        static_assert(std::is_unsigned_v<U>);
        // Example: le<std::uint16_t>(3) appends 03 00.
        for (std::size_t i = 0; i < sizeof(U); ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void f64(double v) { le(std::bit_cast<std::uint64_t>(v)); }
};

// Always five bytes whatever the board's size, e.g. a three-card flop is three card indices then
// 0xFF, 0xFF. read_cache_board depends on this fixed width.
void write_cache_board(ByteSink& sink, const Board& board) {
    const auto cards = board_span(board);
    for (std::size_t i = 0; i < 5; ++i)
        sink.u8(i < cards.size() ? static_cast<std::uint8_t>(card_index(cards[i])) : kEmptySlot);
}

void write_combo_values(ByteSink& sink, const ComboValues& values) {
    // The count comes first, then (combo index, value) pairs of 12 bytes each; read_combo_values
    // bounds the count by kComboCount before reserving.
    sink.le(static_cast<std::uint32_t>(values.size()));
    for (const auto& [combo, value] : values) {
        sink.le(static_cast<std::uint32_t>(combo));
        sink.f64(value);
    }
}

// A river record (RunoutResult) carries its exploitability; a turn summary does not.
template <class Record>
void write_record(ByteSink& sink, const Record& r) {
    // Field order here must match read_record exactly, because the file carries no tags to
    // resynchronize on.
    sink.u8(static_cast<std::uint8_t>(card_index(r.card)));
    write_cache_board(sink, r.board);
    sink.f64(r.ev_oop);
    sink.f64(r.ev_ip);
    write_combo_values(sink, r.oop_evs);
    write_combo_values(sink, r.ip_evs);
    sink.le(r.iterations);
    // The reader applies the same compile-time test, so turn summaries and river records stay in
    // step without a flag in the file.
    if constexpr (std::is_same_v<Record, RunoutResult>) sink.f64(r.exploitability);
    sink.f64(r.weight);
}

template <class Result>
void write_body(ByteSink& sink, const Result& result) {
    // Result board, its two EVs, the record count and records, then the result's own combo lists,
    // iterations and time; read_body reads them in this order.
    write_cache_board(sink, result.board);
    sink.f64(result.ev_oop);
    sink.f64(result.ev_ip);
    sink.le(static_cast<std::uint32_t>(result.runouts.size()));
    for (const auto& r : result.runouts) write_record(sink, r);
    write_combo_values(sink, result.oop_evs);
    write_combo_values(sink, result.ip_evs);
    sink.le(result.iterations);
    sink.f64(result.elapsed_ms);
}

// ---- Reader ------------------------------------------------------------------------

// Buffered little-endian reads, from a file through an 8 KiB buffer or from
// bytes in memory, keeping the checksum of every byte read. After the first
// failure every read gives 0 and the failure is kept, so a body can read on
// and test once; a test that would condemn a value checks `failed()` first,
// so the first failing step decides the error.
class ByteSource {
public:
    // File mode: the buffer is left uninitialized and len_ starts at 0, so the first read always
    // calls fill().
    explicit ByteSource(UniqueFd fd)
        : fd_(std::move(fd)), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize)),
          data_(buffer_.get()) {}
    // Memory mode: reads come straight from the caller's bytes, which must outlive the source.
    // Reaching their end is an Io error, because fill() never loads more.
    explicit ByteSource(std::string_view bytes)
        : data_(reinterpret_cast<const std::uint8_t*>(bytes.data())), len_(bytes.size()), in_memory_(true) {}
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    bool failed() const { return error_.has_value(); }
    // Only meaningful when failed() is true, since it dereferences the optional.
    const CacheReadError& error() const { return *error_; }
    // The error to report when a value read is out of bounds.
    CacheReadError corrupt() const { return error_ ? *error_ : CacheReadError{CacheReadError::Corrupt, 0, {}}; }

    // The checksum of every byte read so far, and their number.
    std::uint64_t checksum() {
        // Folds in the bytes of the current buffer not yet summed before returning, so the result
        // covers exactly bytes_read() bytes.
        sum_read_bytes();
        return crc_;
    }
    std::uint64_t bytes_read() const { return before_ + pos_; }

    bool bytes(std::uint8_t* out, std::size_t n) {
        // Once failed, the output is zeroed and nothing more is read. Later fields come back 0,
        // and the first error stays the one reported.
        if (error_) {
            std::memset(out, 0, n);
            return false;
        }
        while (n > 0) {
            // An empty buffer is refilled only when more bytes are wanted; a read ending exactly
            // at the buffer's end leaves the refill to the next call.
            if (pos_ == len_ && !fill()) {
                std::memset(out, 0, n);
                return false;
            }
            // Copies in pieces across refills, e.g. 8 bytes wanted with 3 left in the buffer copy
            // 3, refill, then copy 5.
            const std::size_t k = std::min(n, len_ - pos_);
            std::memcpy(out, data_ + pos_, k);
            pos_ += k;
            out += k;
            n -= k;
        }
        return true;
    }
    std::uint8_t u8() {
        std::uint8_t b = 0;
        bytes(&b, 1);
        return b;
    }
    template <class U>
    U le() {
        std::array<std::uint8_t, sizeof(U)> b{};
        bytes(b.data(), b.size());
        U v = 0;
        // Byte i goes to bits 8*i, so bytes 03 00 give 3. After a failure all bytes are zero and
        // the value is 0.
        for (std::size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
        return v;
    }
    double f64() { return std::bit_cast<double>(le<std::uint64_t>()); }

private:
    // The checksum runs over whole stretches of the buffer, not field by field.
    void sum_read_bytes() {
        // CRC of the stretch between the last summed point and pos_, chained from crc_, so the
        // stretches add up to the CRC of all bytes read, in order.
        crc_ = crc64({reinterpret_cast<const char*>(data_) + summed_, pos_ - summed_}, crc_);
        summed_ = pos_;
    }

    bool fill() {
        if (in_memory_) {
            // In memory there is nothing more to load, so running out means the data ended early.
            error_ = CacheReadError{CacheReadError::Io, 0, "fin de fichier prématurée"};
            return false;
        }
        // The buffer is about to be overwritten, so its read bytes must be summed first or they
        // would be lost from the checksum.
        sum_read_bytes();
        for (;;) {
            const ssize_t n = ::read(fd_.fd, buffer_.get(), kBufferSize);
            if (n < 0) {
                // A read interrupted by a signal is retried rather than reported.
                if (errno == EINTR) continue;
                error_ = CacheReadError{CacheReadError::Io, 0, os_error_text(errno)};
                return false;
            }
            // End of file while bytes are still wanted: the file is shorter than its fields say.
            if (n == 0) {
                error_ = CacheReadError{CacheReadError::Io, 0, "fin de fichier prématurée"};
                return false;
            }
            // len_ is still the old buffer's size here, so before_ gains the bytes just consumed
            // before the counters restart for the new load.
            before_ += len_;
            pos_ = summed_ = 0;
            len_ = static_cast<std::size_t>(n);
            return true;
        }
    }

    UniqueFd fd_;
    std::unique_ptr<std::uint8_t[]> buffer_;  // reading a file only
    const std::uint8_t* data_;
    std::size_t pos_ = 0, len_ = 0, summed_ = 0;
    std::uint64_t before_ = 0;  // bytes of earlier buffer loads
    std::uint64_t crc_ = 0;
    bool in_memory_ = false;
    std::optional<CacheReadError> error_;
};

// Five slots; bytes below 52 are cards wherever they stand, the others empty
// slots. At least three cards, none twice.
std::expected<Board, CacheReadError> read_cache_board(ByteSource& src) {
    // The five fixed-width slots are read together, so a short file fails here before any slot is
    // interpreted.
    std::array<std::uint8_t, 5> slots{};
    src.bytes(slots.data(), slots.size());
    if (src.failed()) return std::unexpected(src.error());
    Board board;
    // One bit per card index, so a card met twice is found with one test.
    std::uint64_t seen = 0;
    for (std::uint8_t b : slots) {
        const auto card = card_from_index(b);
        // Bytes that name no card are empty slots and are skipped, so the cards close up in slot
        // order wherever the gaps are.
        if (!card) continue;
        if (seen & card_mask(*card)) return std::unexpected(src.corrupt());
        seen |= card_mask(*card);
        board.cards[board.count++] = *card;
    }
    // Fewer than three cards cannot be a flop, turn or river board; more than five cannot occur
    // with five slots.
    if (board.count < 3) return std::unexpected(src.corrupt());
    return board;
}

// The two cards of each combo as a mask.
const std::array<std::uint64_t, kComboCount>& combo_masks() {
    // Built once, on the first call, by a static initializer; each entry is the two-card mask of
    // the combo with that index.
    static const auto masks = [] {
        std::array<std::uint64_t, kComboCount> m{};
        for_each_combo([&](ComboIndex i, Hand h) { m[i] = combo_mask(h); });
        return m;
    }();
    return masks;
}

// The pair count is bounded before anything is reserved, and every index must
// name one of the 1326 combos: a file is never trusted to index a table. A
// list holds each combo once, and only combos that can be dealt beside its
// board: anything else is not a result the solver can give.
std::expected<ComboValues, CacheReadError> read_combo_values(ByteSource& src, const Board& board) {
    const auto n = src.le<std::uint32_t>();
    if (src.failed()) return std::unexpected(src.error());
    // Checked before reserve, so a hostile count reserves at most kComboCount entries.
    if (n > kComboCount) return std::unexpected(src.corrupt());
    // The cards of the list's board; a combo sharing one of them cannot be dealt and makes the
    // list Corrupt.
    const std::uint64_t dealt = board_mask(board);
    const auto& masks = combo_masks();
    std::bitset<kComboCount> seen;
    ComboValues values;
    values.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto combo = src.le<std::uint32_t>();
        const double v = src.f64();
        // Tested before the bounds check, so a list cut short reports the read error rather than
        // Corrupt from a zero index.
        if (src.failed()) return std::unexpected(src.error());
        // The index bound comes first in the condition, so seen.test and masks[combo] are only
        // reached with an index below kComboCount.
        if (combo >= kComboCount || seen.test(combo) || (masks[combo] & dealt) != 0)
            return std::unexpected(src.corrupt());
        seen.set(combo);
        values.emplace_back(combo, v);
    }
    return values;
}

// A record's board must be the result's board with the record's card added.
bool extends(const Board& result_board, const Board& record_board, Card card) {
    // Example: a turn result on Ah Kd 7c 2s accepts a river record only if its board is Ah Kd 7c
    // 2s in that order, followed by the record's card.
    if (record_board.count != result_board.count + 1) return false;
    // Order matters: write_cache_board keeps cards in board order and read_cache_board compacts
    // them in slot order, so a reordered board is rejected.
    for (std::size_t i = 0; i < result_board.count; ++i)
        if (!(record_board.cards[i] == result_board.cards[i])) return false;
    return record_board.cards[result_board.count] == card;
}

template <class Record>
std::expected<Record, CacheReadError> read_record(ByteSource& src, const Board& result_board) {
    Record r;
    // The card byte must name a real card; unlike a board slot, it has no empty value.
    const std::uint8_t card_byte = src.u8();
    if (src.failed()) return std::unexpected(src.error());
    const auto card = card_from_index(card_byte);
    if (!card) return std::unexpected(src.corrupt());
    r.card = *card;
    auto board = read_cache_board(src);
    if (!board) return std::unexpected(board.error());
    if (!extends(result_board, *board, r.card)) return std::unexpected(src.corrupt());
    r.board = *board;
    // The EVs are read without a test. Any failure among them shows up in read_combo_values or in
    // the final failed() check.
    r.ev_oop = src.f64();
    r.ev_ip = src.f64();
    auto oop = read_combo_values(src, r.board);
    if (!oop) return std::unexpected(oop.error());
    auto ip = read_combo_values(src, r.board);
    if (!ip) return std::unexpected(ip.error());
    r.oop_evs = std::move(*oop);
    r.ip_evs = std::move(*ip);
    r.iterations = src.le<std::uint64_t>();
    if constexpr (std::is_same_v<Record, RunoutResult>) r.exploitability = src.f64();
    r.weight = src.f64();
    if (src.failed()) return std::unexpected(src.error());
    return r;
}

// Shared by both kinds: board_cards fixes the result board's size, max_records bounds the record
// count, and the record type follows from the result's runouts vector.
template <class Result>
std::expected<Result, CacheReadError> read_body(ByteSource& src, std::uint8_t board_cards,
                                                std::uint32_t max_records) {
    using Record = typename decltype(Result::runouts)::value_type;
    Result result;
    auto board = read_cache_board(src);
    if (!board) return std::unexpected(board.error());
    // A turn-rivers result needs a four-card board and a flop result a three-card one; any other
    // size is Corrupt.
    if (board->count != board_cards) return std::unexpected(src.corrupt());
    result.board = *board;
    result.ev_oop = src.f64();
    result.ev_ip = src.f64();
    const auto count = src.le<std::uint32_t>();
    if (src.failed()) return std::unexpected(src.error());
    // Bounded before reserve, like the combo counts.
    if (count > max_records) return std::unexpected(src.corrupt());
    result.runouts.reserve(count);
    // Each record's card may appear only once. extends already keeps it off the result board; this
    // bit set keeps two records from sharing it.
    std::uint64_t cards_seen = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto record = read_record<Record>(src, result.board);
        if (!record) return std::unexpected(record.error());
        if (cards_seen & card_mask(record->card)) return std::unexpected(src.corrupt());
        cards_seen |= card_mask(record->card);
        result.runouts.push_back(std::move(*record));
    }
    // Result-level lists are checked against the result's board, while record lists were checked
    // against each record's own longer board.
    auto oop = read_combo_values(src, result.board);
    if (!oop) return std::unexpected(oop.error());
    auto ip = read_combo_values(src, result.board);
    if (!ip) return std::unexpected(ip.error());
    result.oop_evs = std::move(*oop);
    result.ip_evs = std::move(*ip);
    result.iterations = src.le<std::uint64_t>();
    result.elapsed_ms = src.f64();
    if (src.failed()) return std::unexpected(src.error());
    return result;
}

std::expected<TurnRiversResult, CacheReadError> read_turn_rivers_body(ByteSource& src) {
    return read_body<TurnRiversResult>(src, 4, kMaxTurnRecords);
}

std::expected<FlopResult, CacheReadError> read_flop_body(ByteSource& src) {
    return read_body<FlopResult>(src, 3, kMaxFlopRecords);
}

bool same_suit_class(const Board& a, const Board& b) {
    // Only boards of equal size with three to five cards are compared; anything else never
    // matches.
    if (a.count != b.count || a.count < 3 || a.count > 5) return false;
    // Boards match when their canonical_board forms are equal, that is, when they differ only by a
    // relabelling of suits.
    return canonical_board(a).board == canonical_board(b).board;
}

// Header, key, body, then the checksum of everything read before it.
std::expected<CacheFile, CacheReadError> read_cache(ByteSource& src) {
    // Fields are tested in file order and each failure returns at once, so a short file reports Io
    // and a foreign file BadMagic before version or kind are looked at.
    std::array<std::uint8_t, 4> magic{};
    src.bytes(magic.data(), magic.size());
    if (src.failed()) return std::unexpected(src.error());
    if (magic != kMagic) {
        // The first byte becomes the lowest byte of the reported value, matching the little-endian
        // order used elsewhere.
        const std::uint32_t v = static_cast<std::uint32_t>(magic[0]) | (static_cast<std::uint32_t>(magic[1]) << 8) |
                                (static_cast<std::uint32_t>(magic[2]) << 16) |
                                (static_cast<std::uint32_t>(magic[3]) << 24);
        return std::unexpected(CacheReadError{CacheReadError::BadMagic, v, {}});
    }
    const auto version = src.le<std::uint16_t>();
    if (src.failed()) return std::unexpected(src.error());
    // Only the current version is read. Versions 1 and 2 also end up here, and load treats those
    // two values as a miss.
    if (version != kVersion) return std::unexpected(CacheReadError{CacheReadError::BadVersion, version, {}});
    const std::uint8_t kind = src.u8();
    if (src.failed()) return std::unexpected(src.error());
    if (kind != kKindTurnRivers && kind != kKindFlop)
        return std::unexpected(CacheReadError{CacheReadError::BadKind, kind, {}});
    CacheFile file;
    // Read as raw little-endian bits and reported as stored; read_cache compares it with nothing.
    file.key = src.le<CacheKey>();
    if (src.failed()) return std::unexpected(src.error());
    if (kind == kKindTurnRivers) {
        auto body = read_turn_rivers_body(src);
        if (!body) return std::unexpected(body.error());
        file.result = std::move(*body);
    } else {
        auto body = read_flop_body(src);
        if (!body) return std::unexpected(body.error());
        file.result = std::move(*body);
    }
    // Taken before the stored checksum is read, so covered counts the bytes the checksum protects
    // and leaves out its own eight.
    const std::uint64_t covered = src.bytes_read();
    // Computed before the stored value is read, so the stored bytes are not part of the sum.
    const std::uint64_t expected = src.checksum();
    const auto stored = src.le<std::uint64_t>();
    if (src.failed()) return std::unexpected(src.error());
    // Bytes after the checksum are never read, so trailing data does not fail a file.
    if (stored != expected)
        return std::unexpected(CacheReadError{CacheReadError::BadChecksum, static_cast<std::uint32_t>(covered), {}});
    return file;
}

bool folder_usable(const SolveCache& cache) { return !cache.usable || cache.usable(); }

template <class Result>
std::optional<Result> load(SolveCache& cache, CacheKey key, const Board& keyed_board) {
    const std::filesystem::path path = cache_file_path(cache, key);
    struct stat st{};
    // Any stat failure counts as a miss without an attempt to read, so a missing file is never a
    // read error.
    if (!folder_usable(cache) || ::stat(path.c_str(), &st) != 0) {
        cache.misses.fetch_add(1);
        return std::nullopt;
    }
    // stat's result is not reused; the open in read_cache_file checks the file type itself.
    auto file = read_cache_file(path);
    // A file of an earlier version is as good as none: it is solved again and
    // replaced in the current format.
    if (!file && file.error().kind == CacheReadError::BadVersion &&
        (file.error().value == kUnsummedVersion || file.error().value == kUnkeyedVersion)) {
        cache.misses.fetch_add(1);
        return std::nullopt;
    }
    // A whole, valid file saved under another key (copied or renamed into this
    // name) holds another spot's result: the key it carries must be the one its
    // name was made from.
    if (!file || file->key != key || !std::holds_alternative<Result>(file->result) ||
        !same_suit_class(std::get<Result>(file->result).board, keyed_board)) {
        // Any failure other than the two old versions ends here and counts a read error, so the
        // spot is solved again. That includes a wrong key, the other kind or a board of another
        // suit class.
        cache.read_errors.fetch_add(1);
        return std::nullopt;
    }
    // Exactly one of hits, misses and read_errors is incremented on each path through load.
    cache.hits.fetch_add(1);
    return std::get<Result>(std::move(file->result));
}

// Counted only once the whole file is in place under its name.
template <class Result>
void save(SolveCache& cache, CacheKey key, const Result& result) {
    // An unusable folder drops the save without counting anything.
    if (!folder_usable(cache)) return;
    // saves grows only when write_file_replacing reports success.
    if (write_file_replacing(cache_file_path(cache, key), encode_cache_file(key, result))) cache.saves.fetch_add(1);
}

template <class Result>
std::string encode(std::uint8_t kind, CacheKey key, const Result& result) {
    ByteSink sink;
    for (std::uint8_t b : kMagic) sink.u8(b);
    sink.le(kVersion);
    sink.u8(kind);
    sink.le(key);
    write_body(sink, result);
    // The CRC-64 of every byte appended so far, written little-endian as the last field;
    // read_cache recomputes it over the same bytes.
    sink.le(crc64(sink.out));
    return std::move(sink.out);
}

}  // namespace

std::shared_ptr<SolveCache> open_solve_cache(const std::filesystem::path& dir, std::function<bool()> usable) {
    std::error_code ec;
    // Errors go to ec instead of throwing; a folder that already exists is not an error.
    std::filesystem::create_directories(dir, ec);
    // The second test refuses a path that exists but is not a folder.
    if (ec || !std::filesystem::is_directory(dir, ec)) return nullptr;
    return std::make_shared<SolveCache>(dir, std::move(usable));
}

CacheKey cache_key(bool is_turn, bool exploit, const Board& board, const RangeWeights& oop, const RangeWeights& ip,
                   const RiverTreeConfig& config, const std::optional<ExploitProfile>& profile) {
    Fnv1a h;
    // Tags 0xA0, 0xA1, 0xB0 and 0xB1: the 0x10 bit tells flop from turn and the low bit marks an
    // exploit solve, so the same spot solved differently gets distinct keys.
    h.byte(static_cast<std::uint8_t>(0xA0 + (is_turn ? 0 : 0x10) + (exploit ? 1 : 0)));
    const auto cards = board_span(board);
    // The card count precedes the cards, and the cards are hashed in the given order, so the same
    // cards in another order give another key.
    h.byte(board.count);
    for (Card c : cards) h.byte(static_cast<std::uint8_t>(card_index(c)));
    for (float w : oop) h.f32(w);
    for (float w : ip) h.f32(w);
    h.le(config.pot);
    h.le(config.effective_stack);
    // Each list's length goes in before its items, so moving a size from the bet list to the raise
    // list changes the hash.
    h.le(static_cast<std::uint32_t>(config.bet_sizes.size()));
    for (float s : config.bet_sizes) h.f32(s);
    h.le(static_cast<std::uint32_t>(config.raise_sizes.size()));
    for (float s : config.raise_sizes) h.f32(s);
    h.le(config.max_raises);
    h.byte(config.all_in ? 1 : 0);
    h.f64(config.target_exploitability);
    h.le(config.max_iterations);
    h.le(config.check_every);
    // Without a profile nothing further is hashed. With one, even one without leaks or locks, four
    // presence-tagged leaks and a lock count always are.
    if (profile) {
        h.optional_f64(profile->ip_overfold);
        h.optional_f64(profile->ip_overcall);
        h.optional_f64(profile->oop_overfold);
        h.optional_f64(profile->oop_donkbet);
        h.le(static_cast<std::uint32_t>(profile->node_locks.size()));
        for (const NodeLock& lock : profile->node_locks) {
            // Each lock adds its player byte, its bet index as 32 bits and its delta's bits, in
            // list order.
            h.byte(lock.player);
            h.le(static_cast<std::uint32_t>(lock.bet_index));
            h.f64(lock.delta);
        }
    }
    return h.hash;
}

// Zero-padded to 16 hex digits, e.g. key 0x1f gives "000000000000001f.tvlcache", so every key
// yields a name of the same length.
std::string cache_file_name(CacheKey key) { return fmt::format("{:016x}.tvlcache", key); }

std::filesystem::path cache_file_path(const SolveCache& cache, CacheKey key) {
    return cache.dir / cache_file_name(key);
}

std::string debug_string(const CacheReadError& e) {
    switch (e.kind) {
        case CacheReadError::Io: return fmt::format("Io({})", debug_text(e.message));
        case CacheReadError::BadMagic: return fmt::format("BadMagic({})", e.value);
        case CacheReadError::BadVersion: return fmt::format("BadVersion({})", e.value);
        case CacheReadError::BadKind: return fmt::format("BadKind({})", e.value);
        case CacheReadError::Corrupt: return "Corrupt";
        case CacheReadError::BadChecksum: return fmt::format("BadChecksum({})", e.value);
    }
    // Reached only by a kind value outside the enum, which is rendered as Corrupt.
    return "Corrupt";
}

std::expected<CacheFile, CacheReadError> read_cache_file(const std::filesystem::path& path) {
    // Non-blocking open and a type check: something that is not a regular file
    // (a pipe, a folder) is refused instead of waited on.
    UniqueFd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    // Open failures report the system's text for errno.
    if (fd.fd < 0) return std::unexpected(CacheReadError{CacheReadError::Io, 0, os_error_text(errno)});
    struct stat st{};
    // fstat on the opened descriptor checks the very file that will be read, not a name that could
    // change meanwhile.
    if (::fstat(fd.fd, &st) != 0) return std::unexpected(CacheReadError{CacheReadError::Io, 0, os_error_text(errno)});
    // Non-regular files, such as a folder, a pipe or a device, are refused as Io before any byte
    // is read.
    if (!S_ISREG(st.st_mode))
        return std::unexpected(CacheReadError{CacheReadError::Io, 0, "ce n'est pas un fichier ordinaire"});

    // The descriptor is moved into the source for the rest of the read.
    ByteSource src(std::move(fd));
    return read_cache(src);
}

std::expected<CacheFile, CacheReadError> decode_cache_file(std::string_view bytes) {
    ByteSource src(bytes);
    return read_cache(src);
}

std::optional<TurnRiversResult> load_turn_rivers_result(SolveCache& cache, CacheKey key, const Board& keyed_board) {
    return load<TurnRiversResult>(cache, key, keyed_board);
}

std::optional<FlopResult> load_flop_result(SolveCache& cache, CacheKey key, const Board& keyed_board) {
    return load<FlopResult>(cache, key, keyed_board);
}

void save_turn_rivers_result(SolveCache& cache, CacheKey key, const TurnRiversResult& result) {
    save(cache, key, result);
}

void save_flop_result(SolveCache& cache, CacheKey key, const FlopResult& result) { save(cache, key, result); }

std::string encode_cache_file(CacheKey key, const TurnRiversResult& result) {
    return encode(kKindTurnRivers, key, result);
}

std::string encode_cache_file(CacheKey key, const FlopResult& result) { return encode(kKindFlop, key, result); }

}  // namespace kestavo
