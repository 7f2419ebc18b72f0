// Printer text typeset as PDF and read back with poppler's tools: the sheet
// as ordered, every character on its cell of the grid, the words and every
// letter as text, the page ends of a line printer, and the failures said.
#include "support/files.hpp"
#include "support/pdf_tools.hpp"
#include "typeset/pdf_document.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

using typeset::PageFormat;
using typeset::TypesetFailure;
using typeset::TypesetProblem;

class PdfDocument : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why = pdf_tools::missing();
        if (!why.empty())
            GTEST_SKIP() << why;
        dir = testing::TempDir() + "typeset-" +
              testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // The text typeset in pieces of the given size, as a print run hands it
    // over; the file the PDF went into.
    std::string typeset(const std::string& text, const PageFormat& format = {},
                        std::size_t piece = 7) {
        std::string pdf;
        typeset::PdfDocument doc;
        TypesetProblem problem;
        auto sink = [&pdf](const unsigned char* data, std::size_t size) {
            pdf.append(reinterpret_cast<const char*>(data), size);
            return true;
        };
        EXPECT_EQ(typeset::pdf_begin(doc, format, sink, &problem), 0);
        for (std::size_t at = 0; at < text.size(); at += piece)
            EXPECT_TRUE(
                typeset::pdf_text(doc, text.data() + at, std::min(piece, text.size() - at)));
        EXPECT_EQ(typeset::pdf_finish(doc, &problem), 0);
        std::string path = dir + "/out" + std::to_string(++made) + ".pdf";
        testing_support::write_file(path, pdf);
        return path;
    }

    std::string dir;
    int made = 0;
};

TEST_F(PdfDocument, EachSheetIsThePaperAsOrdered) {
    const struct {
        double width, height;
    } sheets[] = {{612, 792}, {684, 297}, {595.28, 841.89}, {279, 540}, {4 * 72, 6 * 72}};
    for (auto sheet : sheets) {
        PageFormat f;
        f.width_pt = sheet.width;
        f.height_pt = sheet.height;
        pdf_tools::Layout l = pdf_tools::layout(typeset("one\fand two\n", f));
        ASSERT_EQ(l.pages.size(), 2u) << sheet.width;
        for (const pdf_tools::Page& p : l.pages) {
            EXPECT_NEAR(p.width, sheet.width, 0.01);
            EXPECT_NEAR(p.height, sheet.height, 0.01);
        }
    }
}

// Column c at c/cpi inches from the left edge, line l at l/lpi inches from
// the top, the letters a cell wide each, whatever the pitch.
TEST_F(PdfDocument, EveryCharacterLandsOnItsCell) {
    const struct { double cpi, lpi; } grids[] = {{10, 6}, {12, 6}, {12, 8}, {15, 8}, {16.67, 6}};
    for (auto grid : grids) {
        PageFormat f;
        f.cpi = grid.cpi;
        f.lpi = grid.lpi;
        pdf_tools::Layout l = pdf_tools::layout(typeset("Ann Smith\n\n   12 Main St\tTab\x1b"
                                                        "End\n",
                                                        f));
        double cell = 72 / grid.cpi, line = 72 / grid.lpi;
        const struct {
            const char* word;
            int column, line;
        } placed[] = {{"Ann", 0, 0},  {"Smith", 4, 0}, {"12", 3, 2},
                      {"Main", 6, 2}, {"St", 11, 2},   {"TabEnd", 16, 2}}; // Esc takes no room
        for (auto p : placed) {
            const pdf_tools::Word* w = l.find(p.word);
            ASSERT_NE(w, nullptr) << p.word << " at " << grid.cpi << " cpi";
            EXPECT_NEAR(w->left, p.column * cell, 0.3)
                << p.word << " at " << grid.cpi << " cpi, " << grid.lpi << " lpi";
            // Letters a cell apart, each at most a cell wide (narrower when
            // the line spacing limits the size).
            double width = w->right - w->left, letters = std::string(p.word).size();
            EXPECT_LE(width, letters * cell + 0.3) << p.word;
            EXPECT_GE(width, (letters - 0.25) * cell) << p.word;
            EXPECT_NEAR((w->top + w->bottom) / 2, (p.line + 0.5) * line, 0.3 * line) << p.word;
            EXPECT_GE(w->top, p.line * line - 0.1 * line) << p.word;
            EXPECT_LE(w->bottom, (p.line + 1) * line + 0.1 * line) << p.word;
        }
    }
}

