/*
 * Splits a field's text into lines, measures each with Cairo and draws them from the top down. The
 * font face, size and options are set on the Cairo context first, because wrapping, line height
 * and alignment are all measured with whatever font the context holds at that moment. Each line
 * then goes to one drawing routine, which takes a baseline rather than a top edge.
 */
#include "engine/render/TextPainter.h"

#include <sstream>

namespace engine {

namespace {

constexpr double kGutter = 2;  // space kept between the box's side and aligned text

// Colours are packed as 0xRRGGBB and Cairo wants fractions: for 0xFF8000, shift 8 gives 0x80, so
// 128 / 255, about 0.5.
double channel(uint32_t color, int shift) { return double((color >> shift) & 0xFF) / 255.0; }

// Measures with the context's current font. The advance, unlike the ink width, counts spaces at
// the ends of the string too.
double advance(cairo_t* cr, const std::string& s) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    return e.x_advance;
}

// Greedy word wrap of one paragraph to the width.
void wrap(cairo_t* cr, const std::string& paragraph, double width, std::vector<std::string>& out) {
    std::istringstream words(paragraph);
    std::string word, line;
    while (words >> word) {
        std::string candidate = line.empty() ? word : line + " " + word;
        // The test for an empty line lets a word wider than the box stand alone and run over,
        // instead of pushing an empty line before it. Words are not broken.
        if (!line.empty() && advance(cr, candidate) > width) {
            out.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    // A paragraph without words still gives one empty line, so a blank line in the text keeps its
    // height.
    out.push_back(line);
}

}  // namespace

TextPainter::TextPainter(FontSet& fonts) : fonts_(fonts), options_(cairo_font_options_create()) {
    cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options_, CAIRO_ANTIALIAS_GRAY);
}

TextPainter::~TextPainter() { cairo_font_options_destroy(options_); }

std::vector<std::string> TextPainter::lines(cairo_t* cr, const TextField& field) const {
    std::vector<std::string> out;
    std::string text = field.text();
    if (!field.multiline) {
        // Each break becomes one space, so the text stays on one line however wide it is, with no
        // wrapping.
        for (char& c : text)
            if (c == '\n' || c == '\r') c = ' ';
        out.push_back(text);
        return out;
    }
    std::istringstream paragraphs(text);
    std::string paragraph;
    // A final newline adds no line: "a\n" gives one and "a\n\nb" gives three, the middle one
    // empty.
    while (std::getline(paragraphs, paragraph))
        wrap(cr, paragraph, field.boxWidth - 2 * kGutter, out);
    return out;
}

void TextPainter::paint(cairo_t* cr, const TextField& field, double alpha) {
    if (field.text().empty() || field.format.size <= 0) return;
    const TextFormat& f = field.format;
    cairo_font_face_t* face = fonts_.face(f.bold);
    if (!face) return;
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, f.size);
    cairo_set_font_options(cr, options_);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    double lineHeight = fe.ascent + fe.descent;
    auto text = lines(cr, field);
    // Three lines of 20 in a box of 100 start at 20. Text taller than the box gives a negative top
    // and sticks out equally above and below.
    double top = (field.boxHeight - lineHeight * double(text.size())) / 2;
    for (size_t i = 0; i < text.size(); ++i) {
        double width = advance(cr, text[i]);
        double x = kGutter;
        if (f.align == TextFormat::Align::Center) x = (field.boxWidth - width) / 2;
        if (f.align == TextFormat::Align::Right) x = field.boxWidth - kGutter - width;
        drawLine(cr, text[i], x, top + lineHeight * double(i) + fe.ascent, f, alpha);
    }
}

void TextPainter::drawLine(cairo_t* cr, const std::string& line, double x, double baseline,
                           const TextFormat& f, double alpha) const {
    cairo_move_to(cr, x, baseline);
    if (f.outline > 0) {
        // Stroked twice as wide as the outline, then filled over: the outline lies outside.
        cairo_text_path(cr, line.c_str());
        cairo_set_source_rgba(cr, channel(f.outlineColor, 16), channel(f.outlineColor, 8),
                              channel(f.outlineColor, 0), alpha);
        cairo_set_line_width(cr, f.outline * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Keeps the path, which the fill below needs; a plain stroke would clear it.
        cairo_stroke_preserve(cr);
        cairo_set_source_rgba(cr, channel(f.color, 16), channel(f.color, 8), channel(f.color, 0),
                              alpha);
        cairo_fill(cr);
        return;
    }
    cairo_set_source_rgba(cr, channel(f.color, 16), channel(f.color, 8), channel(f.color, 0),
                          alpha);
    cairo_show_text(cr, line.c_str());
    // Showing text leaves a current point behind, which would otherwise carry over into the next
    // path.
    cairo_new_path(cr);
}

}  // namespace engine
