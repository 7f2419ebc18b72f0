// DOS file access: DOS names resolved onto the Linux file system, text and
// raw modes, and the device names (printer, NUL).
//
// Names: "\" separates directories, a leading drive letter and colon is
// dropped, and a component that does not exist as written is matched
// case-insensitively in its directory. A new file takes the name as spelt.
//
// Text mode: reading drops the CR of CR LF and ends at the first Ctrl-Z;
// writing turns LF into CR LF. Raw mode passes bytes as they are.
#pragma once

#include "dos/printer_spooler.hpp"
#include "host/reset_on_move.hpp"
#include "host/unique_fd.hpp"

#include <cstddef>
#include <span>
#include <string>

namespace dos {

// create_new makes a file that does not exist yet, never through an
// existing name or a link in its place.
enum class OpenMode { read, write, append, create_new };
enum class Translation { text, raw };

struct DosFile final {
    DosFile() = default;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    // The members move themselves and leave the other closed.
    DosFile(DosFile&& other) noexcept = default;
    // Drops what this one held the way the destructor does.
    DosFile& operator=(DosFile&& other) noexcept;
    // Closes a file; a printer job that was never closed is thrown away,
    // never printed (a fatal error, the way out of the program).
    ~DosFile();

    bool is_open() const { return kind != Kind::closed; }

    // Next byte, or -1 at the end of data (end of file or, in text mode,
    // Ctrl-Z) and on errors.
    int get() {
        if (pos < fill)
            return take_buffered();
        return refill_and_get();
    }
    // The bytes buffered from the read position on, as they are in the file
    // (CR LF stays two bytes), refilled first when none are left; the read
    // position moves past them. Empty at the end of data; in text mode a
    // block ends before a Ctrl-Z, which ends the data. For a fast pass over
    // a whole file.
    std::span<const unsigned char> read_block();
    // Raw offset of the next byte get() would consume.
    long tell() const;
    // Moves to a raw offset (reading files only); 0, or -1 on failure. Inside
    // the bytes already buffered this costs no reading.
    int seek(long offset);
    // Moves the read position back to just after the last LF that lies
    // before offset (at offset - 1 or earlier), or to 0 when none does, and
    // returns that offset; -1 when the file cannot be read. Reading files
    // only. Stepping back line by line reads the file about once per half a
    // buffer.
    long line_start_before(long offset);
    bool at_end() const { return ended; }
    // True when reading stopped on an error rather than at the end.
    bool read_error() const { return read_failed; }
    // The file's length in bytes, -1 when it has none (devices).
    long long size() const;

    // 0, or -1 on a failed or short write (problem says why).
    int write(const char* data, std::size_t size);
    int put(char c) { return write(&c, 1); }
    int puts(const char* text);
    // True once a write has failed; later writes are refused.
    bool failed() const { return write_failed; }
    // Writing: hands what is buffered to the system (the file, or the
    // printer job's spool); -1 when that write fails.
    int flush() { return flush_writes(); }

    // Closes and, for the printer, hands the job over. 0 on success, -1 when
    // the data could not be written or the job was refused (problem says
    // why). A queue's job that was not taken stays open: close() offers it
    // again, discard() gives it up; a PDF file that could not be put in
    // place is given up (the older file stays).
    int close();
    // Closes without printing: a printer job is thrown away.
    void discard();
    // A printer job for a queue (not a PDF file).
    bool to_spooler() const { return kind == Kind::printer && printer_job_to_spooler(job.get()); }
    // A printer job whose bytes are a PDF document: the caller typesets its
    // text and writes the PDF (in raw mode), and line-printer codes mean
    // nothing there.
    bool wants_pdf() const { return kind == Kind::printer && printer_job_pdf(job.get()); }
    // A printer job (a queue's, or a PDF file's).
    bool is_printer() const { return kind == Kind::printer; }
    // Why the last open, write or close failed.
    const PrinterProblem& problem() const { return last_problem; }

  private:
    friend DosFile dos_open(const char*, OpenMode, Translation);
    friend DosFile dos_open_printer(const char*);
    friend bool dos_names_open_file(const char* name, const DosFile& file);

    // A new printer job for the target.
    static DosFile open_job(const PrinterTarget& target, Translation translation);

    enum class Kind { closed, file, null_device, printer };
    host::ResetOnMove<Kind, Kind::closed> kind;
    Translation translation = Translation::raw;
    host::UniqueFd fd;
    PrinterJobHandle job;
    bool ended = false;
    bool write_failed = false;
    bool read_failed = false;
    bool reading = false;
    PrinterProblem last_problem;
    long buffer_offset = 0; // raw file offset of buffer[0]
    host::ResetOnMove<std::size_t> pos;
    host::ResetOnMove<std::size_t> fill;
    // Reading in text mode: buffer[0, no_ctrl_z_before) was searched and
    // holds no Ctrl-Z, so that handing out blocks record by record looks at
    // each byte once.
    host::ResetOnMove<std::size_t> no_ctrl_z_before;
    unsigned char buffer[65536] = {};

    int take_buffered();
    int refill_and_get();
    // Reads the next buffer's worth from the descriptor; false at the end.
    bool refill();
    // Drops what is buffered and reads on from a raw offset; fill_at also
    // fills the buffer from there.
    int jump_to(long offset);
    int fill_at(long offset);
    bool buffered(long offset) const;
    int flush_writes();
};

// Opens a DOS name. Writing creates or truncates; append creates or adds at
// the end. The result is not open when the file or device cannot be had.
DosFile dos_open(const char* dos_name, OpenMode mode, Translation translation);

// Opens a print destination for writing as text: a printer device, a file
// whose name ends in ".pdf" (a job that wants a PDF document, put in the
// file's place when it is closed), or any other file. problem says why it
// is not open.
DosFile dos_open_printer(const char* dos_name);

// True when the name is a device (LPT1-3, PRN, NUL, with an optional colon).
bool dos_is_device(const char* dos_name);
// True when a file answers to the name, in any spelling.
bool dos_exists(const char* dos_name);
// Deletes the file the name resolves to; 0 or -1.
int dos_remove(const char* dos_name);
// The Linux path a DOS name stands for: an existing entry in any spelling,
// otherwise the name as spelt (drive dropped, backslashes as slashes).
std::string dos_resolve(const char* dos_name);

// Writes a whole file beside its final name under a temporary name created
// exclusively, then renames it over the old one, so that a crash or a full
// disk never leaves a damaged file. Returns 0 on success, -1 with errno
// and report (when given) saying why on failure (the old file is then
// untouched). A name that leads to no regular file is refused.
struct ReplaceReport;
int dos_replace_file(const char* dos_name, const std::string& contents,
                     ReplaceReport* report = nullptr);

} // namespace dos
