#pragma once

class QComboBox;
class QString;

// Names a drop-down list for screen readers by what it is for, and its list of choices too. Qt on
// Linux reports a drop-down list's current value as its name and leaves its accessible name
// unused, so a screen reader's user hears "Built-in Audio" where they need "Input"; this box
// reports its accessible name as its name and its current value as its value, and keeps the
// rest a drop-down list has (its list as its child, opening it as its action).
void NameComboBox(QComboBox& box, const QString& name, const QString& listName);
