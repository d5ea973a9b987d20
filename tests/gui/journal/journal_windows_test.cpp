// The journal's windows against an in-memory journal: the morning report's Save and Skip, when it
// asks by itself, the progress window's charts, rate and advice (made by the progress module of
// the program folder, as the program loads it), the CSV export, and a journal that fails at every
// call.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/config/settings.h"
#include "core/journal/journal_csv.h"
#include "core/journal/morning_report_rules.h"
#include "core/util/clock.h"
#include "gui/journal/journal_windows.h"
#include "gui/journal/morning_report_dialog.h"
#include "gui/journal/progress_module.h"
#include "gui/journal/progress_window.h"
#include "support/accessible_controls.h"
#include "support/fake_clock.h"
#include "support/fake_journal_store.h"
#include "support/journal_nights.h"
#include "support/qt_wait.h"
#include "support/scoped_time_zone.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

using A = ReportAnswer;

// The progress window reads the journal on a thread of its own: true once it has shown the read.
bool ReadDone(QWidget* progress) {
    const auto* reading = progress->findChild<QLabel*>("ReadingText");
    return reading != nullptr && WaitUntil([&] { return reading->isHidden(); });
}

template <typename T>
T* TopLevel(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget);
            found != nullptr && found->objectName() == name) {
            return found;
        }
    }
    return nullptr;
}

class JournalWindowsTest : public testing::Test {
protected:
    JournalWindowsTest() {
        // Saturday night, with three cues; Sunday 07:00 is the morning after.
        journal.nights.push_back(MakeNight(1, DecemberAt(0, 23), DecemberAt(1, 5), 3));
    }

    JournalWindows::Context Context() {
        return {&window,
                journal,
                settings,
                [this] { ++saves; },
                [this] { return engaged; },
                [this](const QString& text) { status = text; },
                [this] { return csvPath; },
                &clock,
                [this](std::string& error) { return LoadProgressModule(moduleFolder, error); }};
    }

    MorningReportDialog* Report() { return window.findChild<MorningReportDialog*>(); }
    QWidget* Progress() { return window.findChild<QWidget*>("ProgressWindow"); }
    QStringList Messages() {
        QStringList texts;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                texts << box->text();
            }
        }
        return texts;
    }
    template <typename T>
    T* Child(QWidget* parent, const char* name) {
        T* child = parent->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    QWidget window;  // the messages and windows go with it
    FakeJournalStore journal;
    Settings settings;
    FakeClock clock{DecemberAt(1, 7)};
    int saves = 0;
    bool engaged = false;
    QString status;
    QString csvPath;
    std::string moduleFolder = ProgramFolder();
};

}  // namespace

TEST_F(JournalWindowsTest, SaveKeepsTheAnswersAndNotesAndSkipKeepsASkippedReport) {
    JournalWindows windows(Context());
    windows.AskForReportIfDue();
    MorningReportDialog* dialog = Report();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->NightId(), 1);
    // The date in the history's style; "3 cues." bound to the time before it, never alone.
    EXPECT_EQ(Child<QLabel>(dialog, "NightText")->text(),
              QString("The night engaged on Saturday December 12, 2026 at\u00a011:00pm:\u00a03"
                      "\u00a0cues."));

    // Heard: yes; lucid: no; woke: left open.
    Child<QRadioButton>(dialog, "HeardCueYes")->click();
    Child<QRadioButton>(dialog, "BecameLucidNo")->click();
    Child<QPlainTextEdit>(dialog, "DreamNotes")->setPlainText("Flew, \"high\"\nover Zürich");
    Child<QPushButton>(dialog, "ButtonSave")->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(journal.nights[0].report.has_value());
    const MorningReport& saved = *journal.nights[0].report;
    EXPECT_EQ(saved.nightId, 1);
    EXPECT_EQ(saved.answeredAt, DecemberAt(1, 7));
    EXPECT_FALSE(saved.skipped);
    EXPECT_EQ(saved.heardCue, A::Yes);
    EXPECT_EQ(saved.becameLucid, A::No);
    EXPECT_EQ(saved.wokeByCue, A::NotAnswered);
    EXPECT_EQ(saved.notes, "Flew, \"high\"\nover Zürich");

    // From the menu, the answers come back to be changed; Skip then keeps a skipped report.
    windows.ShowMorningReport();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(Child<QRadioButton>(dialog, "HeardCueYes")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(dialog, "BecameLucidNo")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(dialog, "WokeByCueYes")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(dialog, "WokeByCueNo")->isChecked());
    EXPECT_EQ(Child<QPlainTextEdit>(dialog, "DreamNotes")->toPlainText(),
              "Flew, \"high\"\nover Zürich");
    clock.Advance(60);
    Child<QPushButton>(dialog, "ButtonSkip")->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(journal.nights[0].report.has_value());
    EXPECT_TRUE(journal.nights[0].report->skipped);
    EXPECT_EQ(journal.nights[0].report->answeredAt, DecemberAt(1, 7) + 60);
    EXPECT_EQ(journal.nights[0].report->heardCue, A::NotAnswered);
    EXPECT_TRUE(journal.nights[0].report->notes.empty());
}