// UTF-8 in pieces that split its characters: every letter is text, found
// again by pdftotext, and a broken sequence shows as one replacement mark.
TEST_F(PdfDocument, EveryLetterIsTextAndCanBeFoundAgain) {
    std::string text = "M\xC3\xBCller \xC5\x81ukasz \xC5\xBC\xC3\xB3\xC5\x82w\n"
                       "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xD0\x9C\xD0\xBE\xD1\x81"
                       "\xD0\xBA\xD0\xB2\xD0\xB0 \xE2\x82\xAC"
                       "5\n"
                       "bad\xC3(\xFF)\n";
    for (std::size_t piece : {1, 2, 3, 1000}) {
        std::string read = pdf_tools::text(typeset(text, {}, piece));
        for (const char* word :
             {"Müller", "Łukasz", "żółw", "Αθήνα", "Москва", "€5", "bad\xEF\xBF\xBD(\xEF\xBF\xBD)"})
            EXPECT_NE(read.find(word), std::string::npos) << word << " in " << read;
    }
    pdf_tools::Layout l = pdf_tools::layout(typeset(text));
    ASSERT_NE(l.find("Łukasz"), nullptr);
    EXPECT_NEAR(l.find("Łukasz")->left, 7 * 7.2, 0.3) << "a letter of two bytes is one column";
}

// Form feeds and the page length end pages as on a line printer; nothing
// after the last line end makes an empty page.
TEST_F(PdfDocument, PagesEndAtFormFeedsAndAtThePageLength) {
    const struct {
        const char* what;
        std::string text;
        int page_lines;
        std::vector<std::pair<const char*, int>> words; // and their pages
        std::size_t pages;
    } cases[] = {
        {"form feeds", "one\ftwo\f", 0, {{"one", 0}, {"two", 1}}, 2},
        {"a form feed on an empty page", "one\f\ftwo\n", 0, {{"one", 0}, {"two", 2}}, 3},
        {"the page length",
         "one\n\n\ntwo\n\n\nthree\n\n\n",
         3,
         {{"one", 0}, {"two", 1}, {"three", 2}},
         3},
        {"a form feed at the page's end", "one\n\n\n\ftwo", 3, {{"one", 0}, {"two", 1}}, 2},
        {"the sheet's bottom (66 lines)",
         "one" + std::string(66, '\n') + "two",
         0,
         {{"one", 0}, {"two", 1}},
         2},
        {"a page longer than the sheet",
         "one" + std::string(66, '\n') + "two\n\n\nthree",
         69,
         {{"one", 0}, {"two", 1}, {"three", 2}},
         3},
    };
    for (const auto& c : cases) {
        PageFormat f;
        f.page_lines = c.page_lines;
        pdf_tools::Layout l = pdf_tools::layout(typeset(c.text, f));
        EXPECT_EQ(l.pages.size(), c.pages) << c.what;
        for (auto [word, page] : c.words) {
            const pdf_tools::Word* w = l.find(word);
            ASSERT_NE(w, nullptr) << word << ": " << c.what;
            EXPECT_EQ(w->page, page) << word << ": " << c.what;
            if (std::string(word) != "one") {
                EXPECT_LT(w->top, 12) << word << " starts its sheet: " << c.what;
            }
        }
    }
}

TEST_F(PdfDocument, AnotherFontCanBeNamed) {
    PageFormat f;
    f.font = "DejaVu Sans Mono:bold";
    std::string pdf = typeset("Bold Text\n", f);
    EXPECT_NE(pdf_tools::fonts(pdf).find("DejaVuSansMono-Bold"), std::string::npos);
    EXPECT_NE(pdf_tools::text(pdf).find("Bold Text"), std::string::npos);
    EXPECT_NE(pdf_tools::fonts(typeset("Plain\n")).find("DejaVuSansMono"), std::string::npos);
}

