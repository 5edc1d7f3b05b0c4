// parse_sizings gives a non-empty list of finite positive sizes, no two within
// 1e-6, which written back and read again is the same list; or one of its
// three messages.
#include <cmath>
#include <string>

#include "app/sizing.h"
#include "check.h"
#include "core/number.h"

using namespace kestavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto got = parse_sizings(text);
    if (!got) {
        const std::string& e = got.error();
        FUZZ_CHECK(e.starts_with("Sizing invalide : '") || e.starts_with("Sizing doit être > 0 : '") ||
                       e == "Renseigne au moins un sizing (ex : 0.75 ou 0.33,0.75,1.5)",
                   "one of the three messages");
        return 0;
    }
    FUZZ_CHECK(!got->empty(), "never an empty list");
    std::string written;
    for (std::size_t i = 0; i < got->size(); ++i) {
        const float v = (*got)[i];
        FUZZ_CHECK(std::isfinite(v) && v > 0.0f, "finite and above 0");
        for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(!(std::fabs((*got)[j] - v) < 1e-6f), "no near duplicates");
        if (i > 0) written += ',';
        written += format_float(v);
    }
    const auto again = parse_sizings(written);
    FUZZ_CHECK(again && *again == *got, "written back, the same sizes");
    return 0;
}
