#include "core/channel.h"

#include <exception>

namespace kestavo {

std::string describe_current_exception() {
    try {
        throw;
    } catch (const Fault& f) {
        return f.message;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "exception inconnue";
    }
}

}  // namespace kestavo