// On a fair night the report tells whether the cues played only once it is kept (saved or
// skipped): before, the dialog reads the same for both kinds. Then the answers stay as given.
TEST_F(JournalWindowsTest, TheReportTellsAFairNightsKindOnlyOnceItIsKept) {
    const auto shownTexts = [](QWidget* dialog) {
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->isVisible()) {
                texts << label->text();
            }
        }
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->isVisible()) {
                texts << button->text() + (button->isEnabled() ? "" : " (greyed)");
            }
        }
        return texts.join(" | ").toStdString();
    };
    JournalWindows windows(Context());
    std::string asked;
    for (const char* condition : {"cued", "withheld"}) {
        SCOPED_TRACE(condition);
        journal.nights[0].night.plan.condition = condition;
        journal.nights[0].report.reset();
        windows.ShowMorningReport();
        ASSERT_NE(Report(), nullptr);
        ASSERT_TRUE(Report()->isVisible());
        if (asked.empty()) {
            asked = shownTexts(Report());
        }
        EXPECT_EQ(shownTexts(Report()), asked);
        EXPECT_FALSE(Child<QLabel>(Report(), "NightConditionText")->isVisible());
        // The night's episodes, which both kinds have: not cues, which one kind did not play.
        EXPECT_TRUE(Child<QLabel>(Report(), "NightText")->text().endsWith("3\u00a0episodes."));
    }

    // Saved: the dialog stays to say so, with the answers as given and only Close.
    Child<QRadioButton>(Report(), "BecameLucidYes")->click();
    Child<QPushButton>(Report(), "ButtonSave")->click();
    ASSERT_TRUE(journal.nights[0].report.has_value());
    EXPECT_TRUE(Report()->isVisible());
    auto* condition = Child<QLabel>(Report(), "NightConditionText");
    EXPECT_TRUE(condition->isVisible());
    EXPECT_EQ(condition->text(), QString::fromStdString(NightConditionText(journal.nights[0])));
    EXPECT_TRUE(condition->text().contains("left out"));
    EXPECT_TRUE(
        Child<QLabel>(Report(), "NightText")->text().endsWith("3\u00a0episodes, no cue sounded."));
    EXPECT_TRUE(Child<QRadioButton>(Report(), "BecameLucidYes")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(Report(), "BecameLucidNo")->isEnabled());
    EXPECT_TRUE(Child<QPlainTextEdit>(Report(), "DreamNotes")->isReadOnly());
    EXPECT_FALSE(Child<QPushButton>(Report(), "ButtonSave")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(Report(), "ButtonSkip")->isVisible());
    Child<QPushButton>(Report(), "ButtonClose")->click();
    EXPECT_FALSE(Report()->isVisible());

    // Opened again from the menu, it says so at once and keeps the answers.
    windows.ShowMorningReport();
    EXPECT_TRUE(condition->isVisible());
    EXPECT_FALSE(Child<QPushButton>(Report(), "ButtonSave")->isVisible());
    Report()->reject();

    // Skipped counts as kept: a night with cues says so too.
    journal.nights[0].night.plan.condition = "cued";
    journal.nights[0].report.reset();
    windows.ShowMorningReport();
    Child<QPushButton>(Report(), "ButtonSkip")->click();
    ASSERT_TRUE(journal.nights[0].report.has_value());
    EXPECT_TRUE(journal.nights[0].report->skipped);
    EXPECT_TRUE(Report()->isVisible());
    EXPECT_TRUE(condition->text().contains("played as planned"));
    EXPECT_FALSE(Child<QRadioButton>(Report(), "BecameLucidYes")->isChecked());
}

