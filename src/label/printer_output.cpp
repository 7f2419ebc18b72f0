// The printer destination: opened as a text file (or a printer device) for a
// print run, framed by the mode's set-up and reset strings; or a PDF
// document, typeset here on the mode's page as the text is printed.
#include "dos/dos_identity.hpp"
#include "host/keyboard.hpp"
#include "host/terminal.hpp"
#include "label/address_block.hpp"
#include "label/main_screen.hpp"
#include "label/merge_file.hpp"
#include "label/page_settings.hpp"
#include "label/printing.hpp"
#include "label/private/merge_state.hpp"
#include "label/private/print_state.hpp"
#include "label/private/record_text.hpp"
#include "label/problem_report.hpp"
#include "screen/line_editor.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace label {

namespace {
PrintState the_state;

// A set-up or reset string, expanded like an address line; an empty one
// sends nothing. They are line-printer codes: a typeset page gets none.
void print_control_string(const char* text) {
    if (!text[0] || the_state.typesetting)
        return;
    char expanded[max_character_bytes * printer_string_capacity + 1];
    char copy[printer_string_capacity + 1];
    set_text(copy, text);
    expand_prefix(expanded, copy, printer_string_capacity);
    print_codes(expanded);
}

const char* setup_string(Mode mode) {
    return mode == Mode::label ? settings().label_preprt : settings().envelope_preprt;
}

const char* reset_string(Mode mode) {
    return mode == Mode::label ? settings().label_postprt : settings().envelope_postprt;
}

// Why the printer cannot be had, in the program's words.
std::string problem_text(const dos::PrinterProblem& p) {
    using dos::PrinterFailure;
    switch (p.failure) {
    case PrinterFailure::none:
        return "";
    case PrinterFailure::no_spooler:
        return "No Print Spooler Is Installed (CUPS)";
    case PrinterFailure::unreachable:
        return "No Print Spooler Can Be Reached";
    case PrinterFailure::no_answer:
        return "The Print Spooler Does Not Answer";
    case PrinterFailure::no_default_queue:
        return "No Printer Queue Is Named And None Is The Default";
    case PrinterFailure::no_such_queue:
        return "There Is No Printer Queue Named " + p.queue;
    case PrinterFailure::queue_stopped:
        return "The Printer Queue " + p.queue + " Is Stopped";
    case PrinterFailure::not_accepting:
        return "The Printer Queue " + p.queue + " Is Not Accepting Jobs";
    case PrinterFailure::refused:
        return "The Print Spooler Refused The Job";
    case PrinterFailure::no_pdf:
        return "The Printer Queue " + p.queue + " Does Not Take PDF";
    case PrinterFailure::write_failed:
        return file_error_text(p.error);
    }
    return "";
}

// Why a page cannot be typeset; a refused write is the destination's to
// say.
std::string problem_text(const typeset::TypesetProblem& p, const dos::DosFile& destination) {
    if (p.failure == typeset::TypesetFailure::write_failed)
        return problem_text(destination.problem());
    return typeset_problem_text(p);
}

constexpr const char* cannot_access = "Cannot Access The Printer";

void report_printer_failure(const std::string& reason) {
    report_problem(cannot_access, reason.c_str());
}

// Shows a notice on row 12 while the spooler works (or a PDF file is put in
// its place), and gives the screen back afterwards.
struct SpoolerNotice {
    host::Cell saved[screen::saved_screen_cells];
    explicit SpoolerNotice(const char* text) {
        screen::save_screen(saved);
        clear_row(12, 1, 78);
        screen::put_text(12, 2, screen::reverse_attr(), text);
        host::present_now();
    }
    ~SpoolerNotice() { screen::restore_screen(saved); }
    SpoolerNotice(const SpoolerNotice&) = delete;
    SpoolerNotice& operator=(const SpoolerNotice&) = delete;
};

constexpr const char* waiting_notice = "Waiting For The Print Spooler...";

// The page of the mode as the typesetter takes it: the options file's,
// with the pitch and line spacing the environment gave for the run; the
// layout's page length (or envelope height) ends each page.
typeset::PageFormat page_format(Mode mode) {
    const PageSettings& page =
        mode == Mode::label ? settings().label_page : settings().envelope_page;
    const PageEnvironment& run = page_environment();
    typeset::PageFormat f;
    sheet_size_points(page, &f.width_pt, &f.height_pt);
    f.cpi = run.cpi > 0 ? run.cpi : page.cpi;
    f.lpi = run.lpi > 0 ? run.lpi : page.lpi;
    int length = mode == Mode::label ? the_state.labels.page_length : the_state.envelopes.height;
    f.page_lines = length > 0 ? length : 0;
    f.font = page.font;
    f.title = mode == Mode::label ? "Labels" : "Envelopes";
    return f;
}

// The job's PDF, begun on the mode's page; 0, or 1 with the job given up
// and the reason shown.
int begin_pdf(Mode mode) {
    PrintState& p = the_state;
    dos::DosFile* destination = &p.destination;
    auto sink = [destination](const unsigned char* data, std::size_t size) {
        return destination->write(reinterpret_cast<const char*>(data), size) == 0;
    };
    typeset::TypesetProblem problem;
    if (typeset::pdf_begin(p.pdf, page_format(mode), sink, &problem) == 0)
        return 0;
    std::string reason = problem_text(problem, p.destination);
    p.destination.discard();
    report_printer_failure(reason);
    return 1;
}

// Opens the destination (a new job) and sends the set-up string; 0 or 1.
int open_job(Mode mode) {
    PrintState& p = the_state;
    const char* name = settings().printer_destination;
    {
        std::optional<SpoolerNotice> notice;
        if (dos::dos_is_device(name))
            notice.emplace(waiting_notice);
        p.destination = dos::dos_open_printer(name);
    }
    if (!p.destination.is_open()) {
        report_printer_failure(problem_text(p.destination.problem()));
        return 1;
    }
    p.typesetting = p.destination.wants_pdf();
    if (p.typesetting && begin_pdf(mode) != 0)
        return 1;
    p.charset = print_charset(p.typesetting);
    p.pending = {};
    p.out_fill = 0;
    print_control_string(setup_string(mode));
    return 0;
}

// Opens the destination for a run; 0 or 1.
int open_destination(Mode mode) {
    PrintState& p = the_state;
    // Opening for writing empties the file: never the data being printed
    // from, nor the options file.
    const char* name = settings().printer_destination;
    if (dos::dos_names_open_file(name, merge_file().stream)) {
        report_printer_failure("The Destination Is The Open Data File");
        return 1;
    }
    if (dos::dos_same_file(name, settings().options_file)) {
        report_printer_failure("The Destination Is The Options File");
        return 1;
    }
    p.run_mode = mode;
    p.copies_placed = 0;
    p.sent = {};
    p.stopped_by_esc = false;
    if (open_job(mode) != 0)
        return 1;
    p.totals_due = true;
    return 0;
}

// Hands the bytes gathered to the typesetter or the destination.
void flush_output() {
    PrintState& p = the_state;
    if (p.out_fill == 0)
        return;
    if (p.pdf.is_open())
        typeset::pdf_text(p.pdf, p.out_bytes, p.out_fill);
    else
        p.destination.write(p.out_bytes, p.out_fill);
    p.out_fill = 0;
}

// Drops the job in hand, its PDF and all: nothing of it is printed.
void give_up_job() {
    the_state.out_fill = 0;
    typeset::pdf_abandon(the_state.pdf);
    the_state.destination.discard();
}

// Ends the job's PDF; false, the job given up and the reason shown, when
// it cannot be finished. A PDF without a page is no job at all: nothing is
// printed, and an older file of its name stays as it was.
bool finish_pdf() {
    PrintState& p = the_state;
    if (!p.pdf.is_open())
        return true;
    if (typeset::pdf_sheets(p.pdf) == 0) {
        give_up_job();
        return true;
    }
    typeset::TypesetProblem problem;
    if (typeset::pdf_finish(p.pdf, &problem) == 0)
        return true;
    std::string reason = problem_text(problem, p.destination);
    p.destination.discard();
    report_printer_failure(reason);
    return false;
}

// Sends the reset string and hands the job over. A job the spooler did not
// take is offered again on a key; Esc gives it up. false when it did not go.
bool hand_over_job() {
    PrintState& p = the_state;
    print_control_string(reset_string(p.run_mode));
    flush_output();
    if (!finish_pdf())
        return false;
    for (;;) {
        int result;
        {
            std::optional<SpoolerNotice> notice;
            if (p.destination.is_printer())
                notice.emplace(p.destination.to_spooler() ? waiting_notice
                                                          : "Making The PDF File...");
            result = p.destination.close();
        }
        if (result == 0) {
            p.sent.pieces += p.pending.pieces;
            p.sent.pages += p.pending.pages;
            p.sent.cut_lines += p.pending.cut_lines;
            p.pending = {};
            return true;
        }
        std::string reason = problem_text(p.destination.problem());
        if (!p.destination.is_open()) {
            report_printer_failure(reason);
            return false;
        }
        int key = report_problem(cannot_access, reason.c_str(),
                                 "Any Key Offers The Job Again, Esc Gives It Up");
        if (key == screen::key::esc) {
            p.destination.discard();
            return false;
        }
        // Offered again: the report goes, and comes back only if it fails.
        clear_row(12, 1, 78);
    }
}

bool yes(const char* text) {
    return text[0] == 'Y';
}

// After Esc: whether the pages of the job in hand are given up. Only a
// printer job can be taken back whole; a file or a device has them already.
bool discard_asked() {
    PrintState& p = the_state;
    if (!p.stopped_by_esc || !p.destination.is_printer() || p.pending.pages == 0)
        return false;
    clear_row(12, 1, 78);
    constexpr const char* question = "Discard The Pages Made So Far (Y/N)? ";
    screen::put_text(12, 10, screen::reverse_attr(), question);
    char answer[2] = "N";
    int key =
        screen::edit_field(12, 10 + static_cast<int>(std::strlen(question)), 1, answer, "discard");
    clear_row(12, 1, 78);
    return key != screen::key::esc && std::toupper(static_cast<unsigned char>(answer[0])) == 'Y';
}

} // namespace

