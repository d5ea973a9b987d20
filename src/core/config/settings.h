#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/config/settings_table.h"
#include "core/config/window_placement.h"

// The current value of every setting of SettingsTable(), read and written through its typed key
// (kKeepOnTop, kFirstEpisodeMinutes). The rest of the program reads a value at the moment it needs
// it; the options dialog's widgets are two-way views of it. A key names one setting of one kind,
// so a misspelt name or a read of the wrong kind does not compile.
class Settings {
public:
    // Called with the control name after its value changed (not when a value is set to what it
    // already was). The options dialog's placement reports kOptionsPlacementControl.
    using Listener = std::function<void(std::string_view control)>;

    Settings();  // every setting at its default

    bool Bool(BoolKey key) const;
    void SetBool(BoolKey key, bool value);
    // Numbers and list positions, always inside the setting's range: a number outside it is held
    // to the nearest end, or refused (the value stays) where the table says so; see InRange.
    long long Int(IntKey key) const;
    void SetInt(IntKey key, long long value);
    std::string Text(TextKey key) const;
    void SetText(TextKey key, const std::string& value);
    std::vector<std::string> Lines(LinesKey key) const;
    // Entries holding line breaks are split into several lines, as a multi-line box shows them.
    void SetLines(LinesKey key, const std::vector<std::string>& lines);

    // The options dialog's placement ("FormPlacement" in the file).
    const WindowPlacement& OptionsPlacement() const { return formPlacement_; }
    void SetOptionsPlacement(const WindowPlacement& placement);

    // The value as the settings file spells it, and back. SetEncoded answers false and keeps the
    // current value when the text does not parse as the setting's kind, or is a number its range
    // refuses; a number its range holds is taken at the nearest end ("-5" minutes reads as 0).
    std::string Encoded(const SettingEntry& entry) const;
    bool SetEncoded(const SettingEntry& entry, std::string_view text);

    // Every value back to its default (listeners are told of each change).
    void ResetToDefaults();

    // Answers an id for RemoveListener. A listener may add or remove listeners while called.
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    using Value = std::variant<bool, long long, std::string, std::vector<std::string>>;

    static size_t IndexOf(const SettingEntry& entry);
    void Store(size_t index, Value value);
    void Notify(std::string_view control);
    static Value DefaultValue(const SettingEntry& entry);

    std::vector<Value> values_;  // parallel to SettingsTable()
    WindowPlacement formPlacement_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListenerId_ = 1;
};
