#include "gui/journal/progress_window.h"

#include <algorithm>
#include <cmath>

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include "core/config/settings.h"
#include "core/journal/journal_progress.h"
#include "core/journal/journal_store.h"
#include "core/util/clock.h"

namespace {

constexpr qint64 kWeekMs = qint64{7} * 24 * 60 * 60 * 1000;
constexpr qint64 kHalfWeekMs = kWeekMs / 2;
// Beyond this many weeks the points would hide the lines.
constexpr size_t kMostWeeksWithPoints = 60;

QLineSeries* AddSeries(QChart* chart, const char* name, const char* caption) {
    auto* series = new QLineSeries(chart);
    series->setObjectName(name);
    series->setName(caption);
    chart->addSeries(series);
    return series;
}

QChartView* AddChart(QWidget* parent, const char* name, const char* title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(200);
    return view;
}

// A time axis by weeks and a count axis from 0, shared by every series of the chart.
void AddAxes(QChart* chart) {
    auto* x = new QDateTimeAxis(chart);
    x->setFormat("d MMM yyyy");
    x->setTickCount(5);
    auto* y = new QValueAxis(chart);
    y->setLabelFormat("%d");
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
}

// Whole-number ticks, about five of them, from 0 to above `most` (a line at the top edge would
// be hidden by the frame).
void SetCountRange(QChart* chart, int most) {
    auto* y = static_cast<QValueAxis*>(chart->axes(Qt::Vertical).constFirst());
    const int top = most + 1;
    const int step = std::max(1, (top + 4) / 5);
    y->setTickInterval(step);
    const int ticks = (top + step - 1) / step;
    y->setRange(0, ticks * step);
}

void SetTimeRange(QChart* chart, qint64 fromMs, qint64 toMs) {
    chart->axes(Qt::Horizontal)
        .constFirst()
        ->setRange(QDateTime::fromMSecsSinceEpoch(fromMs), QDateTime::fromMSecsSinceEpoch(toMs));
}

}  // namespace

ProgressWindow::ProgressWindow(JournalStore& journal, const Clock& clock, Settings& settings,
                               std::function<void()> saveSettings, QWidget* parent)
    : QWidget(parent, Qt::Window),
      journal_(journal),
      clock_(clock),
      settings_(settings),
      saveSettings_(std::move(saveSettings)) {
    setObjectName("ProgressWindow");
    setWindowTitle("Progress");
    auto* layout = new QVBoxLayout(this);
    error_ = new QLabel(this);
    error_->setObjectName("JournalErrorText");
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(error_);

    content_ = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    rate_ = new QLabel(content_);
    rate_->setObjectName("RateText");
    contentLayout->addWidget(rate_);

    nightsView_ = AddChart(content_, "NightsChart", "Nights per week");
    nightsSeries_ = AddSeries(nightsView_->chart(), "NightsSeries", "Nights");
    lucidSeries_ = AddSeries(nightsView_->chart(), "LucidNightsSeries", "Lucid nights");
    wakeUpsSeries_ = AddSeries(nightsView_->chart(), "WakeUpsSeries", "Woken by a cue");
    AddAxes(nightsView_->chart());
    contentLayout->addWidget(nightsView_, 1);
    cuesView_ = AddChart(content_, "CuesChart", "Cues per week");
    cuesSeries_ = AddSeries(cuesView_->chart(), "CuesSeries", "Cues");
    AddAxes(cuesView_->chart());
    contentLayout->addWidget(cuesView_, 1);

    auto* adviceRow = new QHBoxLayout;
    adviceText_ = new QLabel(content_);
    adviceText_->setObjectName("AdviceText");
    adviceText_->setWordWrap(true);
    apply_ = new QPushButton("&Apply", content_);
    apply_->setObjectName("ButtonApplyAdvice");
    apply_->setToolTip("Set the chime and message volumes to those proposed, and save them");
    connect(apply_, &QPushButton::clicked, this, &ProgressWindow::ApplyAdvice);
    adviceRow->addWidget(adviceText_, 1);
    adviceRow->addWidget(apply_);
    contentLayout->addLayout(adviceRow);
    layout->addWidget(content_, 1);
    resize(640, 600);
}

