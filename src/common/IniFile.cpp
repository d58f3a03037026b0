#include "common/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <utility>

#include "common/Gbk.h"

namespace vth {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Lead byte of a GBK double-byte character. Its trail byte may be anything from 0x40
// to 0xFE, ASCII letters, '[', ']' and '\' included, so names are walked by character.
bool isLead(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0xFE;
}

std::size_t charLength(std::string_view s, std::size_t i) {
    return isLead(s[i]) && i + 1 < s.size() ? 2 : 1;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Windows compares profile names without case; only single-byte letters have one.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size();) {
        const std::size_t n = charLength(a, i);
        if (n == 2) {
            if (a.compare(i, 2, b, i, 2) != 0)
                return false;
        } else if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
        i += n;
    }
    return true;
}

std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\''))
        return v.substr(1, v.size() - 2);
    return v;
}

// At most maxBytes bytes; a double-byte character that does not fit is dropped whole.
std::string_view cutGbk(std::string_view s, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t n = charLength(s, i);
        if (i + n > maxBytes)
            break;
        i += n;
    }
    return s.substr(0, i);
}

enum class LineKind { Blank, Comment, Section, Entry, Other };

struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;   // end of the content, before "\r\n" or "\n"
    std::size_t next = 0;  // start of the following line
    LineKind kind = LineKind::Blank;
    std::string_view name;     // section or key name, trimmed
    std::size_t nameEnd = 0;   // file offset just past the key name
    std::string_view value;    // trimmed, quotes still on
};

Line parseLine(std::string_view text, std::size_t begin) {
    Line l;
    l.begin = begin;
    const std::size_t nl = text.find('\n', begin);
    l.next = nl == std::string_view::npos ? text.size() : nl + 1;
    l.end = nl == std::string_view::npos ? text.size() : nl;
    if (l.end > begin && text[l.end - 1] == '\r')
        --l.end;

    const std::string_view raw = text.substr(begin, l.end - begin);
    const std::string_view content = trim(raw);
    if (content.empty())
        return l;
    if (content.front() == ';') {
        l.kind = LineKind::Comment;
        return l;
    }
    if (content.front() == '[') {
        std::size_t i = 1;
        while (i < content.size() && content[i] != ']')
            i += charLength(content, i);
        l.kind = LineKind::Section;
        l.name = trim(content.substr(1, i - 1));
        return l;
    }
    // '=' is below 0x40, so it is never the trail byte of a double-byte character.
    const std::size_t eq = raw.find('=');
    if (eq == std::string_view::npos) {
        l.kind = LineKind::Other;
        return l;
    }
    l.kind = LineKind::Entry;
    const std::string_view left = raw.substr(0, eq);
    l.name = trim(left);
    const std::size_t leading = left.find_first_not_of(" \t\r\v\f");
    l.nameEnd = begin + (leading == std::string_view::npos ? 0 : leading) + l.name.size();
    l.value = trim(raw.substr(eq + 1));
    return l;
}

struct Location {
    bool sectionFound = false;
    std::size_t insertAt = 0;  // just after the last line of the first matching section
    std::optional<Line> key;
};

// Sections of the same name count as one, in file order, so a reader and a writer agree
// on which line holds a key even in a file edited by hand.
Location locate(std::string_view text, std::string_view section, std::string_view key) {
    Location loc;
    bool inSection = false;
    bool inFirst = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const Line l = parseLine(text, pos);
        pos = l.next;
        switch (l.kind) {
        case LineKind::Section:
            inSection = sameName(l.name, section);
            inFirst = inSection && !loc.sectionFound;
            if (inFirst) {
                loc.sectionFound = true;
                loc.insertAt = l.next;
            }
            break;
        case LineKind::Entry:
            if (inSection && sameName(l.name, key)) {
                loc.key = l;
                return loc;
            }
            [[fallthrough]];
        case LineKind::Other:
            if (inFirst)
                loc.insertAt = l.next;
            break;
        case LineKind::Blank:
        case LineKind::Comment:
            break;
        }
    }
    return loc;
}

enum class ReadResult { Ok, Missing, Error };