PrintState& print_state() {
    return the_state;
}

void reset_print_state() {
    give_up_job(); // a job is only printed by close_printer
    the_state.typesetting = false;
    the_state.charset = PrintCharset::cp437;
    the_state.run_mode = Mode::label;
    the_state.pending = {};
    the_state.sent = {};
    the_state.totals_due = false;
    the_state.stopped_by_esc = false;
    the_state.labels = {};
    the_state.envelopes = {};
    the_state.copies_placed = 0;
    the_state.screen_behind = false;
}

int open_label_printer() {
    const LabelSettings& l = settings().labels;
    LabelNumbers& n = the_state.labels;
    n.page_length = decimal_value(l.paglen);
    n.top_margin = decimal_value(l.topmar);
    n.left_margin = decimal_value(l.leftmar);
    n.label_height = decimal_value(l.hbl);
    n.label_width = decimal_value(l.wbl);
    n.across = decimal_value(l.noacross);
    n.down = decimal_value(l.noupdown);
    n.copies = decimal_value(l.copies);
    n.pause = yes(l.pause);
    return open_destination(Mode::label);
}

int open_envelope_printer() {
    const EnvelopeSettings& e = settings().envelopes;
    EnvelopeNumbers& n = the_state.envelopes;
    n.height = decimal_value(e.height);
    n.from_top = decimal_value(e.fmtopmar);
    n.to_top = decimal_value(e.totopmar);
    n.from_left = decimal_value(e.fmlmar);
    n.to_left = decimal_value(e.tolmar);
    n.copies = decimal_value(e.copies);
    n.pause = yes(e.pause);
    return open_destination(Mode::envelope);
}

