#include "app/builtin_scenarios.h"

namespace kestavo {

std::span<const BuiltinScenario> builtin_scenarios() { return {}; }

}  // namespace kestavo
