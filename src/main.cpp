#include <cstdio>

#include "core/fault.h"

int main() {
    kestavo::install_fault_hook(kestavo::stderr_fault_hook);
    std::fputs("Kestavo : la fenêtre n'est pas encore disponible dans cette version.\n", stderr);
    return 1;
}