void close_printer(Mode mode) {
    catch_up_screen();
    // With pause on, the last page's job may have gone before the prompt.
    if (!the_state.destination.is_open())
        return;
    the_state.run_mode = mode;
    if (discard_asked()) {
        give_up_job();
        the_state.pending = {};
        return;
    }
    hand_over_job();
}

void note_printed(long pieces, long pages) {
    the_state.pending.pieces += pieces;
    the_state.pending.pages += pages;
}

void note_cut_line() {
    ++the_state.pending.cut_lines;
}

namespace {
const char* plural(long count) {
    return count == 1 ? "" : "s";
}
} // namespace

void show_print_totals() {
    PrintState& p = the_state;
    if (!p.totals_due)
        return;
    p.totals_due = false;
    const PrintTotals& t = p.sent;
    char text[160];
    int n;
    if (p.run_mode == Mode::label)
        n = std::snprintf(text, sizeof text, "%ld Label%s On %ld Page%s Printed", t.pieces,
                          plural(t.pieces), t.pages, plural(t.pages));
    else
        n = std::snprintf(text, sizeof text, "%ld Envelope%s Printed", t.pieces, plural(t.pieces));
    constexpr const char* press = " - Press Any Key";
    constexpr int row_room = 77; // row 12 from column 2
    const int press_length = static_cast<int>(std::strlen(press));
    if (t.cut_lines > 0) {
        // Said when there were any; in fewer words on a run of millions.
        for (const char* words : {" Cut To Fit", " Cut"}) {
            int m = std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n),
                                  ", %ld Line%s%s", t.cut_lines, plural(t.cut_lines), words);
            if (n + m + press_length <= row_room) {
                n += m;
                break;
            }
            text[n] = '\0';
        }
    }
    std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%s", press);
    text[row_room] = '\0';
    clear_row(12, 1, 78);
    screen::put_text(12, 2, screen::reverse_attr(), text);
    screen::read_key();
    clear_row(12, 1, 78);
}