TEST_F(JournalWindowsTest, AsksByItselfOnlyWhenDueAndOncePerNight) {
    JournalWindows windows(Context());
    clock.Set(DecemberAt(0, 23, 30));  // the night has not begun to be due
    windows.AskForReportIfDue();
    EXPECT_EQ(Report(), nullptr);

    clock.Set(DecemberAt(1, 7));
    engaged = true;
    journal.nights[0].night.disengagedAt = 0;  // still engaged
    windows.AskForReportIfDue();
    EXPECT_EQ(Report(), nullptr);

    engaged = false;
    journal.nights[0].night.disengagedAt = DecemberAt(1, 5);
    windows.AskForReportIfDue();
    ASSERT_NE(Report(), nullptr);
    EXPECT_TRUE(Report()->isVisible());
    // Closed without an answer: not asked again while the program runs; nothing written.
    Report()->reject();
    windows.AskForReportIfDue();
    EXPECT_FALSE(Report()->isVisible());
    EXPECT_FALSE(journal.nights[0].report.has_value());

    // The next night is asked about in its turn.
    journal.nights.push_back(MakeNight(2, DecemberAt(1, 23), DecemberAt(2, 5), 1));
    clock.Set(DecemberAt(2, 7));
    windows.AskForReportIfDue();
    EXPECT_TRUE(Report()->isVisible());
    EXPECT_EQ(Report()->NightId(), 2);
}

TEST_F(JournalWindowsTest, TheProgressWindowChartsTheWeeksAndShowsTheRate) {
    // Three more nights in the following weeks; the first two are lucid.
    journal.nights[0].report = MakeReport(1, A::Yes, A::Yes, A::No);
    for (int i = 0; i < 3; ++i) {
        journal.nights.push_back(MakeNight(i + 2, DecemberAt(2 + 7 * i, 23), 0, 2));
        journal.nights.back().report = MakeReport(i + 2, A::Yes, i == 0 ? A::Yes : A::No, A::No);
    }
    clock.Set(DecemberAt(20, 12));
    JournalWindows windows(Context());
    windows.ShowProgress();
    QWidget* progress = Progress();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(ReadDone(progress));
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(UnnamedControls(*progress).join("; ").toStdString(), "");  // the charts too
    // Saturday 12th, then Mondays 14th, 21st and 28th: four weeks.
    for (const char* name : {"NightsSeries", "LucidNightsSeries", "WakeUpsSeries"}) {
        QChart* chart = Child<QChartView>(progress, "NightsChart")->chart();
        const auto series = chart->findChild<QLineSeries*>(name);
        ASSERT_NE(series, nullptr) << name;
        EXPECT_EQ(series->count(), 4) << name;
    }
    const auto cues = Child<QChartView>(progress, "CuesChart")->chart()->findChild<QLineSeries*>();
    ASSERT_NE(cues, nullptr);
    ASSERT_EQ(cues->count(), 4);
    EXPECT_EQ(cues->at(0).y(), 3);
    EXPECT_EQ(cues->at(1).y(), 2);
    EXPECT_EQ(Child<QLabel>(progress, "RateText")->text(),
              "Lucid-night rate: last 7 cued nights 50 % (2 of 4), last 30 cued nights 50 % "
              "(2 of 4)");
    EXPECT_FALSE(Child<QPushButton>(progress, "ButtonApplyAdvice")->isVisible());

    // A report kept while the window is open shows at once.
    windows.ShowMorningReport();
    ASSERT_NE(Report(), nullptr);
    EXPECT_EQ(Report()->NightId(), 4);
    Child<QRadioButton>(Report(), "BecameLucidYes")->click();
    Child<QPushButton>(Report(), "ButtonSave")->click();
    ASSERT_TRUE(ReadDone(progress));
    EXPECT_EQ(Child<QLabel>(progress, "RateText")->text(),
              "Lucid-night rate: last 7 cued nights 75 % (3 of 4), last 30 cued nights 75 % "
              "(3 of 4)");

    // A night added since: the window reads the journal again when opened again.
    journal.nights.push_back(MakeNight(5, DecemberAt(23, 1), DecemberAt(23, 7), 1));
    clock.Set(DecemberAt(23, 12));
    windows.ShowProgress();
    EXPECT_EQ(Progress(), progress);
    ASSERT_TRUE(ReadDone(progress));
    EXPECT_EQ(cues->count(), 5);
}

