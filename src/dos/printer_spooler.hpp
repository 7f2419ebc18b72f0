// Printing through the system's print spooler (CUPS), and into PDF files.
// A job's bytes are collected in an unnamed temporary file and handed over
// only when the job is submitted: raw to a queue ("lp -o raw"), or as a PDF
// document that the program typeset. A PDF file's job is written into a new
// file beside it that takes its name when the job is submitted. A job that
// is not submitted (given up, a fatal error, a signal) is never printed,
// and leaves an older file of the PDF's name as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace dos {

struct PrinterJob;

enum class PrinterFailure {
    none,
    no_spooler,       // lp is not installed
    unreachable,      // no print spooler answers
    no_answer,        // a spooler took the connection but never answered
    no_default_queue, // no queue named, and no default queue set
    no_such_queue,    // the named queue does not exist
    queue_stopped,    // the queue exists but is stopped
    not_accepting,    // the queue exists but refuses new jobs
    refused,          // the spooler did not take the job
    no_pdf,           // the queue takes no PDF documents
    write_failed,     // bytes could not be written; error says why
};

struct PrinterProblem {
    PrinterFailure failure = PrinterFailure::none;
    int error = 0;     // errno, for write_failed
    std::string queue; // the queue it concerns, when there is one
};

// Where a job goes.
struct PrinterTarget {
    std::string queue;    // empty: the spooler's default queue
    std::string pdf_path; // not empty: the job is this PDF file
    bool pdf = false;     // the job's bytes are a PDF document (always for a PDF file)
};

// The target of the printer device LPT1 (which PRN is), LPT2 or LPT3: the
// device's queue, else the default queue of the settings, else the
// spooler's; PDF documents when the settings say so.
PrinterTarget printer_device_target(int lpt);

// Frees a job without printing it.
void printer_job_discard(PrinterJob* job);
struct PrinterJobDiscard {
    void operator()(PrinterJob* job) const { printer_job_discard(job); }
};
// A job that is thrown away, never printed, unless it was handed over.
using PrinterJobHandle = std::unique_ptr<PrinterJob, PrinterJobDiscard>;

// A new job, checked against the spooler (or, for a PDF file, its folder)
// so that the caller can say why before printing; empty with problem set
// when it cannot be printed. A spooler that does not answer is given up within
// five seconds.
PrinterJobHandle printer_job_open(const PrinterTarget& target, PrinterProblem* problem);
int printer_job_write(PrinterJob* job, const char* data, std::size_t size, PrinterProblem* problem);
// Hands the job over: 0, after which the job has nothing more to do; -1
// with problem set, the job kept so that it can be submitted again or
// discarded.
int printer_job_submit(PrinterJob* job, PrinterProblem* problem);
// True when the job goes to a queue (not into a PDF file).
bool printer_job_to_spooler(const PrinterJob* job);
// True when the job's bytes are a PDF document.
bool printer_job_pdf(const PrinterJob* job);

} // namespace dos