namespace {
constexpr std::size_t out_capacity = sizeof PrintState::out_bytes;

// Room for size more bytes in the gathered output (at most its capacity).
char* output_room(std::size_t size) {
    PrintState& p = the_state;
    if (out_capacity - p.out_fill < size)
        flush_output();
    return p.out_bytes + p.out_fill;
}

// Every byte printed goes out here: into the job's PDF when it is typeset,
// else to the destination.
void send_bytes(const char* data, std::size_t size) {
    PrintState& p = the_state;
    while (size > 0) {
        std::size_t take = size < out_capacity ? size : out_capacity;
        std::memcpy(output_room(take), data, take);
        p.out_fill += take;
        data += take;
        size -= take;
    }
}

// count copies of a byte.
void send_repeated(char byte, int count) {
    PrintState& p = the_state;
    if (count > 0 && static_cast<std::size_t>(count) <= out_capacity - p.out_fill) {
        // A few bytes, as a line's margin or padding is: no call for them.
        char* at = p.out_bytes + p.out_fill;
        for (int i = 0; i < count; ++i)
            at[i] = byte;
        p.out_fill += static_cast<std::size_t>(count);
        return;
    }
    while (count > 0) {
        std::size_t take = static_cast<std::size_t>(count) < out_capacity
                               ? static_cast<std::size_t>(count)
                               : out_capacity;
        std::memset(output_room(take), byte, take);
        p.out_fill += take;
        count -= static_cast<int>(take);
    }
}
} // namespace

void print_codes(const char* bytes) {
    send_bytes(bytes, std::strlen(bytes));
}

void print_chars(const char32_t* text, std::size_t length) {
    PrintState& p = the_state;
    constexpr std::size_t most = out_capacity / max_character_bytes;
    while (length > 0) {
        std::size_t take = length < most ? length : most;
        p.out_fill += encode_text(p.charset, text, take, output_room(take * max_character_bytes));
        text += take;
        length -= take;
    }
}