// Where fair nights were used, the window shows the lucid-night rate of the nights with cues
// beside that of the nights without, each with its number of nights; a drawn night counts once
// its report is kept, and nights without a draw do not count.
TEST_F(JournalWindowsTest, TheProgressWindowComparesNightsWithAndWithoutCues) {
    journal.nights[0].report = MakeReport(1, A::Yes, A::Yes, A::No);  // no draw
    const struct {
        const char* condition;
        bool reported;
        A lucid;
    } drawn[] = {
        {"cued", true, A::Yes},    {"cued", true, A::No},      {"cued", true, A::Yes},
        {"withheld", true, A::No}, {"withheld", true, A::Yes}, {"withheld", true, A::No},
        {"withheld", true, A::No}, {"withheld", false, A::No},
    };
    clock.Set(DecemberAt(2, 12));
    JournalWindows windows(Context());
    windows.ShowProgress();
    ASSERT_NE(Progress(), nullptr);
    ASSERT_TRUE(ReadDone(Progress()));
    auto* fair = Child<QLabel>(Progress(), "FairComparisonText");
    EXPECT_FALSE(fair->isVisible());  // no fair nights yet

    int id = 2;
    for (const auto& night : drawn) {
        journal.nights.push_back(MakeNight(id, DecemberAt(id, 23), DecemberAt(id + 1, 6), 2));
        journal.nights.back().night.plan.condition = night.condition;
        if (night.reported) {
            journal.nights.back().report = MakeReport(id, A::No, night.lucid, A::No, id == 6);
        }
        ++id;
    }
    clock.Set(DecemberAt(id + 1, 12));
    windows.ShowProgress();
    ASSERT_TRUE(ReadDone(Progress()));
    EXPECT_TRUE(fair->isVisible());
    // Night 6, withheld, was skipped: told, but not reported, so not in the rate.
    EXPECT_EQ(fair->text(),
              "Fair nights, lucid: with cues 67 % (2 of 3), without cues 0 % (0 of 3; 1 not "
              "reported)");
    EXPECT_EQ(UnnamedControls(*Progress()).join("; ").toStdString(), "");
}

TEST_F(JournalWindowsTest, TheAdviceIsAppliedToTheVolumesAndSaved) {
    // Woken by the cues on the last two of three nights at chime 100 %, message 80 %.
    settings.SetInt(kMessageVolume, 80);
    journal.nights.clear();
    for (int i = 0; i < 3; ++i) {
        journal.nights.push_back(
            MakeNight(i + 1, DecemberAt(i, 23), DecemberAt(i + 1, 6), 2, 100, 80));
        journal.nights.back().report = MakeReport(i + 1, A::Yes, A::No, i == 0 ? A::No : A::Yes);
    }
    clock.Set(DecemberAt(3, 12));
    JournalWindows windows(Context());
    windows.ShowProgress();
    QWidget* progress = Progress();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(ReadDone(progress));
    auto* advice = Child<QLabel>(progress, "AdviceText");
    auto* apply = Child<QPushButton>(progress, "ButtonApplyAdvice");
    EXPECT_TRUE(advice->isVisible());
    EXPECT_TRUE(advice->text().contains("try lower volumes (chime 80 %, message 64 %)"));
    ASSERT_TRUE(apply->isVisible());
    apply->click();
    EXPECT_EQ(settings.Int(kChimeVolume), 80);
    EXPECT_EQ(settings.Int(kMessageVolume), 64);
    EXPECT_EQ(saves, 1);
    // The nights so far were at the old volumes: no advice until new nights.
    EXPECT_FALSE(apply->isVisible());
    EXPECT_EQ(advice->text(), "The volumes are now chime 80 %, message 64 %.");
    windows.ShowProgress();
    ASSERT_TRUE(ReadDone(progress));
    EXPECT_FALSE(apply->isVisible());
    EXPECT_FALSE(advice->isVisible());
}

