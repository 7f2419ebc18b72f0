// Fontconfig always answers with some font, the nearest it has: the answer
// is taken only when it is the family asked for and of fixed pitch, so
// that a misspelt name or a proportional font is said, not printed.
#include "typeset/private/page_font.hpp"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cctype>

namespace typeset {

namespace {

struct PatternRelease {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;

// Family names compare as fontconfig compares them: in any case, blanks
// not counting ("DejaVuSansMono" is "DejaVu Sans Mono").
bool same_family(const char* a, const char* b) {
    for (;;) {
        while (*a == ' ')
            ++a;
        while (*b == ' ')
            ++b;
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
        if (!*a)
            return true;
        ++a;
        ++b;
    }
}

// True when one of the pattern's families is the one asked for.
bool has_family(FcPattern* found, const char* wanted) {
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        if (same_family(reinterpret_cast<const char*>(family), wanted))
            return true;
    return false;
}

// Whether the face's own glyphs are of one width, as its file says: what
// fontconfig answers for spacing may be only what was asked for.
bool fixed_pitch(cairo_font_face_t* face) {
    ScaledFont font = scaled_font(face, 12);
    bool fixed = false;
    if (FT_Face ft = cairo_ft_scaled_font_lock_face(font.get())) {
        fixed = FT_IS_FIXED_WIDTH(ft);
        cairo_ft_scaled_font_unlock_face(font.get());
    }
    return fixed;
}

struct FontOptionsRelease {
    void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};

} // namespace

ScaledFont scaled_font(cairo_font_face_t* face, double size) {
    cairo_matrix_t font_matrix, identity;
    cairo_matrix_init_scale(&font_matrix, size, size);
    cairo_matrix_init_identity(&identity);
    std::unique_ptr<cairo_font_options_t, FontOptionsRelease> options{cairo_font_options_create()};
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    return ScaledFont{cairo_scaled_font_create(face, &font_matrix, &identity, options.get())};
}

FontFace find_monospaced_face(const std::string& name, TypesetProblem* problem) {
    problem->font = name;
    Pattern wanted{FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()))};
    FcChar8* family = nullptr;
    if (!wanted || FcPatternGetString(wanted.get(), FC_FAMILY, 0, &family) != FcResultMatch) {
        problem->failure = TypesetFailure::no_such_font;
        return nullptr;
    }
    std::string family_name = reinterpret_cast<const char*>(family);
    // Asked for fixed pitch too, so that a family with faces of both kinds
    // gives its fixed one.
    FcPatternAddInteger(wanted.get(), FC_SPACING, FC_MONO);
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    Pattern found{FcFontMatch(nullptr, wanted.get(), &result)};
    if (!found || !has_family(found.get(), family_name.c_str())) {
        problem->failure = TypesetFailure::no_such_font;
        return nullptr;
    }
    FontFace face{cairo_ft_font_face_create_for_pattern(found.get())};
    if (cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS) {
        problem->failure = TypesetFailure::pdf_failed;
        return nullptr;
    }
    if (!fixed_pitch(face.get())) {
        problem->failure = TypesetFailure::not_monospaced;
        return nullptr;
    }
    return face;
}

} // namespace typeset
