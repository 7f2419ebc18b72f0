// The printer devices (LPT1-3, PRN): output is collected and handed to the
// system print spooler as one raw job when the device is closed.
#pragma once

#include <cstddef>

namespace host {

struct PrinterJob;

// A new job, or nullptr when no spooler can be used.
PrinterJob* printer_job_open();
bool printer_job_write(PrinterJob* job, const char* data, std::size_t size);
// Submits the job and frees it: 0 accepted, -1 refused or no spooler.
int printer_job_close(PrinterJob* job);

} // namespace host
