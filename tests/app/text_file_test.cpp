/*
 * Tests read_text_file and write_file_replacing against real files in a scratch folder. A write
 * replaces the target whole without leaving a second entry beside it, and keeps the old file's
 * permission bits. On failure it returns the system's error text and leaves what was there. A read
 * returns the bytes only for a regular file of valid UTF-8 no larger than kMaxTextFileBytes, and
 * otherwise a French message naming the reason.
 */
#include "app/text_file.h"

#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "../support/scratch.h"

namespace kestavo {
namespace {

// Counts the entries of a folder; used to show that no temporary file is left beside the target.
std::size_t entries_in(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

TEST(TextFile, WriteThenReadGivesTheSameBytesAndLeavesNoTemporary) {
    ScratchDir dir;
    const auto path = dir.path() / "spot.spot";
    const std::string text = "# torvanel spot v1\nboard = AhKs\n😀 é\n";
    ASSERT_TRUE(write_file_replacing(path, text).has_value());
    EXPECT_EQ(read_text_file(path).value(), text);

    ASSERT_TRUE(write_file_replacing(path, "court\n").has_value());
    EXPECT_EQ(read_text_file(path).value(), "court\n");
    // One entry after two writes: each replacement left nothing but the target.
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(TextFile, AReplacedFileKeepsItsPermissions) {
    ScratchDir dir;
    const auto path = dir.path() / "a.spot";
    put(path, "old");
    // The old file is set to 0600, and the same bits must remain after it is replaced.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(write_file_replacing(path, "new").has_value());
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(TextFile, AFailedWriteReportsTheSystemsMessageAndKeepsTheOldFile) {
    ScratchDir dir;
    const auto missing = write_file_replacing(dir.path() / "nope" / "a.spot", "x");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "No such file or directory");

    // A folder in the way: the rename fails, the folder and nothing else stays.
    std::filesystem::create_directory(dir.path() / "b.spot");
    const auto onto_folder = write_file_replacing(dir.path() / "b.spot", "x");
    ASSERT_FALSE(onto_folder.has_value());
    EXPECT_EQ(onto_folder.error(), "Is a directory");
    // Only the folder remains, so the failed write left no temporary behind.
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(TextFile, ReadingRefusesWhatIsNotASmallUtf8RegularFile) {
    ScratchDir dir;
    const auto p = dir.path();
    put(p / "bad.spot", "mode = river\n\xff\xfe\n");
    // A file of exactly the limit is read; one byte more is refused.
    put(p / "exact.spot", std::string(kMaxTextFileBytes, 'a'));
    put(p / "big.spot", std::string(kMaxTextFileBytes + 1, 'a'));
    std::filesystem::create_directory(p / "dir.spot");
    ASSERT_EQ(::mkfifo((p / "fifo.spot").c_str(), 0600), 0);  // must not wait for a writer

    struct Case {
        std::filesystem::path path;
        std::string error;
    };
    // /dev/null is a character device, so it gets the same refusal as the fifo.
    const Case cases[] = {
        {p / "missing.spot", "No such file or directory"},
        {p / "bad.spot", "le contenu n'est pas du texte UTF-8 valide"},
        {p / "big.spot", "fichier trop volumineux (plus de 1 Mio)"},
        {p / "dir.spot", "c'est un dossier, pas un fichier"},
        {p / "fifo.spot", "ce n'est pas un fichier ordinaire"},
        {"/dev/null", "ce n'est pas un fichier ordinaire"},
    };
    for (const Case& c : cases) {
        const auto r = read_text_file(c.path);
        ASSERT_FALSE(r.has_value()) << c.path;
        EXPECT_EQ(r.error(), c.error) << c.path;
    }
    EXPECT_EQ(read_text_file(p / "exact.spot").value().size(), kMaxTextFileBytes);
}

}  // namespace
}  // namespace kestavo
