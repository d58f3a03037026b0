#pragma once

#include <cstddef>
#include <string>

namespace vth {

// Our stand-in for the Windows private-profile calls on the GBK files beside the program.
// Section, key, value and default are UTF-8 in memory; the file's bytes stay GBK.
// Matching follows Windows: section and key names compare without regard to ASCII case,
// whitespace around names and values is dropped, lines starting with ';' are comments,
// and the first matching key line of the file wins.
class IniFile {
public:
    struct Value {
        std::string text;
        bool cut = false;  // the file's value had more than readSize − 1 bytes
    };

    // The value cut to readSize − 1 GBK bytes (never splitting a double-byte character);
    // a value in matching quotes loses them first. The default, cut the same way, when
    // the file, section or key is missing or the value is not valid GBK.
    static std::string GetString(const std::string& path, const std::string& section,
                                 const std::string& key, const std::string& defaultValue,
                                 std::size_t readSize);

    // GetString's value, telling whether the read size cut the file's value (a default
    // is never reported as cut, nor anything at read size 0), so a caller can name a
    // value it could not take whole.
    static Value Read(const std::string& path, const std::string& section,
                      const std::string& key, const std::string& defaultValue,
                      std::size_t readSize);

    // Sets one key and leaves every other byte of the file as it was; adds the key to
    // its section, or the section to the end of the file, or creates the file, as
    // needed. The new content replaces the file in one rename. False on an I/O error,
    // on text with no GBK form, and on a line break in any argument.
    static bool WriteString(const std::string& path, const std::string& section,
                            const std::string& key, const std::string& value);
};

}  // namespace vth
