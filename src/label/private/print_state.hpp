// State of a print run: the open printer destination and the layout numbers
// taken from the settings when it was opened.
#pragma once

#include "dos/dos_file.hpp"
#include "label/print_charset.hpp"
#include "label/settings.hpp"
#include "typeset/pdf_document.hpp"

#include <cstdint>

namespace label {

struct LabelNumbers {
    int page_length;  // P; 0 or less: a form feed ends the page
    int top_margin;   // T
    int left_margin;  // L; printed as half as many blanks, rounded up
    int label_height; // H
    int label_width;  // W
    int across;       // A
    int down;         // D
    int copies;       // K
    bool pause;
};

struct EnvelopeNumbers {
    int height;    // EH; 0 or less: a form feed ends the envelope
    int from_top;  // FT
    int to_top;    // TT
    int from_left; // FL
    int to_left;   // TL
    int copies;    // K
    bool pause;
};

// Labels (or envelopes) and pages printed, and the address lines on them
// that were cut to fit.
struct PrintTotals {
    long pieces;
    long pages;
    long cut_lines;
};

struct PrintState {
    dos::DosFile destination;
    // The destination takes a PDF document, typeset here from the printed
    // text in UTF-8; line-printer codes (the set-up and reset strings) are
    // not sent.
    bool typesetting;
    typeset::PdfDocument pdf;
    // What the open destination is written in, chosen when it was opened.
    PrintCharset charset;
    // The mode of the run, whose set-up and reset strings frame each job.
    Mode run_mode;
    // What the job being collected holds, and what has gone out this run.
    PrintTotals pending;
    PrintTotals sent;
    // A run opened the destination and its totals are still to be shown.
    bool totals_due;
    // Esc stopped the run: the pages a printer job holds may be given up.
    bool stopped_by_esc;
    LabelNumbers labels;
    EnvelopeNumbers envelopes;
    // Copies of the record in hand already placed on labels; the count
    // carries over a page end, so every record gets its copies once.
    int copies_placed;
    // Records were read since the screen last showed the one in hand.
    bool screen_behind;
    // Printed bytes on their way to the destination (or the typesetter),
    // handed over some kilobytes at a time instead of piece by piece.
    char out_bytes[8192];
    std::size_t out_fill;
};

PrintState& print_state();
void reset_print_state();

// 0 ready, 1 failed ("Cannot Access The Printer" shown, a key read).
int open_label_printer();
int open_envelope_printer();
// Sends the mode's reset string and closes the destination; a job the
// spooler refused is offered again on a key until it is taken or given up
// with Esc, and a failed write is reported like a failed open. After Esc
// stopped a run to a print queue or a PDF file, the user is asked whether
// the pages made so far are given up: then nothing is printed, and an
// older PDF of the name stays as it was.
void close_printer(Mode mode);
// Counts what was printed into the job being collected.
void note_printed(long pieces, long pages);
// Counts an address line printed cut to fit.
void note_cut_line();

// Writes to the open destination (line ends become CR LF): printer codes
// and the program's own text as bytes, record text in the run's charset.
void print_codes(const char* bytes);
void print_chars(const char32_t* text, std::size_t length);
// A line of texts side by side: blanks, then each text padded with blanks
// to its width (0: not padded), then the line end; the same bytes as
// printing them one after another, gathered in one piece.
struct PaddedText {
    const char32_t* text;
    std::size_t length;
    int width;
};
void print_line(int blanks, const PaddedText* parts, int count);
void print_blanks(int count);
void print_line_ends(int count);
void print_form_feed();
// Expands a prefix line or printer string into the bytes the destination
// takes: printer codes as they are, the fields in the run's charset; for the
// text filter, which takes only UTF-8, the line as text. out holds
// max_character_bytes * limit + 1 bytes.
void expand_prefix(char* out, char* source, int limit);
// True when the destination took every byte so far.
bool printer_ok();

// True when Esc was waiting (any other waiting key is dropped); the run
// then counts as stopped by Esc.
bool escape_pressed();
// The pause prompt: false on Esc (which stops the run as above), F1 shows
// the topic "killprt" and asks again.
// Through a spooler the pages printed so far are sent as their own job
// before it, so that sheets fed by hand print one by one; false too when
// that job, or the next, cannot be had.
bool wait_for_paper(const char* prompt);
// Advances to the next record while printing. The screen follows when the
// terminal is due a frame; catch_up_screen shows the record in hand and
// the main screen at once, as every wait on the user and the run's end do.
void advance_record();
void catch_up_screen();

// 0 go on, 1 stop.
int print_label_page(long last);
// 1 printed, 0 not printed (no 'To' address, or Esc at the pause prompt).
int print_envelope();

// The range prompt; 0 with value set, or 27 on Esc (value unchanged).
int ask_record_number(long& value, const char* word, const char* topic);
// Both range prompts, the range shown, the data file moved to begin.
// false on Esc.
bool ask_record_range(long& begin, long& end);

} // namespace label
