// The plan feature's gallery: the subject settings sheet over canned settings, and the compact
// plan pieces (facts, chips and head, status block, Plan sheet) with sample values, for looking at
// them before a screen hosts them.
#include "SorvelDesignSystem/Plan/PlanSheetView.h"
#include "SorvelFeaturePlan/Settings/PlanFactsViews.h"
#include "SorvelFeaturePlan/Settings/PlanHomeStatus.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsPort.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsSheet.h"

#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QApplication>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace sorvel;

namespace {

// Settings kept in memory; every write succeeds at once.
class CannedSettings final : public PlanSettingsPort {
public:
    // Fills settings_ and the plan snapshot but leaves loaded_ empty, so the port starts out as
    // one whose settings have not been fetched.
    CannedSettings()
    {
        LearningPlanConfig config;
        // Counted from today's local date, so the exam lies ahead on whatever day the gallery is
        // opened.
        config.examDate = Clock::system()->now().toLocalTime().date().addDays(40).toString(u"yyyy-MM-dd");
        config.weeklyStudyDays = 5;
        config.timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        settings_ = LearningPlanSettingsSnapshot::make(3, config, 20);
        SubjectPlanSnapshot plan;
        plan.reviewWeekday = PlanServedValue<int>::make(true, 6);
        plan.coverage.unattemptedQuestionSectionCount = 2;
        snapshot_ = plan;
    }

    std::optional<SubjectPlanSnapshot> snapshot() const override { return snapshot_; }
    // Returns loaded_, not settings_: there is nothing to show until loadPlanSettings() or
    // saveNewCardsPerDay() has run.
    std::optional<LearningPlanSettingsSnapshot> learningPlanSettings() const override { return loaded_; }
    // The pending flags can stay false because each request below finishes within its own call,
    // leaving no time in between to report.
    bool learningPlanSettingsLoadPending() const override { return false; }
    bool learningPlanSettingsConflictDetected() const override { return false; }
    bool scheduleUpdatePending() const override { return false; }
    bool scheduleUpdateJustSucceeded() const override { return false; }
    bool recomputePending() const override { return false; }
    bool resetProgressPending() const override { return false; }
    bool resetProgressJustSucceeded() const override { return false; }
    std::optional<QString> planSettingsError() const override { return std::nullopt; }
    std::optional<qint64> studyBudgetMinutes() const override { return budget_; }

