// The CUPS side of printing: finding and checking the queue with lpstat,
// typesetting with cupsfilter, submitting with lp, each with a fixed
// argument list and a deadline.
#include "dos/printer_spooler.hpp"

#include "dos/dos_settings.hpp"

#include "dos/replace_file.hpp"
#include "dos/spawn_command.hpp"
#include "host/fd_io.hpp"
#include "host/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace dos {

struct PrinterJob {
    host::UniqueFd fd; // the job's bytes so far
    std::uint64_t size = 0;
    PrinterTarget target;
    std::string lp;         // lp, when the job goes to a queue
    std::string cupsfilter; // cupsfilter, when it is typeset
};

namespace {
// Asking the spooler about its queue, all questions together.
constexpr int query_budget_ms = 4500;
// Handing a job over: a spooler that takes nothing in this time is stuck;
// a large job is given time to travel on top.
constexpr int submit_base_ms = 5000;
constexpr std::uint64_t submit_bytes_per_ms = 4096;
// Typesetting is local work that grows with the job.
constexpr int typeset_base_ms = 60000;
constexpr std::uint64_t typeset_bytes_per_ms = 512;

// Notes a write that failed for errno's reason; false, to return.
bool failed_write(PrinterProblem* problem) {
    problem->failure = PrinterFailure::write_failed;
    problem->error = errno;
    return false;
}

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

// An unnamed file: in the temporary folder, else in /tmp.
int open_spool_file() {
    const std::string& dir = dos_settings().temp_folder;
    int fd = dir.empty() ? -1 : open_spool_file_in(dir.c_str());
    return fd >= 0 ? fd : open_spool_file_in("/tmp");
}

// A queue name as CUPS allows it. Names come from the environment and go
// into other programs' argument lists: one that could pass for an option
// ("-h host") is never used.
bool sound_queue_name(const std::string& name) {
    if (name.empty() || name.size() > 127 || name[0] == '-')
        return false;
    for (unsigned char c : name)
        if (c <= ' ' || c >= 0x7F || c == '/' || c == '\\' || c == '#' || c == '\'' || c == '"')
            return false;
    return true;
}

std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

struct Deadline {
    std::chrono::steady_clock::time_point at;
    explicit Deadline(int ms)
        : at(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
    int left_ms() const {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        at - std::chrono::steady_clock::now())
                        .count();
        return left > 0 ? static_cast<int>(left) : 0;
    }
};

// One question to lpstat; false with problem set when there is no answer.
bool ask_lpstat(const std::string& lpstat, const std::vector<std::string>& argv,
                const Deadline& deadline, CommandResult* reply, PrinterProblem* problem) {
    int left = deadline.left_ms();
    *reply = left > 0 ? run_command(lpstat, argv, -1, left) : CommandResult{};
    if (reply->timed_out || left == 0) {
        problem->failure = PrinterFailure::no_answer;
        return false;
    }
    if (!reply->started) {
        problem->failure = PrinterFailure::no_spooler;
        return false;
    }
    return true;
}

// The queue the job will print on, checked: it exists, runs and takes jobs.
bool check_queue(std::string* queue, PrinterProblem* problem) {
    std::string lpstat = find_program("lpstat");
    if (lpstat.empty())
        return true; // lp alone will tell at submission
    Deadline deadline(query_budget_ms);
    CommandResult r;
    if (!ask_lpstat(lpstat, {"lpstat", "-r", "-d"}, deadline, &r, problem))
        return false;
    if (r.output.find("scheduler is running") == std::string::npos) {
        problem->failure = PrinterFailure::unreachable;
        return false;
    }
    if (queue->empty()) {
        const std::string marker = "system default destination: ";
        std::string::size_type at = r.output.find(marker);
        if (at == std::string::npos) {
            problem->failure = PrinterFailure::no_default_queue;
            return false;
        }
        std::string::size_type start = at + marker.size();
        std::string::size_type end = r.output.find_first_of("\r\n/", start);
        *queue = r.output.substr(start, end == std::string::npos ? end : end - start);
    }
    problem->queue = *queue;
    if (!sound_queue_name(*queue)) {
        problem->failure = PrinterFailure::no_such_queue;
        return false;
    }
    if (!ask_lpstat(lpstat, {"lpstat", "-p", *queue, "-a", *queue}, deadline, &r, problem))
        return false;
    if (r.exit_status != 0 || r.output.find(*queue + " accepting") == std::string::npos) {
        problem->failure =
            r.exit_status != 0 || r.output.find(*queue + " not accepting") == std::string::npos
                ? PrinterFailure::no_such_queue
                : PrinterFailure::not_accepting;
        return false;
    }
    if (r.output.find("printer " + *queue + " disabled") != std::string::npos) {
        problem->failure = PrinterFailure::queue_stopped;
        return false;
    }
    return true;
}

// True when cupsfilter can turn plain text into PDF here.
bool text_filter_ready(const std::string& cupsfilter) {
    CommandResult r = run_command(
        cupsfilter,
        {"cupsfilter", "--list-filters", "-i", "text/plain", "-m", "application/pdf", "/dev/null"},
        -1, query_budget_ms);
    return r.exit_status == 0 && r.output.find("texttopdf") != std::string::npos;
}

// Typesets the job's text into out_fd: no page margins, the layout settings'
// characters and lines per inch, long lines cut rather than wrapped so that
// every line keeps its place.
bool typeset(PrinterJob* job, int out_fd, PrinterProblem* problem) {
    if (::lseek(job->fd.fd, 0, SEEK_SET) != 0)
        return failed_write(problem);
    std::vector<std::string> argv = {"cupsfilter",
                                     "-i",
                                     "text/plain",
                                     "-m",
                                     "application/pdf",
                                     "-o",
                                     "cpi=" + number_text(printer_cpi()),
                                     "-o",
                                     "lpi=" + number_text(printer_lpi()),
                                     "-o",
                                     "page-left=0",
                                     "-o",
                                     "page-right=0",
                                     "-o",
                                     "page-top=0",
                                     "-o",
                                     "page-bottom=0",
                                     "-o",
                                     "wrap=false"};
    int timeout = typeset_base_ms + static_cast<int>(job->size / typeset_bytes_per_ms);
    CommandResult r = run_command(job->cupsfilter, argv, job->fd.fd, timeout, out_fd);
    if (r.exit_status != 0) {
        problem->failure = PrinterFailure::text_filter_failed;
        return false;
    }
    return true;
}

// Hands bytes_fd to lp for the job's queue.
bool submit_to_queue(PrinterJob* job, int bytes_fd, std::uint64_t size, PrinterProblem* problem) {
    if (::lseek(bytes_fd, 0, SEEK_SET) != 0)
        return failed_write(problem);
    std::vector<std::string> argv = {"lp", "-s"};
    if (!job->target.queue.empty())
        argv.insert(argv.end(), {"-d", job->target.queue});
    if (job->target.text_filter) {
        // The PDF's pages are the printer's pages: never scaled to fit.
        argv.insert(argv.end(), {"-o", "print-scaling=none"});
    } else {
        argv.insert(argv.end(), {"-o", "raw"});
    }
    int timeout = submit_base_ms + static_cast<int>(size / submit_bytes_per_ms);
    CommandResult r = run_command(job->lp, argv, bytes_fd, timeout);
    if (r.timed_out) {
        problem->failure = PrinterFailure::no_answer;
        return false;
    }
    if (r.exit_status != 0) {
        // lp tells no more than that: the spooler's state says why, when
        // it changed since the job was opened.
        std::string queue = job->target.queue;
        if (check_queue(&queue, problem))
            problem->failure = PrinterFailure::refused;
        return false;
    }
    return true;
}

// Typesets into a new file that replaces the PDF only when it is whole.
bool typeset_into_file(PrinterJob* job, PrinterProblem* problem) {
    FileReplacement out;
    if (out.begin(job->target.pdf_path) != 0)
        return failed_write(problem);
    if (!typeset(job, out.fd.fd, problem))
        return false;
    if (out.commit() != 0)
        return failed_write(problem);
    return true;
}

bool typeset_to_queue(PrinterJob* job, PrinterProblem* problem) {
    host::UniqueFd pdf{open_spool_file()};
    if (pdf.fd < 0)
        return failed_write(problem);
    if (!typeset(job, pdf.fd, problem))
        return false;
    struct stat st;
    std::uint64_t size = ::fstat(pdf.fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return submit_to_queue(job, pdf.fd, size, problem);
}

} // namespace

PrinterTarget printer_device_target(int lpt) {
    const DosSettings& settings = dos_settings();
    PrinterTarget target;
    target.queue = settings.lpt_queues[lpt >= 1 && lpt <= 3 ? lpt - 1 : 0];
    if (target.queue.empty())
        target.queue = settings.default_queue;
    target.text_filter = settings.lpt_typeset;
    return target;
}

double printer_cpi() {
    return dos_settings().cpi;
}

double printer_lpi() {
    return dos_settings().lpi;
}

PrinterJobHandle printer_job_open(const PrinterTarget& target, PrinterProblem* problem) {
    *problem = PrinterProblem{};
    PrinterTarget checked = target;
    bool to_queue = target.pdf_path.empty();
    if (!to_queue)
        checked.text_filter = true;
    std::string lp, cupsfilter;
    if (to_queue) {
        lp = find_program("lp");
        if (lp.empty()) {
            problem->failure = PrinterFailure::no_spooler;
            return {};
        }
        if (!check_queue(&checked.queue, problem))
            return {};
    }
    if (!to_queue) {
        // The folder must take the file, or a whole run would be lost at
        // its end.
        FileReplacement probe;
        if (probe.begin(target.pdf_path) != 0) {
            failed_write(problem);
            return {};
        }
    }
    if (checked.text_filter) {
        cupsfilter = find_system_program("cupsfilter");
        if (cupsfilter.empty() || !text_filter_ready(cupsfilter)) {
            problem->failure = PrinterFailure::no_text_filter;
            return {};
        }
    }
    int fd = open_spool_file();
    if (fd < 0) {
        failed_write(problem);
        return {};
    }
    PrinterJobHandle job(new PrinterJob);
    job->fd.reset(fd);
    job->target = checked;
    job->lp = lp;
    job->cupsfilter = cupsfilter;
    return job;
}

int printer_job_write(PrinterJob* job, const char* data, std::size_t size,
                      PrinterProblem* problem) {
    if (!job)
        return -1;
    if (host::write_all(job->fd.fd, data, size) != 0) {
        failed_write(problem);
        return -1;
    }
    job->size += size;
    return 0;
}

int printer_job_submit(PrinterJob* job, PrinterProblem* problem) {
    *problem = PrinterProblem{};
    if (!job)
        return -1;
    problem->queue = job->target.queue;
    bool done;
    if (job->size == 0)
        done = true; // nothing to print: no empty job, no empty PDF file
    else if (!job->target.pdf_path.empty())
        done = typeset_into_file(job, problem);
    else if (job->target.text_filter)
        done = typeset_to_queue(job, problem);
    else
        done = submit_to_queue(job, job->fd.fd, job->size, problem);
    return done ? 0 : -1;
}

void printer_job_discard(PrinterJob* job) {
    delete job;
}

bool printer_job_to_spooler(const PrinterJob* job) {
    return job && job->target.pdf_path.empty();
}

bool printer_job_typeset(const PrinterJob* job) {
    return job && job->target.text_filter;
}

} // namespace dos