namespace {
// The text, then blanks up to width characters.
void print_padded(const char32_t* text, std::size_t length, int width) {
    print_chars(text, length);
    if (width > static_cast<int>(length))
        send_repeated(' ', width - static_cast<int>(length));
}

// count blanks at at, sixteen at a time: up to 15 more may be written past
// them, which the caller has room for and overwrites.
char* fill_blanks(char* at, std::size_t count) {
    char* end = at + count;
    for (; at < end; at += 16)
        std::memset(at, ' ', 16);
    return end;
}
} // namespace

void print_line(int blanks, const PaddedText* parts, int count) {
    PrintState& p = the_state;
    constexpr std::size_t slack = 16;
    std::size_t lead = blanks > 0 ? static_cast<std::size_t>(blanks) : 0;
    std::size_t most = lead + 1 + slack;
    for (int k = 0; k < count; ++k)
        most += parts[k].length * max_character_bytes +
                (parts[k].width > 0 ? static_cast<std::size_t>(parts[k].width) : 0);
    if (most > out_capacity) { // a line wider than the gathered output: piece by piece
        print_blanks(blanks);
        for (int k = 0; k < count; ++k)
            print_padded(parts[k].text, parts[k].length, parts[k].width);
        print_line_ends(1);
        return;
    }
    char* at = output_room(most);
    at = fill_blanks(at, lead);
    for (int k = 0; k < count; ++k) {
        const PaddedText& part = parts[k];
        at += encode_text(p.charset, part.text, part.length, at);
        if (part.width > static_cast<int>(part.length))
            at = fill_blanks(at, static_cast<std::size_t>(part.width) - part.length);
    }
    *at++ = '\n';
    p.out_fill = static_cast<std::size_t>(at - p.out_bytes);
}

void expand_prefix(char* out, char* source, int limit) {
    if (!source[0]) { // most lines have none
        out[0] = '\0';
        return;
    }
    if (!the_state.typesetting) {
        expand_codes(out, source, limit, the_state.charset);
        return;
    }
    char32_t text[printer_string_capacity + 1];
    int n = expand_line(text, source,
                        limit < printer_string_capacity ? limit : printer_string_capacity);
    std::size_t at = 0;
    for (int i = 0; i < n; ++i)
        at += encode_character(PrintCharset::utf8, text[i], out + at);
    out[at] = '\0';
}

void print_blanks(int count) {
    send_repeated(' ', count);
}

void print_line_ends(int count) {
    send_repeated('\n', count);
}

void print_form_feed() {
    send_repeated('\f', 1);
}

bool printer_ok() {
    return !the_state.destination.failed();
}

bool escape_pressed() {
    if (!host::bios_key_waiting(nullptr))
        return false;
    if (screen::read_key() != screen::key::esc)
        return false;
    the_state.stopped_by_esc = true;
    return true;
}

bool wait_for_paper(const char* prompt) {
    PrintState& p = the_state;
    catch_up_screen();
    // The page printed so far reaches a printer before the next sheet is
    // asked for.
    flush_output();
    p.destination.flush();
    // Sheets fed by hand: what is printed goes out before the next prompt.
    if (p.destination.to_spooler() && p.pending.pages > 0 && !hand_over_job())
        return false;
    for (;;) {
        screen::put_text(12, 10, screen::reverse_attr(), prompt);
        int key = screen::read_key();
        if (key == screen::key::esc) {
            p.stopped_by_esc = true;
            return false;
        }
        if (key != screen::key::f1)
            break;
        screen::show_help("killprt");
    }
    return p.destination.is_open() || open_job(p.run_mode) == 0;
}

void advance_record() {
    // Drawing every record would cost more than printing it: the screen
    // follows a frame at a time.
    read_next_record();
    the_state.screen_behind = true;
    if (host::frame_due())
        catch_up_screen();
}

void catch_up_screen() {
    if (!the_state.screen_behind)
        return;
    the_state.screen_behind = false;
    show_record_in_hand();
    paint_main_screen();
    host::present_lazy();
}

} // namespace label