    // Here and in the other requests done runs before the call returns and is not checked first,
    // so the caller has to pass one that can be called.
    void refetchSnapshot(Done done) override { done(); }
    void loadStudyBudget(Done done) override { done(); }
    void loadPlanSettings(Done done) override
    {
        // The settings are in place and changed() is sent before done, so both listeners and the
        // caller see the loaded state.
        loaded_ = settings_;
        emit changed();
        done();
    }
    void loadAccountOnboarding(const std::optional<LearningPlanConfig>&, OnboardingResult done) override
    {
        // Answers with default-made days and ignores the config it is given.
        done(OnboardingDays{});
    }
    void resetProgress(Done done) override { done(); }
    void saveNewCardsPerDay(qint64 target, Result done) override
    {
        // Written to settings_ first and then copied, so a later loadPlanSettings() brings back
        // the new target and not the one from the constructor.
        settings_.targetNewCardsPerDay = target;
        loaded_ = settings_;
        emit changed();
        done(true);
    }
    void updateStudyBudget(qint64 minutes, bool, Result done) override
    {
        // Kept in memory for the life of the port, replacing the initial 90 minutes. The flag is
        // ignored.
        budget_ = minutes;
        emit changed();
        done(true);
    }
    // Reports success without storing the update, so the config keeps the values set in the
    // constructor.
    void savePlanSettings(const LearningPlanConfigUpdate&, bool, Result done) override { done(true); }

private:
    LearningPlanSettingsSnapshot settings_{};
    std::optional<LearningPlanSettingsSnapshot> loaded_{};
    std::optional<SubjectPlanSnapshot> snapshot_{};
    std::optional<qint64> budget_ = 90;
};

// The label has no parent when returned; in compactPieces() the page's layout takes it over.
QWidget* label(const QString& text)
{
    return new ThemedText(text, [] { return Theme::Typography::font(Theme::Typography::TextStyle::caption); },
                          Theme::Colors::textSecondary());
}

// Builds the page from three sets of facts, so that the same pieces can be compared with much,
// little and no exam data. The page is returned without a parent, for the scroll area to own.
QWidget* compactPieces()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Read once and used for all the facts, so that they agree on what today is even if midnight
    // passes while the page is built.
    const QDateTime now = Clock::system()->now().toLocalTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QString inNineDays = now.date().addDays(9).toString(u"yyyy-MM-dd");
    const QString today = now.date().toString(u"yyyy-MM-dd");
    // An exam nine days off with non-zero figures, an exam today with zeros, and no exam date at
    // all.
    const PlanSubjectFacts full = PlanSubjectFacts::make(inNineDays, 3, 12, true, now, zone);
    const PlanSubjectFacts examToday = PlanSubjectFacts::make(today, 0, 0, false, now, zone);
    const PlanSubjectFacts none = PlanSubjectFacts::make(std::nullopt, 0, 0, true, now, zone);
    layout->addWidget(label(QStringLiteral("Subject head")));
    layout->addWidget(new PlanSubjectHead(QStringLiteral("Organic chemistry"), full));
    layout->addWidget(new PlanSubjectHead(QStringLiteral("History"), examToday));
    layout->addWidget(new PlanSubjectHead(QStringLiteral("Latin"), none));
    layout->addWidget(label(QStringLiteral("Fact chips")));
    layout->addWidget(new PlanFactsChips(full, [] {}));
    // The set without an exam date is shown as a head above but not as chips.
    layout->addWidget(new PlanFactsChips(examToday, [] {}));
    layout->addWidget(label(QStringLiteral("Subject row: ") + full.subjectRowText()));
    layout->addWidget(label(QStringLiteral("Status block")));
    layout->addWidget(new PlanHomeStatusView(
        PlanHomeStatus::make(20, 60, {{QStringLiteral("f1"), QStringLiteral("Lecture 4.pdf"), 45}}, {QStringLiteral("Physics")}),
        [] {}));
    // Takes up the spare height, so the pieces stay together at the top when the window is taller
    // than they are.
    layout->addStretch(1);
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before any widget. The window is declared after it and is
    // therefore destroyed first.
    QApplication app(argc, argv);
    QTabWidget window;
    window.setWindowTitle(QStringLiteral("Sorvel plan gallery"));
    window.resize(640, 760);

    auto* port = new CannedSettings;
    // The window owns the port and deletes it, so the raw pointer needs no delete of its own.
    port->setParent(&window);
    // The callbacks do nothing, and rename and delete_ answer nullptr at once, so these actions
    // can be tried without touching data.
    window.addTab(new PlanSettingsSheet(port, [] {}, [] {},
                                        SubjectSettingsActions{.subjectTitle = QStringLiteral("Organic chemistry"),
                                                               .rename = [](const QString&, ActionCompletion done) { done(nullptr); },
                                                               .delete_ = [](ActionCompletion done) { done(nullptr); }},
                                        PlanSettingsSection::plan, {.clock = Clock::system()}),
                  QStringLiteral("Subject settings"));

    auto* scroll = new QScrollArea;
    // Lets the page follow the size of the viewport; setWidget then hands its ownership to the
    // scroll area.
    scroll->setWidgetResizable(true);
    scroll->setWidget(compactPieces());
    window.addTab(scroll, QStringLiteral("Compact pieces"));

    // Both halves of the binding hold this pointer by value, so a segment written by the sheet is
    // what it reads next, and the value lives as long as either callback.
    auto segment = std::make_shared<PlanSheetSegment>(PlanSheetSegment::all);
    // The two content callbacks make a new label on each call, so no widget is shared between the
    // segments.
    window.addTab(new PlanSheetView(
                      Binding<PlanSheetSegment>{[segment] { return *segment; },
                                                [segment](const PlanSheetSegment& value) { *segment = value; }},
                      QStringLiteral("Organic chemistry"), PlanSheetCopy::todayCap(20, 60),
                      [] { return label(QStringLiteral("Every subject's plan")); },
                      [] { return label(QStringLiteral("This subject's plan home")); }, [] {}),
                  QStringLiteral("Plan sheet"));
    window.show();
    return app.exec();
}
