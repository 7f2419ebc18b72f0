// The PDF through cairo: the text decoded from UTF-8, placed cell by cell,
// drawn a page (or a few thousand glyphs) at a time with its characters
// attached, so that the PDF's text is the text that was printed.
#include "typeset/pdf_document.hpp"

#include "host/utf8.hpp"
#include "typeset/private/page_font.hpp"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <unordered_map>
#include <vector>

namespace typeset {

namespace {

struct SurfaceRelease {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

constexpr double points_per_inch = 72;
// The largest page a PDF reader must take (200 inches).
constexpr double largest_page_pt = 14400;
constexpr double finest_grid = 1000; // characters or lines per inch
// Glyphs gathered before they are drawn: a page's worth as a rule, never
// more than this (a stream of backspaces can pile any number on a page).
constexpr std::size_t glyph_batch = 4096;

bool sensible(const PageFormat& f) {
    auto within = [](double v, double most) { return std::isfinite(v) && v > 0 && v <= most; };
    return within(f.width_pt, largest_page_pt) && within(f.height_pt, largest_page_pt) &&
           within(f.cpi, finest_grid) && within(f.lpi, finest_grid) && f.page_lines >= 0;
}

} // namespace

struct PdfWriter {
    PdfSink sink;
    bool sink_failed = false;
    bool abandoned = false; // nothing more goes to the sink

    // The grid, in points.
    double width = 0, height = 0;
    double cell_width = 0, cell_height = 0;
    double baseline = 0; // from the top of a line's cell
    int sheet_lines = 0; // lines the sheet holds
    int page_lines = 0;  // lines of a page, 0 when the sheet decides

    // Released in the reverse order: the context, the surface (which then
    // writes nothing, the run being over), the fonts.
    FontFace face;
    ScaledFont font;
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface;
    std::unique_ptr<cairo_t, ContextRelease> cr;
    std::unordered_map<char32_t, unsigned long> glyph_ids;

    // Where the text stands.
    int line = 0;      // on the sheet
    int page_line = 0; // lines of the page so far
    int column = 0;
    bool sheet_open = false;
    bool ended_by_length = false; // the last sheet ended at its last line
    long sheets = 0;              // sheets ended

    // A character being decoded from UTF-8.
    host::Utf8Decoder decoder;

