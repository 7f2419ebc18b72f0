// norvdial: dials telephone numbers through a Hayes-compatible modem.
#include "dialer/dialer.hpp"

int main(int argc, char** argv) {
    return dialer::program_entry(argc, argv);
}
