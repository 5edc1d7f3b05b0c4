// Test helpers: a temporary folder removed afterwards, and environment
// variables put back as they were. Tests never touch the real home folder.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/stat.h>

#include <fmt/format.h>

#include <gtest/gtest.h>

namespace kestavo {

// A new folder, for its owner only, named `{prefix}-` and ten random digits
// in the temporary folder. Not mkdtemp's letters: every digit is as wide as
// every other in the interface's font, so a path shown in a window wraps
// the same way whichever name was drawn, and a test that reads it passes or
// fails the same way on every run.
inline std::filesystem::path make_scratch_folder(std::string_view prefix) {
    std::random_device entropy;
    std::mt19937_64 draw(static_cast<std::uint64_t>(entropy()) << 32 ^ entropy());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = fmt::format("{}-{:010}", prefix, draw() % 10'000'000'000ULL);
        std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
        if (::mkdir(dir.c_str(), 0700) == 0) return dir;
        if (errno != EEXIST) break;
    }
    ADD_FAILURE() << "no scratch folder could be made in " << std::filesystem::temp_directory_path();
    return {};
}

class ScratchDir {
public:
    ScratchDir() : path_(make_scratch_folder("kestavo-test")) {}
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void put(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Sets or unsets one variable for the life of the object.
class EnvVar {
public:
    explicit EnvVar(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvVar() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;
    void set(const std::string& value) { ::setenv(name_, value.c_str(), 1); }
    void unset() { ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// USERPROFILE, HOME and TMPDIR saved, and the home pointed at `home`.
struct HomeGuard {
    EnvVar userprofile{"USERPROFILE"};
    EnvVar home{"HOME"};
    EnvVar tmpdir{"TMPDIR"};
    explicit HomeGuard(const std::filesystem::path& dir) {
        userprofile.unset();
        home.set(dir.string());
    }
};

// Neither USERPROFILE nor HOME: the per-user folder goes under the
// temporary folder, a scratch one here (never the real one).
struct SharedTemporaryHome {
    ScratchDir temp;
    EnvVar userprofile{"USERPROFILE"}, home{"HOME"}, tmpdir{"TMPDIR"};
    SharedTemporaryHome() {
        userprofile.unset();
        home.unset();
        tmpdir.set(temp.path().string());
    }
    std::filesystem::path torvanel() const { return temp.path() / "torvanel"; }
    // A link at the per-user folder's name, to a folder beside it: what the
    // program must not use there. Returns why the program says it does not.
    std::string put_link_at_folder_name() const {
        std::filesystem::create_directory(temp.path() / "ailleurs");
        std::filesystem::create_symlink(temp.path() / "ailleurs", torvanel());
        return "Dossier " + torvanel().string() +
               " ignoré : c'est un lien symbolique. Cache et scénarios perso désactivés.";
    }
};

}  // namespace kestavo
