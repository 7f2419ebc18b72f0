// Reading a PDF back with poppler's tools: its pages and their sizes, its
// text, and the box of every word (pdftotext -bbox), in points from each
// page's top left corner.
#pragma once

#include "dos/spawn_command.hpp"

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace pdf_tools {

// Why the tools cannot be used here; empty when they can.
inline std::string missing() {
    for (const char* tool : {"pdftotext", "pdfinfo", "pdffonts"})
        if (dos::find_program(tool).empty())
            return std::string(tool) + " is not installed (package poppler-utils)";
    return "";
}

inline std::string run(const char* tool, std::vector<std::string> args) {
    args.insert(args.begin(), tool);
    return dos::run_command(dos::find_program(tool), args, -1, 60000).output;
}

// The text of the whole document, as pdftotext reads it.
inline std::string text(const std::string& pdf) {
    return run("pdftotext", {"-enc", "UTF-8", pdf, "-"});
}

// The names of the fonts the document uses.
inline std::string fonts(const std::string& pdf) {
    return run("pdffonts", {pdf});
}

struct Page {
    double width, height;
};

struct Word {
    int page; // from 0
    double left, top, right, bottom;
    std::string text;
};

struct Layout {
    std::vector<Page> pages;
    std::vector<Word> words;
    // The first word of that text, or nullptr.
    const Word* find(const std::string& wanted) const {
        for (const Word& w : words)
            if (w.text == wanted)
                return &w;
        return nullptr;
    }
};

inline std::string unescaped(std::string s) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (auto [from, to] : entities)
        for (std::string::size_type at; (at = s.find(from)) != std::string::npos;)
            s.replace(at, std::string(from).size(), to);
    return s;
}

inline Layout layout(const std::string& pdf) {
    Layout out;
    std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
    std::regex word(
        R"re(<word xMin="(-?[0-9.]+)" yMin="(-?[0-9.]+)" xMax="(-?[0-9.]+)" yMax="(-?[0-9.]+)">(.*)</word>)re");
    std::istringstream lines(run("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"}));
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, page))
            out.pages.push_back({std::stod(m[1]), std::stod(m[2])});
        else if (std::regex_search(line, m, word))
            out.words.push_back({static_cast<int>(out.pages.size()) - 1, std::stod(m[1]),
                                 std::stod(m[2]), std::stod(m[3]), std::stod(m[4]),
                                 unescaped(m[5])});
    }
    return out;
}

} // namespace pdf_tools
