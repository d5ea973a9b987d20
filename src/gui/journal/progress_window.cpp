#include "gui/journal/progress_window.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QAction>
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>
#include <QValueAxis>

#include "core/config/settings.h"
#include "core/journal/journal_progress.h"
#include "core/journal/journal_store.h"
#include "core/util/clock.h"
#include "core/util/time_text.h"
#include "gui/desktop/night_look.h"
#include "gui/desktop/screen_fit.h"

namespace {

constexpr qint64 kWeekMs = qint64{7} * 24 * 60 * 60 * 1000;
constexpr qint64 kHalfWeekMs = kWeekMs / 2;
constexpr qint64 kHalfDayMs = qint64{12} * 60 * 60 * 1000;
constexpr int64_t kEightDays = int64_t{8} * 24 * 60 * 60;
// Beyond this many weeks the points would hide the lines.
constexpr size_t kMostWeeksWithPoints = 60;
// The most labelled week starts along the time axis; more would not fit the smallest window.
constexpr int kMostWeekLabels = 5;
// The least width of a chart with its legend beside it and its week labels whole.
constexpr int kLeastChartWidth = 460;

// How a series is drawn so that it stays in sight under the ones drawn after it when their
// values coincide (no lucid nights and no wake-ups are both a line at 0): each is wider and has
// larger points than the next, and the last is dashed.
struct SeriesLook {
    qreal width;
    Qt::PenStyle style;
    qreal markerSize;
};
constexpr SeriesLook kSeriesLooks[] = {
    {5, Qt::SolidLine, 10},
    {3, Qt::SolidLine, 7},
    {1.5, Qt::DashLine, 4},
};

QLineSeries* AddSeries(QChart* chart, const char* name, const char* caption) {
    auto* series = new QLineSeries(chart);
    series->setObjectName(name);
    series->setName(caption);
    chart->addSeries(series);
    // The theme gave it its colour as it was added.
    const auto& look =
        kSeriesLooks[std::min<size_t>(chart->series().size() - 1, std::size(kSeriesLooks) - 1)];
    QPen pen = series->pen();
    pen.setWidthF(look.width);
    pen.setStyle(look.style);
    series->setPen(pen);
    series->setMarkerSize(look.markerSize);
    return series;
}

QChartView* AddChart(QWidget* parent, const char* name, const char* title) {
    auto* chart = new QChart;
    if (IsDarkPalette(QApplication::palette())) {
        // The night look: a dark chart on the history's warm dark background.
        chart->setTheme(QChart::ChartThemeDark);
        chart->setBackgroundBrush(TextViewBase(QApplication::palette()));
    }
    chart->setTitle(title);
    // Beside the plot, not below it: the height goes to the plot and the axis labels.
    chart->legend()->setAlignment(Qt::AlignRight);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// A chart's least height: its title, the week labels, the year and a few count labels, in lines
// of its largest text. Lower, Qt Charts cuts every axis label to "..."; the window scrolls
// instead.
void KeepLabelsWhole(QChartView* view) {
    constexpr int kLines = 14;
    const QChart* chart = view->chart();
    int line = QFontMetrics(chart->titleFont()).lineSpacing();
    for (const QAbstractAxis* axis : chart->axes()) {
        line = std::max({line, QFontMetrics(axis->labelsFont()).lineSpacing(),
                         QFontMetrics(axis->titleFont()).lineSpacing()});
    }
    view->setMinimumHeight(kLines * line);
}

// A chart as a screen reader names it: its title and the lines it draws ("Nights per week chart:
// Nights, Lucid nights, Woken by a cue").
void NameForScreenReaders(QChartView* view) {
    QStringList lines;
    for (const QAbstractSeries* series : view->chart()->series()) {
        lines << series->name();
    }
    view->setAccessibleName(QString("%1 chart: %2").arg(view->chart()->title(), lines.join(", ")));
}

// A time axis labelled at week starts and a count axis from 0, shared by every series of the
// chart. The time axis is a category axis: its labels sit exactly on Mondays (an even spread of
// ticks would land on odd days, and on Sunday evening across a change of summer time).
void AddAxes(QChart* chart) {
    auto* x = new QCategoryAxis(chart);
    x->setObjectName("WeekAxis");
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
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

// The axis from the Monday `firstWeek` over `weeks` weeks (local time), labelled at every
// `step`-th Monday ("Dec 07"), the range widened to end on a labelled one. The years stand in the
// axis's title ("2026", "2026 - 2027"), so that the labels stay short enough to be read whole in
// the smallest window.
void SetWeekRange(QChart* chart, int64_t firstWeek, int weeks) {
    auto* x = static_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).constFirst());
    for (const QString& label : x->categoriesLabels()) {
        x->remove(label);
    }
    const int step = std::max(1, (weeks + kMostWeekLabels - 2) / (kMostWeekLabels - 1));
    const int shown = (weeks + step - 1) / step * step;
    const qint64 fromMs = firstWeek * 1000;
    // A label stands at the end of its category and takes the category's width: the first one's
    // category lies before the range, as wide as the others.
    x->setStartValue(static_cast<qreal>(fromMs - step * kWeekMs));
    int64_t monday = firstWeek;
    int64_t lastLabelled = firstWeek;
    for (int week = 0; week <= shown; ++week) {
        if (week % step == 0) {
            x->append(QString::fromStdString(MonthDayText(monday, false)),
                      static_cast<qreal>(monday * 1000));
            lastLabelled = monday;
        }
        monday = WeekStart(monday + kEightDays);  // the next Monday, summer time or not
    }
    const int firstYear = LocalTime(firstWeek).tm_year + 1900;
    const int lastYear = LocalTime(lastLabelled).tm_year + 1900;
    x->setTitleText(firstYear == lastYear ? QString::number(firstYear)
                                          : QString("%1 - %2").arg(firstYear).arg(lastYear));
    // Half a day of room before the first Monday: a label on the very edge is not drawn.
    x->setRange(static_cast<qreal>(fromMs - kHalfDayMs), static_cast<qreal>(lastLabelled * 1000));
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
    reading_ = new QLabel("Reading the journal\u2026", this);
    reading_->setObjectName("ReadingText");
    reading_->hide();
    layout->addWidget(reading_);

    content_ = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    rate_ = new QLabel(content_);
    rate_->setObjectName("RateText");
    contentLayout->addWidget(rate_);
    fair_ = new QLabel(content_);
    fair_->setObjectName("FairComparisonText");
    fair_->setWordWrap(true);
    fair_->setToolTip(
        "The nights chosen at random to leave out the cues, against the nights with cues, once "
        "their morning reports are kept; a skipped report is counted apart, not as a night "
        "without a lucid dream");
    fair_->hide();
    contentLayout->addWidget(fair_);

    nightsView_ = AddChart(content_, "NightsChart", "Nights per week");
    nightsSeries_ = AddSeries(nightsView_->chart(), "NightsSeries", "Nights");
    lucidSeries_ = AddSeries(nightsView_->chart(), "LucidNightsSeries", "Lucid nights");
    wakeUpsSeries_ = AddSeries(nightsView_->chart(), "WakeUpsSeries", "Woken by a cue");
    AddAxes(nightsView_->chart());
    KeepLabelsWhole(nightsView_);
    NameForScreenReaders(nightsView_);
    contentLayout->addWidget(nightsView_, 1);
    cuesView_ = AddChart(content_, "CuesChart", "Cues per week");
    cuesSeries_ = AddSeries(cuesView_->chart(), "CuesSeries", "Cues");
    AddAxes(cuesView_->chart());
    KeepLabelsWhole(cuesView_);
    NameForScreenReaders(cuesView_);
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
    // On a small or scaled screen the charts scroll rather than shrink until their axis labels
    // are cut to "...": the window is as small as the screen needs, the charts never smaller than
    // their labels need. The charts take the focus and are scrolled into view with it.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("ProgressScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content_);
    layout->addWidget(scroll, 1);
    // At least the rate and one chart in view, and as wide as the charts need.
    content_->setMinimumWidth(kLeastChartWidth);
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout->contentsMargins();
    setMinimumSize(kLeastChartWidth + bar + margins.left() + margins.right(),
                   rate_->sizeHint().height() + contentLayout->spacing() +
                       nightsView_->minimumHeight() + margins.top() + margins.bottom());
    resize(640, 560);

    // Esc and Ctrl+W close it, as a secondary window of the desktop's programs.
    auto* closeWindow = new QAction(this);
    closeWindow->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    closeWindow->setShortcutContext(Qt::WindowShortcut);
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    addAction(closeWindow);
}

void ProgressWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FitToScreen(this);
}

