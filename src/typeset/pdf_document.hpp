// Printer text typeset as PDF pages, the way a line printer places it: each
// character in a cell of a grid, column c at c/cpi inches from the page's
// left edge and line l at l/lpi inches from its top, in a monospaced font.
// The text is UTF-8 as a text-mode print stream carries it: a line feed
// starts the next line at column 0, a carriage return goes back to column 0,
// a backspace one column, a tab to the next multiple of eight, a form feed
// ends the page; other control codes take no room. The PDF keeps the text
// as text (it can be searched and copied), and it is written out through a
// sink while the text arrives, page by page, so a run of any length needs
// no more memory than one page.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace typeset {

struct PageFormat {
    double width_pt = 612; // the sheet as it lies, orientation applied
    double height_pt = 792;
    double cpi = 10; // characters per inch
    double lpi = 6;  // lines per inch
    // Lines that make a page: after so many line feeds the next text starts
    // a new sheet. 0: as many as the sheet holds. A page longer than the
    // sheet goes on over the next sheet.
    int page_lines = 0;
    // A fontconfig name ("DejaVu Sans Mono", "Liberation Mono:bold").
    std::string font = "DejaVu Sans Mono";
    std::string title; // the document's title, when there is one
};

enum class TypesetFailure {
    none,
    no_such_font,   // fontconfig knows no family of that name
    not_monospaced, // the family has no face of fixed pitch
    bad_format,     // a page or a grid no printer has
    write_failed,   // the sink refused the PDF's bytes
    pdf_failed,     // cairo could not make the PDF
};

struct TypesetProblem {
    TypesetFailure failure = TypesetFailure::none;
    std::string font; // the font named, for the font failures
};

// Takes the next bytes of the PDF; false when they cannot be written.
using PdfSink = std::function<bool(const unsigned char* data, std::size_t size)>;

struct PdfWriter;

// One PDF being made; move-only. Dropped unfinished, it writes nothing more.
struct PdfDocument {
    PdfDocument();
    ~PdfDocument();
    PdfDocument(PdfDocument&&) noexcept;
    PdfDocument& operator=(PdfDocument&&) noexcept;
    bool is_open() const { return writer != nullptr; }
    std::unique_ptr<PdfWriter> writer;
};

// Finds the font and starts the document: 0, or -1 with problem set and
// nothing written.
int pdf_begin(PdfDocument& doc, const PageFormat& format, PdfSink sink, TypesetProblem* problem);
// Typesets the next piece of text (a character may be split between two
// pieces). false once the sink has refused bytes.
bool pdf_text(PdfDocument& doc, const char* text, std::size_t size);
// Sheets begun so far, the one being filled included.
long pdf_sheets(const PdfDocument& doc);
// Ends the last page and writes the rest of the PDF: 0, or -1 with problem
// set. The document is closed either way.
int pdf_finish(PdfDocument& doc, TypesetProblem* problem);
// Closes the document without finishing it.
void pdf_abandon(PdfDocument& doc);

// Checks a font name as pdf_begin would: 0, or -1 with problem set.
int check_font(const std::string& name, TypesetProblem* problem);

} // namespace typeset
