/*
 * Turns SVG path text into drawing calls on a Graphics. append() takes one command letter at a
 * time from a Reader and hands it to a PathBuilder, which pulls that command's numbers from the
 * same Reader. The builder keeps the pen between commands, so relative coordinates and closed
 * subpaths come out right. Both objects live for a single append() call, so nothing carries over
 * to the next path.
 */
#include "engine/library/PathData.h"

#include <cctype>
#include <charconv>

namespace engine {

namespace {

// Keeps a reference to the text, which must outlive the reader.
class Reader {
public:
    explicit Reader(const std::string& s) : s_(s) {}

    void skipSeparators() {
        while (pos_ < s_.size() &&
               (std::isspace(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == ','))
            ++pos_;
    }
    bool atEnd() {
        skipSeparators();
        return pos_ >= s_.size();
    }
    bool atCommand() {
        skipSeparators();
        return pos_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_]));
    }
    // Has no bounds check: call it only after atCommand() has returned true.
    char command() { return s_[pos_++]; }
    // Parsing stops at the first character that cannot continue the number, so "10-5" gives 10 and
    // then -5 without a separator. from_chars takes no leading plus, hence the skip; on failure
    // the position goes back to before it.
    bool number(double& out) {
        skipSeparators();
        size_t start = pos_;
        if (pos_ < s_.size() && s_[pos_] == '+') ++pos_;
        auto [end, ec] = std::from_chars(s_.data() + pos_, s_.data() + s_.size(), out);
        if (ec != std::errc()) {
            pos_ = start;
            return false;
        }
        pos_ = size_t(end - s_.data());
        return true;
    }
    size_t pos() const { return pos_; }

private:
    const std::string& s_;
    size_t pos_ = 0;
};

class PathBuilder {
public:
    PathBuilder(Graphics& g) : g_(g) {}

    // Runs one command with its arguments; false if an argument is missing.
    bool run(char cmd, Reader& in) {
        bool rel = std::islower(static_cast<unsigned char>(cmd));
        switch (std::toupper(static_cast<unsigned char>(cmd))) {
            case 'M':
                return moveTo(in, rel);
            case 'L':
                return lineTo(in, rel);
            case 'H':
                return horizontal(in, rel);
            case 'V':
                return vertical(in, rel);
            case 'C':
                return cubic(in, rel);
            case 'Q':
                return quadratic(in, rel);
            case 'Z':
                return close();
            // Any other letter, such as A or S, ends the path as an error.
            default:
                return false;
        }
    }

private:
    // Does not move the pen, so all points of one curve are relative to where that curve starts:
    // with the pen at 10,10, "c1 0 2 0 3 0" ends at 13,10.
    bool point(Reader& in, bool rel, Point& p) {
        if (!in.number(p.x) || !in.number(p.y)) return false;
        if (rel) p = {p.x + pen_.x, p.y + pen_.y};
        return true;
    }
    // After a close, drawing goes on from the start of the closed subpath.
    void reopen() {
        if (!closed_) return;
        g_.moveTo(start_.x, start_.y);
        closed_ = false;
    }
    bool moveTo(Reader& in, bool rel) {
        Point p;
        if (!point(in, rel, p)) return false;
        g_.moveTo(p.x, p.y);
        pen_ = start_ = p;
        // The move has begun a new subpath, so the next segment must not go back to the old start.
        closed_ = false;
        // Further pairs after a move are lines.
        while (!in.atEnd() && !in.atCommand())
            if (!lineTo(in, rel)) return false;
        return true;
    }
    bool lineTo(Reader& in, bool rel) {
        // The first pass insists on arguments, then more sets repeat the command until a letter or
        // the end.
        do {
            Point p;
            if (!point(in, rel, p)) return false;
            // Called only once the arguments are read, so a broken segment draws nothing.
            reopen();
            g_.lineTo(p.x, p.y);
            pen_ = p;
        } while (!in.atEnd() && !in.atCommand());
        return true;
    }
    bool horizontal(Reader& in, bool rel) {
        do {
            double v;
            if (!in.number(v)) return false;
            reopen();
            pen_.x = rel ? pen_.x + v : v;
            g_.lineTo(pen_.x, pen_.y);
        } while (!in.atEnd() && !in.atCommand());
        return true;
    }
    bool vertical(Reader& in, bool rel) {
        do {
            double v;
            if (!in.number(v)) return false;
            reopen();
            pen_.y = rel ? pen_.y + v : v;
            g_.lineTo(pen_.x, pen_.y);
        } while (!in.atEnd() && !in.atCommand());
        return true;
    }
    bool cubic(Reader& in, bool rel) {
        do {
            Point c1, c2, p;
            if (!point(in, rel, c1) || !point(in, rel, c2) || !point(in, rel, p)) return false;
            reopen();
            g_.cubicTo(c1.x, c1.y, c2.x, c2.y, p.x, p.y);
            pen_ = p;
        } while (!in.atEnd() && !in.atCommand());
        return true;
    }
    // With the pen at 0,0, control 3,3 and end 6,0, the cubic's control points are 2,2 and 4,2.
    // The pen must keep its old place until that is worked out.
    bool quadratic(Reader& in, bool rel) {
        do {
            Point c, p;
            if (!point(in, rel, c) || !point(in, rel, p)) return false;
            reopen();
            // As a cubic: control points two thirds of the way to the quadratic's.
            g_.cubicTo(pen_.x + 2.0 / 3.0 * (c.x - pen_.x), pen_.y + 2.0 / 3.0 * (c.y - pen_.y),
                       p.x + 2.0 / 3.0 * (c.x - p.x), p.y + 2.0 / 3.0 * (c.y - p.y), p.x, p.y);
            pen_ = p;
        } while (!in.atEnd() && !in.atCommand());
        return true;
    }
    bool close() {
        g_.closePath();
        // The pen returns to the start, so after "M5 5 h10 Z" a relative "l0 5" ends at 5,10.
        pen_ = start_;
        closed_ = true;
        return true;
    }

    Graphics& g_;
    Point pen_, start_;
    bool closed_ = false;
};

}  // namespace

// Empty text, or separators alone, succeeds and draws nothing.
bool PathData::append(const std::string& d, Graphics& g, std::string& error) {
    Reader in(d);
    PathBuilder builder(g);
    bool first = true;
    while (!in.atEnd()) {
        if (!in.atCommand()) {
            error = "path data: expected a command at offset " + std::to_string(in.pos());
            return false;
        }
        // Taken before the letter is consumed, so the message points at the command itself.
        size_t at = in.pos();
        char cmd = in.command();
        if (first && cmd != 'M' && cmd != 'm') {
            error = "path data must start with M";
            return false;
        }
        first = false;
        if (!builder.run(cmd, in)) {
            error = std::string("path data: bad or missing numbers for '") + cmd + "' at offset " +
                    std::to_string(at);
            return false;
        }
    }
    return true;
}

}  // namespace engine