ProgressWindow::~ProgressWindow() {
    if (reader_ != nullptr) {
        // The reader uses this window's members; its "done" is dropped with the window.
        reader_->wait();
        delete reader_;
    }
}

void ProgressWindow::Reload() {
    StartRead();
    show();
    raise();
    activateWindow();
}

void ProgressWindow::StartRead() {
    if (reader_ != nullptr) {
        readAgain_ = true;
        return;
    }
    reading_->show();
    const int64_t to = clock_.Now() + 1;
    reader_ = QThread::create([this, to] {
        try {
            read_ = journal_.Nights(0, to);
            readError_.reset();
        } catch (const JournalError& error) {
            read_.clear();
            readError_ = error.what();
        }
    });
    // Queued to the window's thread, and dropped if the window goes first.
    connect(reader_, &QThread::finished, this, &ProgressWindow::ReadDone);
    reader_->start();
}

void ProgressWindow::ReadDone() {
    reader_->wait();  // it has ended already: `finished` is its last word
    delete reader_;
    reader_ = nullptr;
    if (readAgain_) {
        readAgain_ = false;
        StartRead();
        return;
    }
    reading_->hide();
    if (readError_) {
        ShowError(QString("The dream journal cannot be read: %1")
                      .arg(QString::fromStdString(*readError_)));
    } else {
        ShowNights(std::move(read_));
        read_.clear();
    }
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
    const int64_t firstWeek = weeks.empty() ? WeekStart(clock_.Now()) : weeks.front().weekStart;
    for (QChartView* view : {nightsView_, cuesView_}) {
        SetWeekRange(view->chart(), firstWeek, std::max(1, static_cast<int>(weeks.size())));
    }
    SetCountRange(nightsView_->chart(), mostNights);
    SetCountRange(cuesView_->chart(), mostCues);

    rate_->setText(QString::fromStdString(LucidRateText(nights_)));
    // Only where fair nights were used: empty until a drawn night's report is kept.
    const QString fair = QString::fromStdString(FairComparisonText(nights_));
    fair_->setText(fair);
    fair_->setVisible(!fair.isEmpty());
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