TEST_F(JournalWindowsTest, TheCsvExportWritesTheWholeJournal) {
    journal.nights[0].report = MakeReport(1, A::Yes, A::No, A::No);
    journal.nights[0].report->notes = "a, \"b\"\nc — ü";
    TempDir dir;
    JournalWindows windows(Context());

    csvPath.clear();  // cancelled: nothing happens
    windows.ExportCsv();
    EXPECT_TRUE(status.isEmpty());

    csvPath = QString::fromStdString(dir.file("journal é.csv"));
    windows.ExportCsv();
    EXPECT_EQ(ReadFile(dir.file("journal é.csv")), JournalCsv(journal.nights));
    EXPECT_EQ(status, "Journal exported to " + csvPath);
    EXPECT_TRUE(Messages().isEmpty());

    csvPath = QString::fromStdString(dir.file("no such folder/journal.csv"));
    windows.ExportCsv();
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith("The journal could not be exported to " + csvPath));
}

// The save dialog starts in the documents folder, or the home folder where there is none; never
// in the working folder (the program's own folder once the program runs).
TEST_F(JournalWindowsTest, TheCsvExportAsksInTheDocumentsFolder) {
    TempDir work;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(work.path())));
    JournalWindows::Context context = Context();
    context.chooseCsvPath = {};
    JournalWindows windows(context);
    const QString home = QDir::homePath();
    const QString documents = home + "/Documents";
    QDir(documents).removeRecursively();
    for (const QString& expected : {home, documents}) {
        SCOPED_TRACE(expected.toStdString());
        QString shownFolder;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFileDialog*>(widget);
                    dialog != nullptr && dialog->isVisible()) {
                    shownFolder = dialog->directory().absolutePath();
                    dialog->reject();
                }
            }
        });
        answer.start(10);
        windows.ExportCsv();
        EXPECT_EQ(shownFolder, expected);
        EXPECT_TRUE(status.isEmpty());  // cancelled
        QDir().mkpath(documents);
    }
    QDir(documents).removeRecursively();
    QDir::setCurrent(previous);
}

TEST_F(JournalWindowsTest, AFailingJournalIsSaidAndNothingEnds) {
    JournalWindows windows(Context());
    journal.failing = true;

    // Asked by itself: quiet.
    windows.AskForReportIfDue();
    EXPECT_EQ(Report(), nullptr);
    EXPECT_TRUE(Messages().isEmpty());

    // From the menu: a message that does not wait.
    windows.ShowMorningReport();
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages()[0], "The dream journal cannot be read: database is locked");
    EXPECT_FALSE(TopLevel<QMessageBox>("JournalMessageBox")->isModal());

    csvPath = "/tmp/never-written.csv";
    windows.ExportCsv();
    EXPECT_EQ(Messages().size(), 2);

    windows.ShowProgress();
    ASSERT_NE(Progress(), nullptr);
    ASSERT_TRUE(ReadDone(Progress()));
    EXPECT_TRUE(Progress()->isVisible());
    EXPECT_EQ(Child<QLabel>(Progress(), "JournalErrorText")->text(),
              "The dream journal cannot be read: database is locked");
    EXPECT_FALSE(Child<QChartView>(Progress(), "NightsChart")->isVisible());

    // The report could be read but not written: the dialog says so and keeps the answers.
    journal.failing = false;
    windows.AskForReportIfDue();
    ASSERT_NE(Report(), nullptr);
    journal.failing = true;
    Child<QRadioButton>(Report(), "BecameLucidYes")->click();
    Child<QPushButton>(Report(), "ButtonSave")->click();
    EXPECT_TRUE(Report()->isVisible());
    EXPECT_TRUE(Child<QRadioButton>(Report(), "BecameLucidYes")->isChecked());
    EXPECT_TRUE(Child<QLabel>(Report(), "ReportErrorText")->isVisible());
    EXPECT_EQ(Child<QLabel>(Report(), "ReportErrorText")->text(),
              "The report could not be kept in the dream journal: database is locked");
    journal.failing = false;
    Child<QPushButton>(Report(), "ButtonSave")->click();
    EXPECT_FALSE(Report()->isVisible());
    EXPECT_EQ(journal.nights[0].report->becameLucid, A::Yes);
    ASSERT_TRUE(ReadDone(Progress()));  // the open progress window reads the report again
}

