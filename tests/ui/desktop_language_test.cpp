#include "ui/desktop_language.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <langinfo.h>

#include "app/spot.h"
#include "app/text_file.h"
#include "core/file.h"
#include "locale_environment.h"
#include "scratch.h"

namespace kestavo {
namespace {

using testing::LocaleEnvironment;

struct LanguageCase {
    LocaleEnvironment environment;
    const char* messages;    // LC_MESSAGES once the desktop's language is followed
    const char* ctype;       // LC_CTYPE then
    const char* no_such_file;  // the C library's own text for ENOENT then
};

constexpr const char* kEnglishNoSuchFile = "No such file or directory";
constexpr const char* kFrenchNoSuchFile = "Aucun fichier ou dossier de ce type";

std::string current(int category) {
    const char* name = std::setlocale(category, nullptr);
    return name ? name : "(none)";
}

// A spot whose texts and leaks hold decimals, saved and read back the way
// the program's save and load do.
std::string spot_round_trip_problems() {
    SpotSettings spot = default_spot_settings();
    spot.pot = "5.5";
    spot.sizing = "33.5";
    spot.to_call = "2.25";
    spot.effective_stack = "97.75";
    spot.exp_ip_overfold = {true, 0.125};
    spot.exp_oop_donkbet = {true, 0.35};
    const std::string text = format_spot_file(spot);
    std::string problems;
    for (const char* line : {"exp_ip_overfold_v = 0.125\n", "exp_oop_donkbet_v = 0.35\n", "pot = 5.5\n"}) {
        if (text.find(line) == std::string::npos) problems += std::string("the spot file lacks \"") + line + "\"\n";
    }
    const ScratchDir dir;
    const std::filesystem::path path = dir.path() / "décimales.spot";
    if (auto written = write_file_replacing(path, text); !written) return problems + "save: " + written.error() + "\n";
    const auto read = read_text_file(path);
    if (!read) return problems + "read: " + read.error() + "\n";
    const auto parsed = parse_spot_file(*read);
    if (!parsed) return problems + "parse: " + parsed.error() + "\n";
    if (!(*parsed == spot)) problems += "the spot read back differs from the one saved:\n" + *read;
    return problems;
}

// Runs in a process of its own: follows the desktop's language set in the
// environment, then says what is not as it should be.
std::string language_problems(const LanguageCase& c) {
    testing::set_locale_environment(c.environment);
    follow_desktop_language();

    std::string problems;
    const auto expect = [&problems](const std::string& what, const std::string& seen, const std::string& wanted) {
        if (seen != wanted) problems += what + ": \"" + seen + "\" instead of \"" + wanted + "\"\n";
    };
    expect("LC_MESSAGES", current(LC_MESSAGES), c.messages);
    expect("LC_CTYPE", current(LC_CTYPE), c.ctype);
    expect("the character type's codeset", nl_langinfo(CODESET), "UTF-8");
    expect("strerror(ENOENT)", std::strerror(ENOENT), c.no_such_file);
    expect("os_error_text(ENOENT)", os_error_text(ENOENT), kEnglishNoSuchFile);

    // Numbers, as printf-style formatting and atof-like parsing (the
    // interface toolkit's fields) and the spot files see them.
    expect("LC_NUMERIC", current(LC_NUMERIC), "C");
    expect("the decimal point", std::localeconv()->decimal_point, ".");
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.2f", 12.5);
    expect("%.2f of 12.5", printed, "12.50");
    char* end = nullptr;
    const char* typed = "12.75";
    if (std::strtod(typed, &end) != 12.75 || *end != '\0') problems += "strtod does not read \"12.75\" whole\n";
    if (std::atof("0.25") != 0.25) problems += "atof does not read \"0.25\"\n";
    float scanned = 0;
    if (std::sscanf("0.5", "%f", &scanned) != 1 || scanned != 0.5f) problems += "sscanf does not read \"0.5\"\n";
    problems += spot_round_trip_problems();

    // Once per process: later calls take nothing, whatever the environment
    // says by then (they may come while other threads run).
    const std::string messages = current(LC_MESSAGES), ctype = current(LC_CTYPE);
    ::setenv("LC_ALL", messages == "C" ? "fr_FR.UTF-8" : "C", 1);
    follow_desktop_language();
    expect("LC_MESSAGES after a second call", current(LC_MESSAGES), messages);
    expect("LC_CTYPE after a second call", current(LC_CTYPE), ctype);
    return problems;
}

// The native dialogs speak the desktop's language; the program's numbers
// and its own texts stay as they are whatever the desktop's locale. The
// locale is taken once per process: each desktop runs in a fresh one.
TEST(DesktopLanguage, DialogsTakeTheDesktopsLanguageButNumbersAndOurTextsStayAsTheyAre) {
    ASSERT_TRUE(testing::french_locale_installed()) << testing::kNoFrenchLocale;
    const LanguageCase cases[] = {
        {{.lang = "fr_FR.UTF-8"}, "fr_FR.UTF-8", "fr_FR.UTF-8", kFrenchNoSuchFile},
        {{.lc_all = "fr_FR.UTF-8"}, "fr_FR.UTF-8", "fr_FR.UTF-8", kFrenchNoSuchFile},
        // A desktop that asks for French numbers does not get them.
        {{.lang = "fr_FR.UTF-8", .lc_numeric = "fr_FR.UTF-8"}, "fr_FR.UTF-8", "fr_FR.UTF-8", kFrenchNoSuchFile},
        {{.lc_messages = "fr_FR.UTF-8"}, "fr_FR.UTF-8", "C.UTF-8", kFrenchNoSuchFile},
        {{}, "C", "C.UTF-8", kEnglishNoSuchFile},
        {{.lang = "C.UTF-8"}, "C.UTF-8", "C.UTF-8", kEnglishNoSuchFile},
        // Not installed: English messages, and a character type that holds
        // the program's texts all the same.
        {{.lang = "xx_XX.UTF-8"}, "C", "C.UTF-8", kEnglishNoSuchFile},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(describe(c.environment));
        EXPECT_EXIT(
            {
                const std::string problems = language_problems(c);
                std::fputs(problems.empty() ? "the desktop's language is followed as it should be\n"
                                            : problems.c_str(),
                           stderr);
                std::exit(problems.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "the desktop's language is followed as it should be");
    }
}

}  // namespace
}  // namespace kestavo
