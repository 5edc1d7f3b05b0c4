// Test helpers: a temporary folder removed afterwards, and environment
// variables put back as they were. Tests never touch the real home folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace kestavo {

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestavo-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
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
