#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "core/journal/journal_advice.h"
#include "core/journal/journal_records.h"

class Clock;
class JournalStore;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QPushButton;
class Settings;

// The progress window: the journal's nights as charts by week (nights, lucid nights and wake-ups
// in one chart, cues in another, since cues run to several a night), the lucid-night rate of the
// last 7 and 30 cued nights, where fair nights were used the rate with cues beside the rate
// without, and the advice on the cue volumes with an Apply button that sets the
// chime and message volumes and saves the settings.
//
// Not modal. A journal that cannot be read is said in the window instead of the charts.
class ProgressWindow : public QWidget {
    Q_OBJECT

public:
    // `saveSettings` saves the settings to their file, as the options dialog's OK does.
    ProgressWindow(JournalStore& journal, const Clock& clock, Settings& settings,
                   std::function<void()> saveSettings, QWidget* parent = nullptr);

    // Reads every night up to now from the journal and shows them; shows the window.
    void Reload();
    // Draws the nights (oldest first) and the advice for the current volumes. The nights are kept
    // for the advice after an Apply (taken by value, so a caller done with them moves them in).
    void ShowNights(std::vector<JournalNight> nights);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowAdvice();
    void ApplyAdvice();
    void ShowError(const QString& text);

    JournalStore& journal_;
    const Clock& clock_;
    Settings& settings_;
    std::function<void()> saveSettings_;
    std::vector<JournalNight> nights_;
    VolumeAdvice advice_;

    QLabel* error_;
    QWidget* content_;  // everything but the error
    QLabel* rate_;
    QLabel* fair_;
    QChartView* nightsView_;
    QChartView* cuesView_;
    QLineSeries* nightsSeries_;
    QLineSeries* lucidSeries_;
    QLineSeries* wakeUpsSeries_;
    QLineSeries* cuesSeries_;
    QLabel* adviceText_;
    QPushButton* apply_;
};
