// The CUPS side of printing: finding and checking the queue with lpstat,
// submitting with lp, each with a fixed argument list and a deadline; and
// PDF files put in place whole.
#include "dos/printer_spooler.hpp"

#include "dos/dos_settings.hpp"

#include "dos/replace_file.hpp"
#include "dos/spawn_command.hpp"
#include "host/fd_io.hpp"
#include "host/unique_fd.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace dos {

struct PrinterJob {
    host::UniqueFd spool; // a queue's job: its bytes so far
    // A PDF file's job: its new contents, beside it until the job is
    // submitted.
    FileReplacement file;
    std::uint64_t size = 0;
    PrinterTarget target;
    std::string lp; // lp, when the job goes to a queue
    int fd() const { return target.pdf_path.empty() ? spool.fd : file.fd.fd; }
};

namespace {
// Asking the spooler about its queue, all questions together.
constexpr int query_budget_ms = 4500;
// Handing a job over: a spooler that takes nothing in this time is stuck;
// a large job is given time to travel on top.
constexpr int submit_base_ms = 5000;
constexpr std::uint64_t submit_bytes_per_ms = 4096;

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

// Hands bytes_fd to lp for the job's queue.
bool submit_to_queue(PrinterJob* job, int bytes_fd, std::uint64_t size, PrinterProblem* problem) {
    if (::lseek(bytes_fd, 0, SEEK_SET) != 0)
        return failed_write(problem);
    std::vector<std::string> argv = {"lp", "-s"};
    if (!job->target.queue.empty())
        argv.insert(argv.end(), {"-d", job->target.queue});
    if (job->target.pdf) {
        // The PDF's pages are the printer's pages: never scaled to fit.
        argv.insert(argv.end(), {"-o", "print-scaling=none"});
    } else {
        argv.insert(argv.end(), {"-o", "raw"});
    }
    int timeout = submit_base_ms + static_cast<int>(size / submit_bytes_per_ms);
    // lp's own output goes nowhere; its error output says why it refused.
    host::UniqueFd nowhere{::open("/dev/null", O_WRONLY | O_CLOEXEC)};
    CommandResult r = run_command(job->lp, argv, bytes_fd, timeout, nowhere.fd);
    if (r.timed_out) {
        problem->failure = PrinterFailure::no_answer;
        return false;
    }
    if (r.exit_status != 0 && job->target.pdf &&
        r.output.find("Unsupported document-format") != std::string::npos) {
        problem->failure = PrinterFailure::no_pdf;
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

} // namespace

PrinterTarget printer_device_target(int lpt) {
    const DosSettings& settings = dos_settings();
    PrinterTarget target;
    target.queue = settings.lpt_queues[lpt >= 1 && lpt <= 3 ? lpt - 1 : 0];
    if (target.queue.empty())
        target.queue = settings.default_queue;
    target.pdf = settings.lpt_pdf;
    return target;
}

PrinterJobHandle printer_job_open(const PrinterTarget& target, PrinterProblem* problem) {
    *problem = PrinterProblem{};
    PrinterJobHandle job(new PrinterJob);
    job->target = target;
    if (!target.pdf_path.empty()) {
        job->target.pdf = true;
        // Written beside the file from the start: a folder that cannot take
        // it says so now, not after a whole run.
        if (job->file.begin(target.pdf_path) != 0) {
            failed_write(problem);
            return {};
        }
        return job;
    }
    job->lp = find_program("lp");
    if (job->lp.empty()) {
        problem->failure = PrinterFailure::no_spooler;
        return {};
    }
    if (!check_queue(&job->target.queue, problem))
        return {};
    job->spool.reset(open_spool_file());
    if (job->spool.fd < 0) {
        failed_write(problem);
        return {};
    }
    return job;
}

int printer_job_write(PrinterJob* job, const char* data, std::size_t size,
                      PrinterProblem* problem) {
    if (!job)
        return -1;
    if (host::write_all(job->fd(), data, size) != 0) {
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
        done = job->file.commit() == 0 || failed_write(problem);
    else
        done = submit_to_queue(job, job->spool.fd, job->size, problem);
    return done ? 0 : -1;
}

void printer_job_discard(PrinterJob* job) {
    delete job; // a PDF file's new contents go with it
}

bool printer_job_to_spooler(const PrinterJob* job) {
    return job && job->target.pdf_path.empty();
}

bool printer_job_pdf(const PrinterJob* job) {
    return job && job->target.pdf;
}

} // namespace dos