TEST_F(JournalWindowsTest, AMissingProgressModuleIsSaidAndTheMenuStillWorks) {
    TempDir empty;
    moduleFolder = empty.path();
    JournalWindows windows(Context());
    windows.ShowProgress();
    EXPECT_EQ(Progress(), nullptr);
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("The progress window could not be opened: " +
                                       QString::fromStdString(empty.path())))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(kProgressModuleFile)) << messages[0].toStdString();

    // Once the module is there, the menu opens the window.
    moduleFolder = ProgramFolder();
    JournalWindows later(Context());
    later.ShowProgress();
    ASSERT_NE(Progress(), nullptr);
    EXPECT_TRUE(Progress()->isVisible());
}

TEST(ProgressWindowDrawing, AnEmptyJournalDrawsEmptyCharts) {
    FakeJournalStore journal;
    FakeClock clock(DecemberAt(0, 12));
    Settings settings;
    std::string error;
    const ProgressWindowModule* module = LoadProgressModule(ProgramFolder(), error);
    ASSERT_NE(module, nullptr) << error;
    std::unique_ptr<QWidget> progress(module->create({journal, clock, settings, [] {}, nullptr}));
    module->reload(progress.get());
    ASSERT_TRUE(ReadDone(progress.get()));
    EXPECT_EQ(progress->findChild<QLabel*>("RateText")->text(),
              "Lucid-night rate: no cued nights yet");
    EXPECT_EQ(
        progress->findChild<QChartView*>("CuesChart")->chart()->findChild<QLineSeries*>()->count(),
        0);
    EXPECT_FALSE(progress->grab().isNull());
}

