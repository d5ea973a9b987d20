#include "core/config/settings_table.h"

#include <string>

namespace {

using settings_table_detail::kTable;

// The file's key is the control name, in the options section followed by the property the
// control's value is ("CheckBoxOnlyOne.Checked", "ComboBox_DockMode.ItemIndex"); in the main
// section the name itself or a property of it ("MRUFiles.pFFiles").
constexpr bool KeyFitsControl(const SettingEntry& e) {
    if (e.key == e.control || e.section == SettingSection::MainWindow) {
        return e.key.substr(0, e.control.size()) == e.control;
    }
    if (e.key.substr(0, e.control.size()) != e.control) {
        return false;
    }
    const std::string_view property = e.key.substr(e.control.size());
    switch (e.kind) {
        case SettingKind::Bool:
            return property == ".Checked";
        case SettingKind::Int:
            return property == ".Value" || property == ".ItemIndex";
        case SettingKind::Text:
            return property == ".Text";
        case SettingKind::Lines:
            return property == ".Lines";
    }
    return false;
}

constexpr bool TableIsConsistent() {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (!KeyFitsControl(kTable[i]) || kTable[i].minValue > kTable[i].maxValue) {
            return false;
        }
        for (std::size_t j = i + 1; j < kTable.size(); ++j) {
            if (kTable[i].control == kTable[j].control || kTable[i].key == kTable[j].key) {
                return false;
            }
        }
    }
    return true;
}

static_assert(TableIsConsistent(), "every setting has one control name and one key that fits it");

// A field of the options dialog shows a number option; no two share a place in their group.
constexpr bool FieldsHaveAPlaceEach() {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        const NumberField& field = kTable[i].field;
        if (field.group == OptionsGroup::None) {
            continue;
        }
        if (kTable[i].kind != SettingKind::Int ||
            kTable[i].section != SettingSection::OptionsWindow || field.place < 1 ||
            field.label.empty()) {
            return false;
        }
        for (std::size_t j = i + 1; j < kTable.size(); ++j) {
            if (kTable[j].field.group == field.group && kTable[j].field.place == field.place) {
                return false;
            }
        }
    }
    return true;
}

static_assert(FieldsHaveAPlaceEach(), "each number field has a label and a place of its own");

}  // namespace

std::span<const SettingEntry> SettingsTable() {
    return kTable;
}

const SettingEntry* FindSetting(std::string_view control) {
    for (const SettingEntry& entry : kTable) {
        if (entry.control == control) {
            return &entry;
        }
    }
    return nullptr;
}

std::string_view SectionName(SettingSection section) {
    return section == SettingSection::MainWindow ? kMainWindowSection : kOptionsWindowSection;
}
