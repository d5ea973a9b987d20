/*
 * Parses INI text into IniFile's sections and writes them back. sections_ keeps sections in the
 * order met, and sectionIndex_ maps each lowercased name to its position there, so the two must
 * always change together. The entries of each section are keyed by the lowercased key, while each
 * Entry keeps the spelling to write back. Parse and SetValue fill the store, Value reads it and
 * Serialize renders it.
 */
#include "core/config/ini_file.h"

#include <algorithm>

#include "core/util/text_utils.h"

// Keys are ordered by their bytes with A-Z read as a-z, so "CheckBox_FullSizeDock" comes before
// "CheckBoxAlertSound" whatever the spelling in the file, and a given set of keys always comes out
// in the same order.

namespace {

std::string Folded(std::string_view text) {
    return LowerAscii(std::string(text));
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Folded(a) == Folded(b);
}

// Blanks, tabs and carriage returns are cut from both ends, so "\r\n" line ends leave no "\r" in
// keys or values; an all-blank text gives an empty view.
std::string_view TrimmedView(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);  // a byte-order mark left by some editors
    }
    std::string currentName;
    bool inSection = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = TrimmedView(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        // A header such as "[ Main ] x" names the section "Main", because text after the last "]"
        // is ignored. A repeated header reopens the existing section instead of adding a second
        // one.
        if (line[0] == '[') {
            const size_t close = line.rfind(']');
            if (close == std::string_view::npos) {
                continue;  // not a header; the lines below stay in the current section
            }
            currentName = std::string(TrimmedView(line.substr(1, close - 1)));
            inSection = true;
            if (ini.FindSection(currentName) == nullptr) {
                ini.AddSection(currentName);
            }
            continue;
        }
        // Only the first "=" splits the line, so "a=b=c" gives the key "a" and the value "b=c".
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || !inSection) {
            continue;
        }
        const std::string_view key = TrimmedView(line.substr(0, equals));
        if (key.empty()) {
            continue;
        }
        // try_emplace keeps the first of repeated keys.
        ini.FindSection(currentName)
            ->entries.try_emplace(
                Folded(key),
                Entry{std::string(key), std::string(TrimmedView(line.substr(equals + 1)))});
    }
    return ini;
}

std::string IniFile::Serialize(const std::vector<std::string_view>& firstSections) const {
    std::string text;
    auto write = [&text](std::string_view name, const Section* section) {
        text += '[';
        text += name;
        text += "]\n";
        if (section != nullptr) {
            for (const auto& [folded, entry] : section->entries) {
                text += entry.key + "=" + entry.value + "\n";
            }
        }
        text += '\n';
    };
    // Listed sections come first even when they are absent, written as a bare header. The loop
    // below matches names without regard to case, so a listed section is not written again.
    for (const std::string_view name : firstSections) {
        write(name, FindSection(name));
    }
    for (const Section& section : sections_) {
        const bool listed =
            std::any_of(firstSections.begin(), firstSections.end(),
                        [&](std::string_view name) { return EqualNoCase(name, section.name); });
        if (!listed) {
            write(section.name, &section);
        }
    }
    return text;
}

const std::string* IniFile::Value(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (found == nullptr) {
        return nullptr;
    }
    const auto at = found->entries.find(Folded(key));
    return at == found->entries.end() ? nullptr : &at->second.value;
}

void IniFile::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    Section* found = FindSection(section);
    if (found == nullptr) {
        found = &AddSection(section);
    }
    // insert_or_assign replaces the whole Entry. A key read as "Volume" and then set as "VOLUME"
    // is therefore written back as "VOLUME".
    found->entries.insert_or_assign(Folded(key), Entry{std::string(key), std::string(value)});
}

// The pointer aims into sections_, so it stays valid only until the next AddSection, whose
// push_back may move the sections.
IniFile::Section* IniFile::FindSection(std::string_view name) {
    const auto at = sectionIndex_.find(Folded(name));
    return at == sectionIndex_.end() ? nullptr : &sections_[at->second];
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    const auto at = sectionIndex_.find(Folded(name));
    return at == sectionIndex_.end() ? nullptr : &sections_[at->second];
}

IniFile::Section& IniFile::AddSection(std::string_view name) {
    // The current size becomes the new section's position before push_back puts it there. Callers
    // check FindSection first, because for a name already indexed, emplace would leave the index
    // pointing at the older section.
    sectionIndex_.emplace(Folded(name), sections_.size());
    sections_.push_back(Section{std::string(name), {}});
    return sections_.back();
}