namespace {

// Pixels of exactly `colour` inside the chart's plot area, as the view paints it.
int PixelsInPlotArea(QChartView* view, QColor colour) {
    const QImage image = view->grab().toImage();
    const QRect plot = view->chart()->plotArea().toRect().intersected(image.rect());
    int count = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        for (int x = plot.left(); x <= plot.right(); ++x) {
            count += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

// No lucid night and no wake-up: both lines lie at 0, and each must still be seen.
TEST(ProgressWindowDrawing, SeriesThatCoincideStayInSight) {
    FakeJournalStore journal;
    for (int i = 0; i < 4; ++i) {
        journal.nights.push_back(
            MakeNight(i + 1, DecemberAt(7 * i, 23), DecemberAt(7 * i + 1, 6), 2));
        journal.nights.back().report = MakeReport(i + 1, A::Yes, A::No, A::No);
    }
    FakeClock clock(DecemberAt(30, 12));
    Settings settings;
    ProgressWindow progress(journal, clock, settings, [] {});
    progress.Reload();
    ASSERT_TRUE(ReadDone(&progress));
    progress.resize(640, 560);
    QCoreApplication::processEvents();
    auto* view = progress.findChild<QChartView*>("NightsChart");
    for (const char* name : {"NightsSeries", "LucidNightsSeries", "WakeUpsSeries"}) {
        const auto* series = view->chart()->findChild<QLineSeries*>(name);
        EXPECT_GT(PixelsInPlotArea(view, series->color()), 20) << name;
    }
}

// Labels stand on Mondays at midnight, local time, across a change to summer time, and there
// are few enough of them for the smallest window.
TEST(ProgressWindowDrawing, TheTimeAxisIsLabelledAtWeekStarts) {
    ScopedTimeZone europe("CET-1CEST,M3.5.0,M10.5.0/3");
    FakeJournalStore journal;
    // Nights from Saturday 12 December over eighteen weeks, into April.
    for (int week = 0; week < 18; ++week) {
        journal.nights.push_back(
            MakeNight(week + 1, DecemberAt(7 * week, 22), DecemberAt(7 * week + 1, 6), 1));
    }
    FakeClock clock(DecemberAt(7 * 18, 12));
    Settings settings;
    ProgressWindow progress(journal, clock, settings, [] {});
    progress.Reload();
    ASSERT_TRUE(ReadDone(&progress));
    for (const char* name : {"NightsChart", "CuesChart"}) {
        auto* axis = progress.findChild<QChartView*>(name)->chart()->findChild<QCategoryAxis*>();
        ASSERT_NE(axis, nullptr) << name;
        const QStringList labels = axis->categoriesLabels();
        ASSERT_GE(labels.size(), 3) << name;
        EXPECT_LE(labels.size(), 5) << name;
        EXPECT_EQ(labels.front(), "Dec 07");
        EXPECT_EQ(axis->titleText(), "2026 - 2027");
        for (const QString& label : labels) {
            const auto at = static_cast<int64_t>(axis->endValue(label)) / 1000;
            const std::tm local = LocalTime(at);
            EXPECT_EQ(local.tm_wday, 1) << label.toStdString();
            EXPECT_EQ(local.tm_hour * 60 + local.tm_min, 0) << label.toStdString();
        }
        // The first label stands at the start, with room for it.
        EXPECT_LE(axis->min(), axis->endValue(labels.front()));
        EXPECT_GT(axis->min(), axis->endValue(labels.front()) - 86400 * 1000.0);
        // The last night's week lies inside the axis.
        EXPECT_GE(axis->max(), static_cast<double>(DecemberAt(7 * 17, 22)) * 1000);
    }
}

// At its least size the window fits a small screen (1280 x 800 at twice the scale is 640 x 400,
// less a panel and the title bar) and the charts' texts are whole, not cut with "...": the charts
// scroll rather than shrink.
TEST(ProgressWindowDrawing, AtItsLeastSizeItFitsASmallScreenWithWholeLabels) {
    FakeJournalStore journal;
    for (int i = 0; i < 6; ++i) {
        journal.nights.push_back(
            MakeNight(i + 1, DecemberAt(7 * i, 23), DecemberAt(7 * i + 1, 6), 12));
    }
    FakeClock clock(DecemberAt(50, 12));
    Settings settings;
    ProgressWindow progress(journal, clock, settings, [] {});
    progress.Reload();
    ASSERT_TRUE(ReadDone(&progress));
    EXPECT_LE(progress.minimumWidth(), 640 - 16);
    EXPECT_LE(progress.minimumHeight(), 400 - 48);
    progress.resize(progress.minimumSize());
    QCoreApplication::processEvents();
    for (const char* name : {"NightsChart", "CuesChart"}) {
        auto* view = progress.findChild<QChartView*>(name);
        view->grab();  // lays the chart out at its size
        int labels = 0;
        for (QGraphicsItem* item : view->scene()->items()) {
            if (const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                text != nullptr && text->isVisible()) {
                ++labels;
                EXPECT_FALSE(text->toPlainText().contains("...") ||
                             text->toPlainText().contains(QChar(0x2026)))
                    << text->toPlainText().toStdString();
            }
        }
        EXPECT_GT(labels, 5) << name;
    }
}

// A secondary window of the desktop: Esc and Ctrl+W close it. A screen reader names each chart
// by its title and the lines it draws.
TEST_F(JournalWindowsTest, TheProgressWindowClosesOnEscOrCtrlWAndNamesItsCharts) {
    JournalWindows windows(Context());
    window.show();
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), Qt::CTRL | Qt::Key_W}) {
        windows.ShowProgress();
        QWidget* progress = Progress();
        ASSERT_NE(progress, nullptr);
        ASSERT_TRUE(ReadDone(progress));
        progress->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(progress));
        Child<QChartView>(progress, "CuesChart")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        EXPECT_FALSE(progress->isVisible()) << QKeySequence(key).toString().toStdString();
    }
    for (const char* name : {"NightsChart", "CuesChart"}) {
        auto* view = Child<QChartView>(Progress(), name);
        const QString spoken = QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name);
        EXPECT_TRUE(spoken.contains(view->chart()->title())) << spoken.toStdString();
        for (const QAbstractSeries* series : view->chart()->series()) {
            EXPECT_TRUE(spoken.contains(series->name())) << spoken.toStdString();
        }
    }
}