ReadResult readWhole(const std::string& path, std::string& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Error;
    char buf[8192];
    ReadResult result = ReadResult::Ok;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            result = ReadResult::Error;
            break;
        }
    }
    ::close(fd);
    return result;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// umask() can only be read by changing it, which races with other threads creating files.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 022;
}

// Temp file beside the target, then rename: a crash leaves the old file or the new one,
// never half of sys.ini.
bool replaceFile(const std::string& path, std::string_view text) {
    namespace fs = std::filesystem;
    fs::path file(path);
    std::error_code ec;
    if (fs::is_symlink(file, ec)) {
        fs::path real = fs::canonical(file, ec);
        if (!ec)
            file = real;
    }
    struct stat st {};
    const bool existed = ::stat(file.c_str(), &st) == 0;
    const mode_t mode = existed ? (st.st_mode & 07777) : (0666 & ~currentUmask());
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();

    std::string tmp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, text) && ::fchmod(fd, mode) == 0;
    if (ok && existed && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Only root may hand a file to someone else; the owner running us keeps it.
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// New lines follow the file's own ending; a new or one-line file gets the Windows one.
std::string lineEnding(std::string_view text) {
    const std::size_t nl = text.find('\n');
    if (nl != std::string_view::npos && (nl == 0 || text[nl - 1] != '\r'))
        return "\n";
    return "\r\n";
}

bool hasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

std::string IniFile::GetString(const std::string& path, const std::string& section,
                               const std::string& key, const std::string& defaultValue,
                               std::size_t readSize) {
    return Read(path, section, key, defaultValue, readSize).text;
}

IniFile::Value IniFile::Read(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& defaultValue,
                             std::size_t readSize) {
    if (readSize == 0)
        return {};
    const std::size_t limit = readSize - 1;
    const auto sectionGbk = utf8ToGbk(section);
    const auto keyGbk = utf8ToGbk(key);
    std::string text;
    if (sectionGbk && keyGbk && readWhole(path, text) == ReadResult::Ok) {
        const Location loc = locate(text, trim(*sectionGbk), trim(*keyGbk));
        if (loc.key) {
            const std::string_view whole = unquote(loc.key->value);
            const std::string_view kept = cutGbk(whole, limit);
            if (auto value = gbkToUtf8(kept))
                return {std::move(*value), kept.size() < whole.size()};
        }
    }
    if (const auto def = utf8ToGbk(defaultValue)) {
        if (auto value = gbkToUtf8(cutGbk(*def, limit)))
            return {std::move(*value), false};
    }
    return {defaultValue, false};
}

bool IniFile::WriteString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& value) {
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        section.find(']') != std::string::npos || key.find('=') != std::string::npos)
        return false;
    const auto sectionGbk = utf8ToGbk(section);
    const auto keyGbk = utf8ToGbk(key);
    const auto valueGbk = utf8ToGbk(value);
    if (!sectionGbk || !keyGbk || !valueGbk)
        return false;
    const std::string_view sectionName = trim(*sectionGbk);
    const std::string_view keyName = trim(*keyGbk);
    // A key read back as a comment or a section header would never be found again.
    if (sectionName.empty() || keyName.empty() || keyName.front() == ';' ||
        keyName.front() == '[')
        return false;

    std::string text;
    if (readWhole(path, text) == ReadResult::Error)
        return false;
    const std::string original = text;
    const std::string eol = lineEnding(text);
    const Location loc = locate(text, sectionName, keyName);
    if (loc.key) {
        // The key keeps its spelling and indentation from the file.
        text.replace(loc.key->nameEnd, loc.key->end - loc.key->nameEnd, "=" + *valueGbk);
    } else {
        const std::string entry = std::string(keyName) + "=" + *valueGbk;
        if (loc.sectionFound) {
            if (loc.insertAt == text.size() && !text.empty() && text.back() != '\n')
                text.insert(loc.insertAt, eol + entry);
            else
                text.insert(loc.insertAt, entry + eol);
        } else {
            if (!text.empty() && text.back() != '\n')
                text += eol;
            text += "[" + std::string(sectionName) + "]" + eol + entry + eol;
        }
    }
    if (text == original)
        return true;
    return replaceFile(path, text);
}

}  // namespace vth
