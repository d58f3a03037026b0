#pragma once
// A PDF as poppler's command-line tools (poppler-utils) see it: its text, page count and
// fonts, for the tests of the PDF export and the print.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace vth::test {

// Standard output of a shell command; empty when it could not run.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

inline std::string quoted(const std::string& path) {
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The text of pages first..last (0: to the end), in reading order and layout.
inline std::string pdfText(const std::string& path, int first = 1, int last = 0) {
    std::string cmd = "pdftotext -layout -f " + std::to_string(first);
    if (last > 0)
        cmd += " -l " + std::to_string(last);
    return commandOutput(cmd + " " + quoted(path) + " - 2>/dev/null");
}

// A field of pdfinfo ("Pages", "Title", "PDF version", "Page size"), empty when absent.
inline std::string pdfInfo(const std::string& path, const std::string& field) {
    std::istringstream in(commandOutput("pdfinfo " + quoted(path) + " 2>/dev/null"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            const size_t v = line.find_first_not_of(' ', field.size() + 1);
            return v == std::string::npos ? std::string() : line.substr(v);
        }
    }
    return {};
}

struct PdfFont {
    std::string name;
    bool embedded;
};

inline std::vector<PdfFont> pdfFonts(const std::string& path) {
    std::istringstream in(commandOutput("pdffonts " + quoted(path) + " 2>/dev/null"));
    std::vector<PdfFont> fonts;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (++n <= 2)
            continue;  // the heading and its rule
        std::istringstream f(line);
        std::vector<std::string> words;
        for (std::string w; f >> w;) words.push_back(w);
        // name, type (one or more words), encoding, emb, sub, uni, object, generation
        if (words.size() >= 7)
            fonts.push_back({words.front(), words[words.size() - 5] == "yes"});
    }
    return fonts;
}

}  // namespace vth::test
