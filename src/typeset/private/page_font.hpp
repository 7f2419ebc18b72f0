// The monospaced font of the pages, found through fontconfig.
#pragma once

#include "typeset/pdf_document.hpp"

#include <cairo.h>

#include <memory>
#include <string>

namespace typeset {

struct FontFaceRelease {
    void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
};
using FontFace = std::unique_ptr<cairo_font_face_t, FontFaceRelease>;

struct ScaledFontRelease {
    void operator()(cairo_scaled_font_t* f) const { cairo_scaled_font_destroy(f); }
};
using ScaledFont = std::unique_ptr<cairo_scaled_font_t, ScaledFontRelease>;

// The face at a size in points, without the hinting that would bend a
// fixed grid.
ScaledFont scaled_font(cairo_font_face_t* face, double size);

// The face fontconfig gives for the name, when its family is the one named
// and its pitch is fixed; nullptr with problem set otherwise.
FontFace find_monospaced_face(const std::string& name, TypesetProblem* problem);

} // namespace typeset
