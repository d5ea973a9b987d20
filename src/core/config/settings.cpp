/*
 * Holds one typed value per settings-table row and tells listeners whenever a value really
 * changes. Every write, whether typed, decoded from file text or a reset, ends in Store, which
 * compares, stores and then notifies with the row's control name. values_ follows the table's
 * order, so a key's index or a row's position picks its value. The options-dialog placement is
 * kept apart from the table and reports its own control name.
 */
#include "core/config/settings.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "core/config/setting_codec.h"

// Listeners cannot be registered yet, so these defaults notify no one.
Settings::Settings() {
    for (const SettingEntry& entry : SettingsTable()) {
        values_.push_back(DefaultValue(entry));
    }
}

// Defaults are table text decoded with the file codec. A Bool or Int default that does not parse
// falls back to false or 0. The Int is also checked against the row's minValue and maxValue.
Settings::Value Settings::DefaultValue(const SettingEntry& entry) {
    switch (entry.kind) {
        case SettingKind::Bool:
            return DecodeBool(entry.defaultValue).value_or(false);
        case SettingKind::Int:
            return DecodeInt(entry.defaultValue, entry.minValue, entry.maxValue).value_or(0);
        case SettingKind::Text:
            return DecodeText(entry.defaultValue);
        case SettingKind::Lines:
            return DecodeLines(entry.defaultValue);
    }
    return false;
}

// The entry's kind picks which typed key is built from it, and that key's index() is its position
// in values_.
size_t Settings::IndexOf(const SettingEntry& entry) {
    switch (entry.kind) {
        case SettingKind::Bool:
            return BoolKey::Of(entry).index();
        case SettingKind::Int:
            return IntKey::Of(entry).index();
        case SettingKind::Text:
            return TextKey::Of(entry).index();
        case SettingKind::Lines:
            return LinesKey::Of(entry).index();
    }
    throw std::invalid_argument("unknown kind of setting");
}

bool Settings::Bool(BoolKey key) const {
    return std::get<bool>(values_[key.index()]);
}

void Settings::SetBool(BoolKey key, bool value) {
    Store(key.index(), value);
}

long long Settings::Int(IntKey key) const {
    return std::get<long long>(values_[key.index()]);
}

void Settings::SetInt(IntKey key, long long value) {
    // A value is stored only when InRange answers with one; an empty answer keeps the current
    // value.
    if (const auto held = InRange(key.entry(), value)) {
        Store(key.index(), *held);
    }
}

std::string Settings::Text(TextKey key) const {
    return std::get<std::string>(values_[key.index()]);
}

void Settings::SetText(TextKey key, const std::string& value) {
    Store(key.index(), value);
}

std::vector<std::string> Settings::Lines(LinesKey key) const {
    return std::get<std::vector<std::string>>(values_[key.index()]);
}

void Settings::SetLines(LinesKey key, const std::vector<std::string>& lines) {
    // Normalizing before Store means the equality check and later reads both see one line per
    // element.
    Store(key.index(), NormalizeLines(lines));
}

void Settings::SetOptionsPlacement(const WindowPlacement& placement) {
    // An unchanged placement returns early, so listeners hear only real changes.
    if (placement == formPlacement_) {
        return;
    }
    formPlacement_ = placement;
    Notify(kOptionsPlacementControl);
}

std::string Settings::Encoded(const SettingEntry& entry) const {
    const Value& value = values_[IndexOf(entry)];
    switch (entry.kind) {
        case SettingKind::Bool:
            return EncodeBool(std::get<bool>(value));
        case SettingKind::Int:
            return EncodeInt(std::get<long long>(value));
        case SettingKind::Text:
            return EncodeText(std::get<std::string>(value));
        case SettingKind::Lines:
            return EncodeLines(std::get<std::vector<std::string>>(value));
    }
    return "";
}

bool Settings::SetEncoded(const SettingEntry& entry, std::string_view text) {
    const size_t index = IndexOf(entry);
    switch (entry.kind) {
        case SettingKind::Bool:
            if (const auto value = DecodeBool(text)) {
                Store(index, *value);
                return true;
            }
            return false;
        case SettingKind::Int:
            // Parsing over the full long long range first means any digit text reads, and InRange
            // alone then decides whether the row holds or refuses it.
            if (const auto value = DecodeInt(text, LLONG_MIN, LLONG_MAX)) {
                if (const auto held = InRange(entry, *value)) {
                    Store(index, *held);
                    return true;
                }
            }
            return false;
        case SettingKind::Text:
            // Text and line lists accept any text, so these two kinds always answer true.
            Store(index, DecodeText(text));
            return true;
        case SettingKind::Lines:
            Store(index, DecodeLines(text));
            return true;
    }
    return false;
}

void Settings::ResetToDefaults() {
    // Position i matches values_ because both follow the table, and each Store notifies only for
    // values that differ from the default.
    const auto table = SettingsTable();
    for (size_t i = 0; i < table.size(); ++i) {
        Store(i, DefaultValue(table[i]));
    }
    SetOptionsPlacement(WindowPlacement{});
}

int Settings::AddListener(Listener listener) {
    listeners_.emplace_back(nextListenerId_, std::move(listener));
    // Ids start at 1 and only ever increase, so a removed id is not handed out again.
    return nextListenerId_++;
}

void Settings::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void Settings::Store(size_t index, Value value) {
    // Variant equality compares both alternative and value; an equal value neither stores nor
    // notifies.
    if (values_[index] == value) {
        return;
    }
    values_[index] = std::move(value);
    // Listeners run after the new value is in place, so a listener that reads it gets the new one.
    Notify(SettingsTable()[index].control);
}

void Settings::Notify(std::string_view control) {
    // A copy, so listeners may add or remove listeners while being called; one removed during
    // this round is not called any more.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) {
        const bool stillThere =
            std::any_of(listeners_.begin(), listeners_.end(),
                        [id = id](const auto& entry) { return entry.first == id; });
        if (stillThere) {
            listener(control);
        }
    }
}
