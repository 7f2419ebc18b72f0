// Open DOS files and devices: buffered reading and writing with the text
// and raw translations.
#include "dos/dos_file.hpp"

#include "dos/printer_spooler.hpp"
#include "host/fd_io.hpp"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace dos {

namespace {
constexpr unsigned char ctrl_z = 0x1A;

// The device's name without a drive or a trailing colon.
std::string device_name(const char* dos_name) {
    std::string name = dos_name;
    if (name.size() >= 2 && name[1] == ':')
        name.erase(0, 2);
    if (!name.empty() && name.back() == ':')
        name.pop_back();
    return name;
}

bool is_printer(const char* dos_name) {
    return ::strcasecmp(device_name(dos_name).c_str(), "NUL") != 0;
}

// LPT1 (and PRN, which is LPT1), LPT2 or LPT3.
int printer_number(const char* dos_name) {
    std::string name = device_name(dos_name);
    return name.size() == 4 && (name[3] == '2' || name[3] == '3') ? name[3] - '0' : 1;
}

bool ends_in_pdf(const char* dos_name) {
    std::size_t n = std::strlen(dos_name);
    return n > 4 && ::strcasecmp(dos_name + n - 4, ".pdf") == 0;
}

} // namespace

DosFile DosFile::open_job(const PrinterTarget& target, Translation translation) {
    DosFile file;
    // A PDF is bytes as they are.
    file.translation = target.pdf || !target.pdf_path.empty() ? Translation::raw : translation;
    file.job = printer_job_open(target, &file.last_problem);
    if (file.job)
        file.kind = Kind::printer;
    return file;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
    if (this != &other) {
        std::destroy_at(this); // what this one held goes as the destructor takes it
        std::construct_at(this, std::move(other));
    }
    return *this;
}

DosFile::~DosFile() {
    discard();
}

bool DosFile::refill() {
    buffer_offset += static_cast<long>(fill);
    pos = 0;
    fill = 0;
    no_ctrl_z_before = 0;
    ssize_t n;
    do {
        n = ::read(fd.fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        read_failed = n < 0;
        return false;
    }
    fill = static_cast<std::size_t>(n);
    return true;
}

int DosFile::take_buffered() {
    unsigned char c = buffer[pos++];
    if (translation == Translation::raw)
        return c;
    if (c == ctrl_z) {
        --pos; // the end stays where it is
        ended = true;
        fill = pos;
        return -1;
    }
    if (c != '\r')
        return c;
    // A CR counts only when no LF follows it.
    if (pos == fill && !refill())
        return '\r';
    if (buffer[pos] == '\n') {
        ++pos;
        return '\n';
    }
    return '\r';
}

int DosFile::refill_and_get() {
    if (kind != Kind::file || ended || fd.fd < 0)
        return -1;
    if (!refill()) {
        ended = true;
        return -1;
    }
    return take_buffered();
}

std::span<const unsigned char> DosFile::read_block() {
    if (pos == fill) {
        if (kind != Kind::file || ended || fd.fd < 0)
            return {};
        if (!refill()) {
            ended = true;
            return {};
        }
    }
    std::size_t start = pos;
    std::size_t end = fill;
    std::size_t from = start > no_ctrl_z_before ? start : std::size_t{no_ctrl_z_before};
    if (translation == Translation::text && from < end) {
        const void* z = std::memchr(buffer + from, ctrl_z, end - from);
        if (z) {
            end = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - buffer);
            ended = true;
            fill = end;
        }
        no_ctrl_z_before = end;
    }
    pos = end;
    return {buffer + start, end - start};
}

long DosFile::tell() const {
    return buffer_offset + static_cast<long>(pos);
}

bool DosFile::buffered(long offset) const {
    return offset >= buffer_offset && offset < buffer_offset + static_cast<long>(fill);
}

