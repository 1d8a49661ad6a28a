/*
 * Text is cut at line feeds first, then each paragraph is filled greedily word by word, with the
 * font measuring the whole candidate line instead of a sum of word widths. The paragraphs append
 * to one shared list. A word too wide on its own goes through breakWord, whose last piece stays
 * open as the current line, so that the next words can join it.
 */
#include <platform/ui/TextWrapping.h>

namespace ns {

namespace {

// The byte length of the UTF-8 character that starts at `at`.
std::size_t characterLength(const std::string& text, std::size_t at)
{
    // Unsigned, because bytes from 0x80 up would compare as negative where char is signed.
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    // A character cut off at the end of the text yields only the bytes that are there.
    return std::min(length, text.size() - at);
}

// Breaks a word wider than the width into pieces that fit (at least one character each).
void breakWord(const std::string& word, const Font& font, double width, std::vector<std::string>& lines, std::string& line)
{
    for (std::size_t at = 0; at < word.size();) {
        std::size_t length = characterLength(word, at);
        std::string candidate = line + word.substr(at, length);
        // An empty line takes its character even when that is too wide, so the loop moves on after
        // each flush.
        if (!line.empty() && font.sizeOfText(candidate).width > width) {
            lines.push_back(line);
            line.clear();
            continue;
        }
        line = candidate;
        at += length;
    }
}

void wrapParagraph(const std::string& paragraph, const Font& font, double width, std::vector<std::string>& lines)
{
    std::string line;
    std::size_t at = 0;
    // With `<=`, a trailing space still yields an empty last word: "a " stays "a ".
    while (at <= paragraph.size()) {
        std::size_t space = paragraph.find(' ', at);
        std::string word = paragraph.substr(at, space == std::string::npos ? std::string::npos : space - at);
        std::string candidate = line.empty() ? word : line + " " + word;
        if (font.sizeOfText(candidate).width <= width) {
            line = candidate;
        } else {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
            if (font.sizeOfText(word).width <= width)
                line = word;
            else
                breakWord(word, font, width, lines, line);
        }
        if (space == std::string::npos)
            break;
        at = space + 1;
    }
    // Pushed even when empty, so "a\n\nb" gives three lines.
    lines.push_back(line);
}

}

std::vector<std::string> wrappedLines(const std::string& text, const Font& font, double width)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (true) {
        std::size_t feed = text.find('\n', at);
        wrapParagraph(text.substr(at, feed == std::string::npos ? std::string::npos : feed - at), font, width, lines);
        if (feed == std::string::npos)
            break;
        at = feed + 1;
    }
    return lines;
}

}