// The charts follow the desktop's palette: dark under a dark theme, as they were under a light.
TEST(ProgressWindowDrawing, TheChartsAreDarkUnderADarkTheme) {
    const QPalette light = QApplication::palette();
    FakeJournalStore journal;
    FakeClock clock(DecemberAt(0, 12));
    Settings settings;
    {
        ProgressWindow progress(journal, clock, settings, [] {});
        EXPECT_EQ(progress.findChild<QChartView*>("NightsChart")->chart()->theme(),
                  QChart::ChartThemeLight);
    }
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    QApplication::setPalette(dark);
    ProgressWindow progress(journal, clock, settings, [] {});
    QApplication::setPalette(light);
    for (const char* name : {"NightsChart", "CuesChart"}) {
        QChart* chart = progress.findChild<QChartView*>(name)->chart();
        EXPECT_EQ(chart->theme(), QChart::ChartThemeDark) << name;
        const QColor background = chart->backgroundBrush().color();
        EXPECT_LT(background.lightness(), 64) << name;
        EXPECT_GT(background.red(), background.blue()) << name;
    }
}

// Journal > Morning report... reads the last weeks, not the whole journal, on the window's thread;
// a journal whose latest night is older still finds it.
TEST_F(JournalWindowsTest, TheReportMenuReadsTheRecentNightsAndFindsAnOlderOneToo) {
    JournalWindows windows(Context());
    journal.nights.insert(journal.nights.begin(),
                          MakeNight(9, DecemberAt(0, 23) - 3650 * 86400, DecemberAt(1, 5), 2));
    windows.ShowMorningReport();
    ASSERT_NE(Report(), nullptr);
    EXPECT_TRUE(Child<QLabel>(Report(), "NightText")->text().endsWith("3\u00a0cues."));
    ASSERT_EQ(journal.nightsAsked.size(), 1u);
    EXPECT_GT(journal.nightsAsked[0].first, clock.Now() - 60 * 86400);
    Report()->reject();

    journal.nights.pop_back();  // only the night of ten years ago is left
    journal.nightsAsked.clear();
    windows.ShowMorningReport();
    EXPECT_TRUE(Report()->isVisible());
    EXPECT_TRUE(Child<QLabel>(Report(), "NightText")->text().endsWith("2\u00a0cues."));
    EXPECT_EQ(journal.nightsAsked.size(), 2u);
}

namespace {

// A journal whose reads wait until the test lets them go (or 20 s pass, so that a window that
// reads on its own thread fails the test instead of hanging it).
class HeldJournalStore : public FakeJournalStore {
public:
    std::vector<JournalNight> Nights(int64_t from, int64_t to) const override {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
        ++readsDone_;
        return FakeJournalStore::Nights(from, to);
    }
    void Release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    int ReadsDone() const {
        const std::lock_guard lock(mutex_);
        return readsDone_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool released_ = false;
    mutable int readsDone_ = 0;
};

}  // namespace

// Ten years of nights take a while to read: the window's thread shows the window and says so at
// once, and the charts fill in when the read is done; a window closed or destroyed meanwhile is
// no fault.
TEST(ProgressWindowReading, TheWindowsThreadDoesNotWaitForTheJournal) {
    HeldJournalStore journal;
    journal.nights.push_back(MakeNight(1, DecemberAt(0, 23), DecemberAt(1, 5), 3));
    FakeClock clock(DecemberAt(1, 12));
    Settings settings;
    auto progress = std::make_unique<ProgressWindow>(journal, clock, settings, [] {});
    progress->Reload();
    EXPECT_EQ(journal.ReadsDone(), 0);
    EXPECT_TRUE(progress->isVisible());
    auto* reading = progress->findChild<QLabel*>("ReadingText");
    ASSERT_NE(reading, nullptr);
    EXPECT_TRUE(reading->isVisible());
    EXPECT_EQ(reading->text(), "Reading the journal\u2026");
    progress->Reload();  // a second reload meanwhile reads again after the first
    progress->close();
    journal.Release();
    ASSERT_TRUE(ReadDone(progress.get()));
    EXPECT_EQ(journal.ReadsDone(), 2);
    EXPECT_EQ(
        progress->findChild<QChartView*>("CuesChart")->chart()->findChild<QLineSeries*>()->count(),
        1);
    EXPECT_EQ(journal.nightsAsked.back().second, clock.Now() + 1);

    // Destroyed with its read done but not yet shown: the read's end is dropped.
    progress->Reload();
    progress.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(journal.ReadsDone(), 3);
}
