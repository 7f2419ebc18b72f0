// The printer devices: output is collected in an unnamed temporary file and
// handed to the CUPS spooler as one raw job ("lp -o raw") when the device is
// closed. The queue is the one lp itself picks: LPDEST, PRINTER, the user's
// default. Opening fails when lp is not installed or the queue is missing,
// stopped or not accepting jobs, so the caller can say so before printing.
#include "host/printer_spooler.hpp"
#include "host/private/fd_io.hpp"

#include "host/spawn_command.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {

struct PrinterJob {
    int fd = -1; // the job's bytes so far
    bool failed = false;
    std::string lp;
};

namespace {
constexpr int query_timeout_ms = 15000;
constexpr int submit_timeout_ms = 120000;

int open_spool_file_in(const char* dir) {
    int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    std::string name = std::string(dir) + "/lpjobXXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC); // created exclusively
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

// An unnamed file for the job: in TMPDIR, else in /tmp.
int open_spool_file() {
    const char* dir = std::getenv("TMPDIR");
    int fd = dir && *dir ? open_spool_file_in(dir) : -1;
    return fd >= 0 ? fd : open_spool_file_in("/tmp");
}

// The queue lp would print to, as lpstat reports it ("name" or
// "name/instance"); empty when there is none.
std::string default_queue(const std::string& lpstat) {
    CommandResult r = run_command(lpstat, {"lpstat", "-d"}, -1, query_timeout_ms);
    if (r.exit_status != 0)
        return "";
    const std::string marker = "system default destination: ";
    std::string::size_type at = r.output.find(marker);
    if (at == std::string::npos)
        return "";
    std::string::size_type start = at + marker.size();
    std::string::size_type end = r.output.find_first_of("\r\n/", start);
    return r.output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// True when the queue exists, is enabled and accepts jobs.
bool queue_ready() {
    std::string lpstat = find_program("lpstat");
    if (lpstat.empty())
        return true; // lp alone will tell at close
    std::string queue = default_queue(lpstat);
    if (queue.empty())
        return false;
    CommandResult r =
        run_command(lpstat, {"lpstat", "-p", queue, "-a", queue}, -1, query_timeout_ms);
    if (r.exit_status != 0)
        return false;
    return r.output.find("printer " + queue + " disabled") == std::string::npos &&
           r.output.find(queue + " not accepting") == std::string::npos &&
           r.output.find(queue + " accepting") != std::string::npos;
}

} // namespace

PrinterJob* printer_job_open() {
    std::string lp = find_program("lp");
    if (lp.empty() || !queue_ready())
        return nullptr;
    int fd = open_spool_file();
    if (fd < 0)
        return nullptr;
    PrinterJob* job = new PrinterJob;
    job->fd = fd;
    job->lp = lp;
    return job;
}

bool printer_job_write(PrinterJob* job, const char* data, std::size_t size) {
    if (!job || job->failed)
        return false;
    if (!write_all(job->fd, data, size))
        job->failed = true;
    return !job->failed;
}

int printer_job_close(PrinterJob* job) {
    if (!job)
        return -1;
    int result = -1;
    if (!job->failed && ::lseek(job->fd, 0, SEEK_SET) == 0) {
        CommandResult r = run_command(job->lp, {"lp", "-o", "raw"}, job->fd, submit_timeout_ms);
        if (r.exit_status == 0)
            result = 0;
    }
    ::close(job->fd);
    delete job;
    return result;
}

} // namespace host
