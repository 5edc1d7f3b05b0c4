// A desktop's language settings, as the environment gives them to a
// program: for a process of its own (a death test's child), since the
// locale is taken once per process.
#pragma once

#include <cstdlib>
#include <string>

#include <locale.h>

namespace kestavo::testing {

// Each variable set as given, unset when null.
struct LocaleEnvironment {
    const char* lang = nullptr;
    const char* lc_all = nullptr;
    const char* lc_messages = nullptr;
    const char* lc_ctype = nullptr;
    const char* lc_numeric = nullptr;
};

inline std::string describe(const LocaleEnvironment& e) {
    std::string out;
    const auto add = [&out](const char* name, const char* value) {
        if (!value) return;
        if (!out.empty()) out += ' ';
        out += std::string(name) + "=" + value;
    };
    add("LANG", e.lang);
    add("LC_ALL", e.lc_all);
    add("LC_MESSAGES", e.lc_messages);
    add("LC_CTYPE", e.lc_ctype);
    add("LC_NUMERIC", e.lc_numeric);
    return out.empty() ? "nothing set" : out;
}

// Puts the desktop's settings in the environment. LANGUAGE, a list of
// languages that outranks the locale for messages, is left out: the
// language follows the locale alone.
inline void set_locale_environment(const LocaleEnvironment& e) {
    const auto set = [](const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    set("LANG", e.lang);
    set("LC_ALL", e.lc_all);
    set("LC_MESSAGES", e.lc_messages);
    set("LC_CTYPE", e.lc_ctype);
    set("LC_NUMERIC", e.lc_numeric);
    ::unsetenv("LANGUAGE");
}

// The French locale the language tests need, which scripts/setup generates.
inline bool french_locale_installed() {
    const locale_t fr = newlocale(LC_ALL_MASK, "fr_FR.UTF-8", static_cast<locale_t>(0));
    if (!fr) return false;
    freelocale(fr);
    return true;
}

inline constexpr const char* kNoFrenchLocale =
    "the fr_FR.UTF-8 locale is not installed on this machine: run scripts/setup, which generates it";

}  // namespace kestavo::testing