void ProgressWindow::Reload() {
    try {
        ShowNights(journal_.Nights(0, clock_.Now() + 1));
    } catch (const JournalError& error) {
        ShowError(
            QString("The dream journal cannot be read: %1").arg(QString::fromUtf8(error.what())));
    }
    show();
    raise();
    activateWindow();
}

void ProgressWindow::ShowNights(std::vector<JournalNight> nights) {
    nights_ = std::move(nights);
    error_->hide();
    content_->show();

    const std::vector<WeekProgress> weeks = WeeklyProgress(nights_);
    QList<QPointF> nightPoints, lucidPoints, wakeUpPoints, cuePoints;
    for (QList<QPointF>* points : {&nightPoints, &lucidPoints, &wakeUpPoints, &cuePoints}) {
        points->reserve(static_cast<qsizetype>(weeks.size()));
    }
    int mostNights = 0;
    int mostCues = 0;
    for (const WeekProgress& week : weeks) {
        // Each week's point sits in the middle of its week.
        const double x = static_cast<double>(week.weekStart * 1000 + kHalfWeekMs);
        nightPoints.append({x, static_cast<double>(week.nights)});
        lucidPoints.append({x, static_cast<double>(week.lucidNights)});
        wakeUpPoints.append({x, static_cast<double>(week.wakeUps)});
        cuePoints.append({x, static_cast<double>(week.cues)});
        mostNights = std::max(mostNights, week.nights);
        mostCues = std::max(mostCues, week.cues);
    }
    const bool points = weeks.size() <= kMostWeeksWithPoints;
    for (const auto& [series, data] :
         {std::pair{nightsSeries_, &nightPoints}, std::pair{lucidSeries_, &lucidPoints},
          std::pair{wakeUpsSeries_, &wakeUpPoints}, std::pair{cuesSeries_, &cuePoints}}) {
        series->replace(*data);
        series->setPointsVisible(points);
    }
    const qint64 from =
        weeks.empty() ? clock_.Now() * 1000 - kWeekMs : weeks.front().weekStart * 1000;
    const qint64 to = weeks.empty() ? clock_.Now() * 1000 : weeks.back().weekStart * 1000 + kWeekMs;
    for (QChartView* view : {nightsView_, cuesView_}) {
        SetTimeRange(view->chart(), from, to);
    }
    SetCountRange(nightsView_->chart(), mostNights);
    SetCountRange(cuesView_->chart(), mostCues);

    rate_->setText(QString::fromStdString(LucidRateText(nights_)));
    ShowAdvice();
}

void ProgressWindow::ShowAdvice() {
    advice_ = AdviseVolumes(nights_, CurrentVolumes{static_cast<int>(settings_.Int(kChimeVolume)),
                                                    static_cast<int>(settings_.Int(kMessageVolume)),
                                                    static_cast<int>(settings_.Int(kVolumeCap))});
    adviceText_->setText(QString::fromStdString(advice_.text));
    adviceText_->setVisible(advice_.kind != VolumeAdvice::Kind::None);
    apply_->setVisible(advice_.canApply);
}

void ProgressWindow::ApplyAdvice() {
    if (!advice_.canApply) {
        return;
    }
    const VolumeAdvice applied = advice_;
    settings_.SetInt(kChimeVolume, applied.chimePercent);
    settings_.SetInt(kMessageVolume, applied.messagePercent);
    saveSettings_();
    // The nights so far were at the old volumes: the advice waits for new ones.
    ShowAdvice();
    adviceText_->setText(QString("The volumes are now chime %1 %, message %2 %.")
                             .arg(applied.chimePercent)
                             .arg(applied.messagePercent));
    adviceText_->show();
}

void ProgressWindow::ShowError(const QString& text) {
    content_->hide();
    error_->setText(text);
    error_->show();
}
