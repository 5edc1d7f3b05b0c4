#include "ui/desktop_language.h"

#include <clocale>
#include <cstring>
#include <mutex>

#include <langinfo.h>

namespace kestavo {

namespace {

bool character_type_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

void follow_desktop_language() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A locale that is not installed leaves the category as it was
        // ("C"): GTK then speaks English.
        std::setlocale(LC_MESSAGES, "");
        if (std::setlocale(LC_CTYPE, "") == nullptr || !character_type_is_utf8()) {
            std::setlocale(LC_CTYPE, "C.UTF-8");
        }
    });
}

}  // namespace kestavo