long long DosFile::size() const {
    struct stat st;
    if (kind != Kind::file || ::fstat(fd.fd, &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

int DosFile::seek(long offset) {
    if (kind != Kind::file || !reading || offset < 0)
        return -1;
    // Inside what is buffered only the index moves; the end of data, if it
    // was reached, stays reached, since the bytes buffered lie before it.
    if (buffered(offset) || (fill > 0 && offset == buffer_offset + static_cast<long>(fill))) {
        pos = static_cast<std::size_t>(offset - buffer_offset);
        return 0;
    }
    return jump_to(offset);
}

int DosFile::jump_to(long offset) {
    if (::lseek(fd.fd, offset, SEEK_SET) < 0)
        return -1;
    buffer_offset = offset;
    pos = 0;
    fill = 0;
    no_ctrl_z_before = 0;
    ended = false;
    read_failed = false;
    return 0;
}

int DosFile::fill_at(long offset) {
    return jump_to(offset) == 0 && refill() ? 0 : -1;
}

long DosFile::line_start_before(long offset) {
    if (kind != Kind::file || !reading)
        return -1;
    // How far behind the byte in hand the buffer starts when the scan
    // leaves what is buffered: half a buffer, so that stepping back record
    // by record costs one read per half a buffer and the bytes just after
    // the line start stay buffered.
    constexpr long back_window = static_cast<long>(sizeof buffer / 2);
    // Bytes as they are: a CR LF pair ends in the same LF either way.
    for (long at = offset - 1; at >= 0;) {
        if (!buffered(at)) {
            long low = at - back_window + 1;
            if (low < 0)
                low = 0;
            if (fill_at(low) != 0)
                return -1;
            long last = buffer_offset + static_cast<long>(fill) - 1;
            if (last < at)
                at = last; // the file is shorter now than when it was counted
        }
        const unsigned char* first = buffer;
        std::size_t length = static_cast<std::size_t>(at - buffer_offset) + 1;
        if (const void* lf = ::memrchr(first, '\n', length)) {
            long found = buffer_offset + (static_cast<const unsigned char*>(lf) - buffer);
            seek(found + 1);
            return found + 1;
        }
        at = buffer_offset - 1;
    }
    seek(0);
    return 0;
}

int DosFile::flush_writes() {
    if (fill == 0)
        return write_failed ? -1 : 0;
    bool ok = true;
    if (kind == Kind::file) {
        ok = host::write_all(fd.fd, buffer, fill) == 0;
        if (!ok) {
            last_problem.failure = PrinterFailure::write_failed;
            last_problem.error = errno;
        }
    } else if (kind == Kind::printer) {
        ok = printer_job_write(job.get(), reinterpret_cast<const char*>(buffer), fill,
                               &last_problem) == 0;
    }
    fill = 0;
    if (!ok)
        write_failed = true;
    return ok ? 0 : -1;
}

int DosFile::write(const char* data, std::size_t size) {
    if (kind == Kind::closed || write_failed)
        return -1;
    if (kind == Kind::null_device)
        return 0;
    const bool text = translation == Translation::text;
    while (size > 0) {
        if (sizeof buffer - fill < 2 && flush_writes() != 0)
            return -1;
        unsigned char* out = buffer + fill;
        unsigned char* const end = buffer + sizeof buffer;
        if (!text) {
            std::size_t run = std::min(size, static_cast<std::size_t>(end - out));
            std::memcpy(out, data, run);
            out += run;
            data += run;
            size -= run;
        } else {
            // Each LF becomes CR LF. Sixteen bytes are copied at a time up
            // to the first LF among them.
#if defined(__x86_64__)
            const __m128i lf = _mm_set1_epi8('\n');
            while (size >= 16 && end - out >= 17) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
                int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, lf));
                std::size_t run = mask ? static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) : 16;
                out += run;
                data += run;
                size -= run;
                if (mask) {
                    *out++ = '\r';
                    *out++ = '\n';
                    ++data;
                    --size;
                }
            }
#endif
            for (; size > 0 && end - out >= 2; --size) {
                char c = *data++;
                if (c == '\n')
                    *out++ = '\r';
                *out++ = static_cast<unsigned char>(c);
            }
        }
        fill = static_cast<std::size_t>(out - buffer);
    }
    return 0;
}

int DosFile::puts(const char* text) {
    return write(text, std::strlen(text));
}

int DosFile::close() {
    if (kind == Kind::closed)
        return 0;
    int result = 0;
    if (kind == Kind::file) {
        if (!reading && flush_writes() != 0)
            result = -1;
        if (::close(fd.release()) != 0)
            result = -1;
    } else if (kind == Kind::printer) {
        if (flush_writes() != 0) {
            discard(); // the job lacks bytes: offering it again would not help
            return -1;
        }
        if (printer_job_submit(job.get(), &last_problem) != 0) {
            if (!printer_job_to_spooler(job.get()))
                discard(); // a PDF file is put in place once or not at all
            return -1;     // a queue's job stays, to be offered again or given up
        }
        job.reset();
    }
    kind = Kind::closed;
    pos = 0;
    fill = 0;
    return result;
}

void DosFile::discard() {
    if (kind == Kind::printer) {
        job.reset();
        kind = Kind::closed;
        pos = 0;
        fill = 0;
        return;
    }
    close();
}

DosFile dos_open_printer(const char* dos_name) {
    if (dos_name && *dos_name && !dos_is_device(dos_name) && ends_in_pdf(dos_name)) {
        PrinterTarget target;
        target.pdf_path = dos_resolve(dos_name);
        target.pdf = true;
        return DosFile::open_job(target, Translation::raw);
    }
    return dos_open(dos_name, OpenMode::write, Translation::text);
}

DosFile dos_open(const char* dos_name, OpenMode mode, Translation translation) {
    DosFile file;
    if (!dos_name || !*dos_name)
        return file;
    file.translation = translation;
    file.reading = mode == OpenMode::read;
    if (dos_is_device(dos_name)) {
        if (!is_printer(dos_name)) {
            file.kind = DosFile::Kind::null_device;
            file.ended = true;
            return file;
        }
        if (mode == OpenMode::read)
            return file;
        return DosFile::open_job(printer_device_target(printer_number(dos_name)), translation);
    }
    std::string path = dos_resolve(dos_name);
    if (path.empty())
        return file;
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::read:
        flags |= O_RDONLY;
        break;
    case OpenMode::write:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case OpenMode::append:
        flags |= O_WRONLY | O_CREAT | O_APPEND;
        break;
    case OpenMode::create_new:
        flags |= O_WRONLY | O_CREAT | O_EXCL;
        break;
    }
    // Opened without blocking, so that a FIFO in the file's place cannot
    // hang the program; only plain files are read, and a device may be
    // written to (a printer port named by its path).
    int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        file.last_problem.failure = PrinterFailure::write_failed;
        file.last_problem.error = errno;
        return file;
    }
    struct stat st;
    bool usable = ::fstat(fd, &st) == 0 &&
                  (S_ISREG(st.st_mode) || (mode != OpenMode::read && S_ISCHR(st.st_mode)));
    if (!usable || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        file.last_problem.failure = PrinterFailure::write_failed;
        file.last_problem.error = usable ? errno : ENODEV;
        ::close(fd);
        return file;
    }
    file.fd.reset(fd);
    file.kind = DosFile::Kind::file;
    return file;
}

} // namespace dos
