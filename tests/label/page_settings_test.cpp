// The printed page's settings: every paper at its standard size, turned by
// the orientation, and what the environment gives at start taken only when
// it is a sound value.
#include "label/page_settings.hpp"

#include <gtest/gtest.h>

namespace {

using label::Orientation;
using label::Paper;

// A point is 1/72 inch, so letter paper, 8.5 x 11 inches, is 612 x 792, and the 210 mm side of A4
// is 595.28 after rounding.
TEST(PageSettings, EachPaperIsItsStandardSizeInPoints) {
    const struct {
        Paper paper;
        // Envelopes are listed narrow side first as well: the #10 is 4.125 x 9.5 inches, thus 297
        // x 684, although envelope mode starts with it lying down.
        double width, height; // upright
    } papers[] = {
        {Paper::letter, 612, 792},
        {Paper::legal, 612, 1008},
        {Paper::a4, 595.28, 841.89},
        {Paper::a5, 419.53, 595.28},
        {Paper::envelope_10, 297, 684},
        {Paper::envelope_dl, 311.81, 623.62},
        {Paper::envelope_c5, 459.21, 649.13},
        {Paper::envelope_c6, 323.15, 459.21},
        {Paper::envelope_monarch, 279, 540},
        {Paper::custom, 4.25 * 72, 6 * 72},
    };
    for (auto p : papers) {
        label::PageSettings page = label::default_label_page();
        page.paper = p.paper;
        // The custom size is set for the standard papers too, so one that wrongly took its size
        // from these fields would fail.
        page.custom_width = 4.25;
        page.custom_height = 6;
        double width, height;
        for (Orientation o : {Orientation::portrait, Orientation::landscape}) {
            page.orientation = o;
            label::sheet_size_points(page, &width, &height);
            bool upright = o == Orientation::portrait;
            // Landscape swaps the two sides and changes nothing else. The tolerance of 0.01 covers
            // the metric sizes, which the table rounds to two decimals.
            EXPECT_NEAR(width, upright ? p.width : p.height, 0.01) << label::paper_name(p.paper);
            EXPECT_NEAR(height, upright ? p.height : p.width, 0.01) << label::paper_name(p.paper);
        }
    }
}

TEST(PageSettings, TheEnvironmentGivesOnlySoundValues) {
    const struct {
        const char *cpi, *lpi, *paper;
        // A refused number and an unset one both come back as 0, and a paper that is not known
        // comes back as letter.
        double want_cpi, want_lpi; // 0: not overridden
        Paper want_paper;
    } cases[] = {
        {"12", "8", "a4", 12, 8, Paper::a4},
        {"16,67", " 6 ", "Legal", 16.67, 6, Paper::legal},
        {nullptr, nullptr, nullptr, 0, 0, Paper::letter},
        {"0", "1000", "a3", 0, 0, Paper::letter}, // libpaper knows A3; this program does not
        {"12abc", "-6", "comm10", 0, 0, Paper::envelope_10},
        {"", "1e2", "", 0, 0, Paper::letter},
    };
    for (const auto& c : cases) {
        // The three values are judged one by one: "12abc" and "-6" are refused while "comm10"
        // beside them is taken. A decimal comma and blanks around a number are accepted, but "1e2"
        // is refused although it would be 100, within the range.
        label::PageEnvironment e = label::read_page_environment(c.cpi, c.lpi, c.paper);
        EXPECT_EQ(e.cpi, c.want_cpi) << (c.cpi ? c.cpi : "unset");
        EXPECT_EQ(e.lpi, c.want_lpi) << (c.lpi ? c.lpi : "unset");
        EXPECT_EQ(e.system_paper, c.want_paper) << (c.paper ? c.paper : "unset");
    }
}

} // namespace
