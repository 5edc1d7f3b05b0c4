// Runs a call that must fault and gives the fault's message ("" when it did not fault).
#pragma once

#include <string>

#include "core/fault.h"

namespace kestavo {

template <class F>
std::string fault_message(F&& f) {
    const FaultHook previous = install_fault_hook({});
    std::string message;
    try {
        f();
    } catch (const Fault& fault) {
        message = fault.message;
    }
    install_fault_hook(previous);
    return message;
}

}  // namespace kestavo
