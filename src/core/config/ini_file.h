#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The settings store: named sections of key=value pairs, read from and written to one INI text.
// Sections and keys are found without regard to ASCII case; within a section the keys are kept
// sorted the same way, and written in that order. Values are kept as the raw text after "=",
// trimmed; their meaning (see setting_codec.h) is the caller's business.
class IniFile {
public:
    // Reads what it can and skips the rest: lines that are neither "[section]" nor "key=value",
    // comments (";" or "#" first), keys outside any section, and repeats of a key already read
    // in the same section (the first one wins). Never fails.
    static IniFile Parse(std::string_view text);

    // Writes the sections named in firstSections in that order (also when empty), then the other
    // sections in the order they were read or added; each is "[name]", its "key=value" lines and an
    // empty line.
    std::string Serialize(const std::vector<std::string_view>& firstSections) const;

    // The raw value, or nullptr when the section or key is missing.
    const std::string* Value(std::string_view section, std::string_view key) const;
    // Sets the value, adding section and key as needed; the key is then spelled as given here.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    bool Empty() const { return sections_.empty(); }

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::map<std::string, Entry> entries;  // by the key in ASCII lower case
    };

    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;
    Section& AddSection(std::string_view name);

    std::vector<Section> sections_;               // in the order read or added
    std::map<std::string, size_t> sectionIndex_;  // folded name -> position in sections_
};