    // Glyphs placed and not drawn yet, with their text.
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;
};

namespace {

cairo_status_t write_to_sink(void* closure, const unsigned char* data, unsigned int length) {
    auto* w = static_cast<PdfWriter*>(closure);
    if (w->abandoned || w->sink_failed)
        return CAIRO_STATUS_WRITE_ERROR;
    if (!w->sink(data, length)) {
        w->sink_failed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

unsigned long glyph_for(PdfWriter& w, char32_t c) {
    auto known = w.glyph_ids.find(c);
    if (known != w.glyph_ids.end())
        return known->second;
    unsigned long id = 0; // the font's "missing" glyph, still carrying c
    if (FT_Face face = cairo_ft_scaled_font_lock_face(w.font.get())) {
        id = FT_Get_Char_Index(face, c);
        cairo_ft_scaled_font_unlock_face(w.font.get());
    }
    w.glyph_ids.emplace(c, id);
    return id;
}

void draw_glyphs(PdfWriter& w) {
    if (w.glyphs.empty())
        return;
    cairo_show_text_glyphs(w.cr.get(), w.utf8.data(), static_cast<int>(w.utf8.size()),
                           w.glyphs.data(), static_cast<int>(w.glyphs.size()), w.clusters.data(),
                           static_cast<int>(w.clusters.size()), cairo_text_cluster_flags_t{});
    w.glyphs.clear();
    w.clusters.clear();
    w.utf8.clear();
}

void open_sheet(PdfWriter& w) {
    if (w.sheet_open)
        return;
    w.sheet_open = true;
    w.ended_by_length = false;
    w.line = 0;
}

void end_sheet(PdfWriter& w, bool by_length) {
    draw_glyphs(w);
    cairo_show_page(w.cr.get());
    ++w.sheets;
    w.sheet_open = false;
    w.ended_by_length = by_length;
    w.line = 0;
}

void line_feed(PdfWriter& w) {
    open_sheet(w);
    ++w.line;
    ++w.page_line;
    w.column = 0;
    if (w.page_lines > 0 && w.page_line >= w.page_lines) {
        w.page_line = 0;
        end_sheet(w, true);
    } else if (w.line >= w.sheet_lines) {
        end_sheet(w, true); // the page goes on over the next sheet
    }
}

void form_feed(PdfWriter& w) {
    w.column = 0;
    w.page_line = 0;
    if (w.sheet_open) {
        end_sheet(w, false);
    } else if (w.ended_by_length) {
        w.ended_by_length = false; // that page has ended already
    } else {
        open_sheet(w); // a page with nothing on it
        end_sheet(w, false);
    }
}

void place(PdfWriter& w, char32_t c) {
    open_sheet(w);
    double x = w.column * w.cell_width;
    ++w.column;
    if (x >= w.width)
        return; // past the sheet's right edge, where a printer drops it too
    cairo_glyph_t g;
    g.index = glyph_for(w, c);
    g.x = x;
    g.y = w.line * w.cell_height + w.baseline;
    w.glyphs.push_back(g);
    std::size_t before = w.utf8.size();
    host::utf8_append(w.utf8, c);
    w.clusters.push_back({static_cast<int>(w.utf8.size() - before), 1});
    if (w.glyphs.size() >= glyph_batch)
        draw_glyphs(w);
}

void put_character(PdfWriter& w, char32_t c) {
    switch (c) {
    case '\n':
        line_feed(w);
        return;
    case '\r':
        w.column = 0;
        return;
    case '\f':
        form_feed(w);
        return;
    case '\b':
        if (w.column > 0)
            --w.column;
        return;
    case '\t':
        w.column = (w.column / 8 + 1) * 8;
        return;
    case ' ':
    case 0xA0: // no-break space
        ++w.column;
        return;
    default:
        break;
    }
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return; // printer codes: nothing to show, no room taken
    place(w, c);
}

// One byte of UTF-8; a broken sequence shows as the replacement character
// and the byte that broke it is taken afresh.
void put_byte(PdfWriter& w, unsigned char b) {
    char32_t decoded[2];
    for (int k = 0, n = host::utf8_decode_unicode(w.decoder, b, decoded); k < n; ++k)
        put_character(w, decoded[k]);
}

// The font size that fills a cell: as wide as the pitch allows, never taller
// than a line.
double cell_font_size(cairo_font_face_t* face, double cell_width, double cell_height) {
    constexpr double probe_size = 100;
    ScaledFont probe = scaled_font(face, probe_size);
    cairo_text_extents_t e;
    cairo_scaled_font_text_extents(probe.get(), "M", &e);
    double advance = e.x_advance / probe_size;
    double size = advance > 0 ? cell_width / advance : cell_height;
    return size < cell_height ? size : cell_height;
}

} // namespace

PdfDocument::PdfDocument() = default;
PdfDocument::~PdfDocument() {
    pdf_abandon(*this);
}
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&& other) noexcept {
    if (this != &other) {
        pdf_abandon(*this);
        writer = std::move(other.writer);
    }
    return *this;
}

int check_font(const std::string& name, TypesetProblem* problem) {
    *problem = TypesetProblem{};
    return find_monospaced_face(name, problem) ? 0 : -1;
}

int pdf_begin(PdfDocument& doc, const PageFormat& format, PdfSink sink, TypesetProblem* problem) {
    pdf_abandon(doc);
    *problem = TypesetProblem{};
    if (!sensible(format)) {
        problem->failure = TypesetFailure::bad_format;
        return -1;
    }
    auto w = std::make_unique<PdfWriter>();
    w->face = find_monospaced_face(format.font, problem);
    if (!w->face)
        return -1;
    w->sink = std::move(sink);
    w->width = format.width_pt;
    w->height = format.height_pt;
    w->cell_width = points_per_inch / format.cpi;
    w->cell_height = points_per_inch / format.lpi;
    // A hair of slack, so that 66 lines of 12 points fill an 11 inch sheet.
    int lines = static_cast<int>(std::floor(w->height / w->cell_height + 1e-6));
    w->sheet_lines = lines > 0 ? lines : 1;
    w->page_lines = format.page_lines;

    double size = cell_font_size(w->face.get(), w->cell_width, w->cell_height);
    w->font = scaled_font(w->face.get(), size);
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(w->font.get(), &extents);
    // The font's box stands in the middle of the line's cell.
    w->baseline = w->cell_height / 2 + (extents.ascent - extents.descent) / 2;

    w->surface.reset(
        cairo_pdf_surface_create_for_stream(write_to_sink, w.get(), w->width, w->height));
    if (!format.title.empty())
        cairo_pdf_surface_set_metadata(w->surface.get(), CAIRO_PDF_METADATA_TITLE,
                                       format.title.c_str());
    w->cr.reset(cairo_create(w->surface.get()));
    cairo_set_scaled_font(w->cr.get(), w->font.get());
    cairo_set_source_rgb(w->cr.get(), 0, 0, 0);
    if (cairo_status(w->cr.get()) != CAIRO_STATUS_SUCCESS) {
        problem->failure =
            w->sink_failed ? TypesetFailure::write_failed : TypesetFailure::pdf_failed;
        w->abandoned = true;
        return -1;
    }
    doc.writer = std::move(w);
    return 0;
}

bool pdf_text(PdfDocument& doc, const char* text, std::size_t size) {
    PdfWriter* w = doc.writer.get();
    if (!w || w->sink_failed)
        return false;
    for (std::size_t i = 0; i < size; ++i)
        put_byte(*w, static_cast<unsigned char>(text[i]));
    return !w->sink_failed;
}

long pdf_sheets(const PdfDocument& doc) {
    const PdfWriter* w = doc.writer.get();
    return w ? w->sheets + (w->sheet_open ? 1 : 0) : 0;
}

int pdf_finish(PdfDocument& doc, TypesetProblem* problem) {
    *problem = TypesetProblem{};
    std::unique_ptr<PdfWriter> w = std::move(doc.writer);
    if (!w) {
        problem->failure = TypesetFailure::pdf_failed;
        return -1;
    }
    if (w->sheet_open)
        end_sheet(*w, false);
    w->cr.reset();
    cairo_surface_finish(w->surface.get());
    cairo_status_t status = cairo_surface_status(w->surface.get());
    w->abandoned = true;
    if (w->sink_failed) {
        problem->failure = TypesetFailure::write_failed;
        return -1;
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        problem->failure = TypesetFailure::pdf_failed;
        return -1;
    }
    return 0;
}

void pdf_abandon(PdfDocument& doc) {
    if (doc.writer)
        doc.writer->abandoned = true;
    doc.writer.reset();
}

} // namespace typeset