TEST_F(PdfDocument, AFontThatCannotServeIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* font;
        TypesetFailure failure;
    } cases[] = {
        {"No Such Typeface Anywhere", TypesetFailure::no_such_font},
        {"", TypesetFailure::no_such_font},
        {"DejaVu Sans", TypesetFailure::not_monospaced},
        {"DejaVu Serif", TypesetFailure::not_monospaced},
    };
    for (const auto& c : cases) {
        bool wrote = false;
        PageFormat f;
        f.font = c.font;
        typeset::PdfDocument doc;
        TypesetProblem problem;
        auto sink = [&wrote](const unsigned char*, std::size_t) { return wrote = true; };
        EXPECT_EQ(typeset::pdf_begin(doc, f, sink, &problem), -1) << c.font;
        EXPECT_EQ(problem.failure, c.failure) << c.font;
        EXPECT_EQ(problem.font, c.font);
        EXPECT_FALSE(doc.is_open());
        EXPECT_FALSE(wrote) << c.font;
        EXPECT_EQ(typeset::check_font(c.font, &problem), -1);
        EXPECT_EQ(problem.failure, c.failure) << c.font;
    }
    TypesetProblem problem;
    EXPECT_EQ(typeset::check_font("dejavu sans mono", &problem), 0) << "any case";
}

TEST_F(PdfDocument, APageOrGridNoPrinterHasIsRefused) {
    const struct {
        double width, height, cpi, lpi;
    } cases[] = {{0, 792, 10, 6},  {-612, 792, 10, 6}, {612, 1e9, 10, 6},
                 {612, 792, 0, 6}, {612, 792, 10, -6}, {612, NAN, 10, 6}};
    for (auto c : cases) {
        PageFormat f;
        f.width_pt = c.width;
        f.height_pt = c.height;
        f.cpi = c.cpi;
        f.lpi = c.lpi;
        typeset::PdfDocument doc;
        TypesetProblem problem;
        EXPECT_EQ(typeset::pdf_begin(
                      doc, f, [](auto, auto) { return true; }, &problem),
                  -1);
        EXPECT_EQ(problem.failure, TypesetFailure::bad_format);
    }
}

// The PDF goes out page by page while the text comes in, and a sink that
// refuses bytes (a full disk) stops it with the reason.
TEST_F(PdfDocument, ThePdfGoesOutAsThePagesAreMadeAndARefusalIsSaid) {
    std::size_t taken = 0;
    std::size_t room = 1u << 30;
    auto sink = [&](const unsigned char*, std::size_t size) {
        if (taken + size > room)
            return false;
        taken += size;
        return true;
    };
    typeset::PdfDocument doc;
    TypesetProblem problem;
    ASSERT_EQ(typeset::pdf_begin(doc, {}, sink, &problem), 0);
    std::string page = "A page of labels, line after line\n";
    for (int i = 0; i < 5; ++i)
        page += page;
    page += "\f";
    ASSERT_TRUE(typeset::pdf_text(doc, page.data(), page.size()));
    std::size_t after_one = taken;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(typeset::pdf_text(doc, page.data(), page.size()));
    EXPECT_EQ(typeset::pdf_sheets(doc), 21);
    EXPECT_GT(taken, after_one) << "pages written before the end";

    room = taken + 100; // the disk fills up
    bool refused = false;
    for (int i = 0; i < 20 && !refused; ++i)
        refused = !typeset::pdf_text(doc, page.data(), page.size());
    EXPECT_TRUE(refused);
    EXPECT_EQ(typeset::pdf_finish(doc, &problem), -1);
    EXPECT_EQ(problem.failure, TypesetFailure::write_failed);
    EXPECT_FALSE(doc.is_open());
}

// Given up, or dropped unfinished (a run cancelled, a fatal error), a
// document writes nothing more: no trailer that would make it look whole.
TEST_F(PdfDocument, AnAbandonedDocumentWritesNothingMore) {
    std::size_t taken = 0, before = 0;
    auto sink = [&](const unsigned char*, std::size_t size) { return taken += size, true; };
    TypesetProblem problem;
    {
        typeset::PdfDocument doc;
        ASSERT_EQ(typeset::pdf_begin(doc, {}, sink, &problem), 0);
        typeset::pdf_text(doc, "half a run\f", 11);
        before = taken;
        typeset::pdf_abandon(doc);
        EXPECT_FALSE(doc.is_open());
        EXPECT_EQ(taken, before);
        ASSERT_EQ(typeset::pdf_begin(doc, {}, sink, &problem), 0);
        typeset::pdf_text(doc, "dropped\f", 8);
        before = taken;
    }
    EXPECT_EQ(taken, before);
}

} // namespace
