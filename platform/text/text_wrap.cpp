#include "platform/text/text_wrap.h"

#include "platform/text/utf8.h"

namespace tessarin::platform {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Byte length of the longest start of `word` no wider than `max_width`, at least one
// character. Grows the tried length by doubling, then halves the gap, so that a very long
// word costs a few measurements per line rather than one per character.
std::size_t fitting_prefix(std::string_view word, int max_width, const TextWidth& width_of) {
    const std::size_t characters = utf8::count_characters(word);
    const auto fits = [&](std::size_t n) {
        return width_of(word.substr(0, utf8::offset_after(word, n))) <= max_width;
    };
    std::size_t good = 1; // always taken
    std::size_t bad = characters + 1;
    for (std::size_t n = 2; n <= characters; n *= 2) {
        if (!fits(n)) {
            bad = n;
            break;
        }
        good = n;
    }
    if (bad > characters && good < characters) {
        if (fits(characters)) {
            good = characters;
        } else {
            bad = characters;
        }
    }
    while (bad - good > 1) {
        const std::size_t middle = good + (bad - good) / 2;
        (fits(middle) ? good : bad) = middle;
    }
    return utf8::offset_after(word, good);
}

class Wrapper {
public:
    Wrapper(int max_width, const TextWidth& width_of, std::size_t max_lines)
        : max_width_(max_width), width_of_(width_of), max_lines_(max_lines) {}

    // Each returns false once the lines are full.
    bool paragraph(std::string_view text) {
        std::size_t pos = 0;
        bool any = false;
        while (pos < text.size()) {
            if (text[pos] == ' ' || text[pos] == '\t') {
                ++pos;
                continue;
            }
            std::size_t end = pos;
            while (end < text.size() && text[end] != ' ' && text[end] != '\t') {
                ++end;
            }
            any = true;
            if (!word(text.substr(pos, end - pos))) {
                return false;
            }
            pos = end;
        }
        if (!any) {
            return emit(""); // an empty line between two newlines
        }
        return finish_line();
    }

    WrappedText result() && { return std::move(out_); }

private:
    bool word(std::string_view w) {
        if (!line_.empty()) {
            std::string joined = line_ + " ";
            joined.append(w);
            if (width_of_(joined) <= max_width_) {
                line_ = std::move(joined);
                return true;
            }
            if (!finish_line()) {
                return false;
            }
        }
        while (width_of_(w) > max_width_) {
            const std::size_t part = fitting_prefix(w, max_width_, width_of_);
            if (part >= w.size()) {
                break;
            }
            if (!emit(std::string(w.substr(0, part)))) {
                return false;
            }
            w.remove_prefix(part);
        }
        line_ = std::string(w);
        return true;
    }

    bool finish_line() {
        if (line_.empty()) {
            return true;
        }
        const bool more = emit(std::move(line_));
        line_.clear();
        return more;
    }

    bool emit(std::string line) {
        if (out_.lines.size() >= max_lines_) {
            out_.truncated = true;
            return false;
        }
        out_.lines.push_back(std::move(line));
        return true;
    }

    int max_width_;
    const TextWidth& width_of_;
    std::size_t max_lines_;
    std::string line_;
    WrappedText out_;
};

} // namespace

WrappedText wrap_text(std::string_view text, int max_width, const TextWidth& width_of,
                      std::size_t max_lines) {
    Wrapper wrapper(max_width, width_of, max_lines);
    std::string_view rest = trimmed(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\r\n");
        if (!wrapper.paragraph(rest.substr(0, end))) {
            break;
        }
        if (end == std::string_view::npos) {
            break;
        }
        const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
        rest.remove_prefix(end + (crlf ? 2 : 1));
    }
    return std::move(wrapper).result();
}

} // namespace tessarin::platform
