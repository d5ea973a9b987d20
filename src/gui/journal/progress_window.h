#pragma once

#include <functional>
#include <optional>
#include <string>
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
class QThread;
class Settings;

// The progress window: the journal's nights as charts by week (nights, lucid nights and wake-ups
// in one chart, cues in another, since cues run to several a night), the lucid-night rate of the
// last 7 and 30 cued nights, where fair nights were used the rate with cues beside the rate
// without, and the advice on the cue volumes with an Apply button that sets the
// chime and message volumes and saves the settings.
//
// Not modal. A journal that cannot be read is said in the window instead of the charts.
//
// The charts and the fair-night comparison take every night of the journal (3,650 over ten years,
// 100 ms and more to read), so the journal is read on a thread of its own: the window says
// "Reading the journal..." meanwhile and fills in when the read is done. The journal's calls are
// used from that thread, one read at a time; a window destroyed during a read waits for it.
class ProgressWindow : public QWidget {
    Q_OBJECT

public:
    // `saveSettings` saves the settings to their file, as the options dialog's OK does.
    ProgressWindow(JournalStore& journal, const Clock& clock, Settings& settings,
                   std::function<void()> saveSettings, QWidget* parent = nullptr);

    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    ~ProgressWindow() override;

    // Shows the window and reads every night up to now from the journal, off the window's
    // thread; shows them when read. A reload during a read reads again after it.
    void Reload();
    // Draws the nights (oldest first) and the advice for the current volumes. The nights are kept
    // for the advice after an Apply (taken by value, so a caller done with them moves them in).
    void ShowNights(std::vector<JournalNight> nights);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void StartRead();
    void ReadDone();
    void ShowAdvice();
    void ApplyAdvice();
    void ShowError(const QString& text);

    JournalStore& journal_;
    const Clock& clock_;
    Settings& settings_;
    std::function<void()> saveSettings_;
    std::vector<JournalNight> nights_;
    VolumeAdvice advice_;
    QThread* reader_ = nullptr;  // the read under way, or null
    bool readAgain_ = false;     // a reload came during the read
    // What the reader found; touched by the window's thread only once the reader has ended.
    std::vector<JournalNight> read_;
    std::optional<std::string> readError_;

    QLabel* reading_;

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
