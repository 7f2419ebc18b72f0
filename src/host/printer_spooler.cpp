// No spooler is wired up yet: the printer cannot be opened.
#include "host/printer_spooler.hpp"

namespace host {

PrinterJob* printer_job_open() {
    return nullptr;
}
bool printer_job_write(PrinterJob*, const char*, std::size_t) {
    return false;
}
int printer_job_close(PrinterJob*) {
    return -1;
}

} // namespace host
