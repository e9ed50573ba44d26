/*
 * Builds the step as one scrolling column and keeps it in line with the onboarding draft. A click
 * on a plan card only writes the draft; refresh() is the path back, reading the draft, updating
 * the child views, then deciding on the coverage preview. loadPreviewIfChanged() turns the draft
 * into a request and starts a background load when that request differs from the last one. The
 * load's answer lands in preview_ and calls refresh() again, which lets showCoverageCard() create
 * or update the card. Edits made on that card go into the draft as left-out parts, which closes
 * the circle with a new request.
 */
#include "SorvelFeatureOnboarding/Steps/ReadingsStepView.h"

#include "SorvelDesignSystem/Coverage/CoverageCard.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureOnboarding/Pickers/CurrentFocusPicker.h"
#include "SorvelFeatureOnboarding/Steps/DailyTimeSection.h"
#include "SorvelFeatureOnboarding/Steps/OnboardingGoalDateView.h"
#include "SorvelFeatureOnboarding/Support/OnboardingChoiceCard.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// A plan shape to choose: title and detail, with a round check while chosen.
OnboardingChoiceCard* planShapeCard(const QString& title, const QString& detail, const QString& name)
{
    // The title and detail are set twice on purpose: as labels for the eye, and as the button's
    // text and accessible description, so that a screen reader gets them from the button itself.
    auto* card = new OnboardingChoiceCard({.fill = C::surface(),
                                          .selectedFill = C::accentTint(),
                                          .stroke = C::border(),
                                          .selectedStroke = C::accent(),
                                          .radius = 12,
                                          .padding = 16});
    card->setObjectName(name);
    card->setText(title);
    card->setAccessibleDescription(detail);
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(onboardingLabel(title, TextStyle::callout, Weight::semibold, C::textPrimary()));
    column->addWidget(onboardingLabel(detail, TextStyle::footnote, Weight::regular, C::textSecondary()));
    card->contentLayout()->setSpacing(16);
    card->contentLayout()->addWidget(texts, 1);
    // showChosen() finds this symbol by the object name "check", so the name has to be the same in
    // both places. It starts as the empty circle, the look of a card not chosen.
    auto* check = new SymbolView(QStringLiteral("circle"), onboardingFont(TextStyle::title2), C::border());
    check->setObjectName(QStringLiteral("check"));
    card->contentLayout()->addWidget(check, 0, Qt::AlignTop);
    return card;
}

void showChosen(OnboardingChoiceCard* card, bool chosen)
{
    card->setSelected(chosen);
    if (auto* check = card->findChild<SymbolView*>(QStringLiteral("check"))) {
        check->setSymbol(chosen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
        check->setColor(chosen ? C::accentText() : C::border());
    }
}
} // namespace

// The preview load of the current request; a newer request cancels it.
struct ReadingsStepView::Load {
    TaskHandle task;
    bool running = false;
    // Destroying the view destroys its Load, so a preview still on its way is cancelled with it.
    ~Load() { task.cancel(); }
};

// Children are given in_.context, as inputs has been moved from by the time the body runs. The
// refresh() at the end uses every child pointer, so each child has to be created before it.
ReadingsStepView::ReadingsStepView(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), load_(std::make_unique<Load>())
{
    setObjectName(QStringLiteral("onboarding.readings"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    goalDate_ = new OnboardingGoalDateView(in_.context, onboardingText("When is your exam?"));
    column->addWidget(goalDate_);
    column->addWidget(onboardingLabel(onboardingText("Should readings be scheduled?"), TextStyle::title, Weight::bold, C::textPrimary()));
    column->addWidget(onboardingLabel(onboardingText("Choose the plan shape that matches how you want to use your PDF."),
                                      TextStyle::subheadline, Weight::regular, C::textSecondary()));
    scheduled_ = planShapeCard(onboardingText("Schedule readings and quizzes"),
                               onboardingText("Build reading assignments into the plan before practice and review."),
                               QStringLiteral("onboarding.readings.scheduled"));
    questionsOnly_ = planShapeCard(onboardingText("Questions only"),
                                   onboardingText("Keep readings out of the schedule and focus on retrieval practice."),
                                   QStringLiteral("onboarding.readings.questionsOnly"));
    // The shape is copied into each lambda, because the loop variable is gone long before a click.
    // The click writes the draft and nothing else; the check marks move when refresh() next runs.
    for (auto [card, shape] : {std::pair{scheduled_, OnboardingPlanShape::scheduledReadingsAndQuizzes},
                               std::pair{questionsOnly_, OnboardingPlanShape::quizzesOnly}})
        connect(card, &QAbstractButton::clicked, this,
                [this, shape = shape] { in_.context.edit([&](OnboardingDraft& draft) { draft.choosePlanShape(shape); }); });
    column->addWidget(scheduled_);
    column->addWidget(questionsOnly_);
    dailyTime_ = new DailyTimeSection(in_.context);
    column->addWidget(dailyTime_);
    // Where the coverage card of the loaded preview stands.
    coverage_ = new QWidget;
    coverage_->setObjectName(QStringLiteral("onboarding.readings.coverage"));
    new QVBoxLayout(coverage_);
    column->addWidget(coverage_);
    focus_ = new CurrentFocusPicker(in_.context);
    column->addWidget(focus_);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    refresh();
}

// Defaulted here, not in the header, because unique_ptr needs the complete Load type to delete it.
ReadingsStepView::~ReadingsStepView() = default;

std::optional<CoveragePreviewRequest> ReadingsStepView::coverageRequest(const OnboardingDraft& draft, const QDateTime& now,
                                                                        const QTimeZone& zone)
{
    // Each condition guards what follows: the set id and the exam are dereferenced below only
    // after both were found present. With today the 10th, an exam on the 10th gives no request and
    // one on the 11th does.
    const auto exam = draft.primaryExamDate();
    if (!draft.readingScheduleConfirmed || draft.pureLearningMode || !draft.firstUploadedSetId() || !exam
        || !dateKeyIsAfterToday(exam, now, zone))
        return std::nullopt;
    // Requests are compared as a whole, so a field added here also becomes a reason to load again.
    // The review start is taken from the computed answers, not from the draft's own field.
    return CoveragePreviewRequest{
        .setId = *draft.firstUploadedSetId(),
        .examDate = *exam,
        .hours = draft.targetStudyHoursPerDay,
        .excludedParts = draft.excludedParts,
        .reviewStartDate = std::optional(draft.makeAnswers(now, zone).reviewStartDate),
        .weeklyStudyDays = draft.weeklyStudyDays,
    };
}

bool ReadingsStepView::isLoadingPreview() const { return load_->running; }

// An unchanged list ends here, which spares a full refresh. A new one reaches the focus picker
// through refresh(), and only while the draft shows the plan preview.
void ReadingsStepView::setSetFiles(QList<SetFile> files)
{
    if (files == in_.setFiles)
        return;
    in_.setFiles = std::move(files);
    refresh();
}

void ReadingsStepView::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, such as a restored window, and don't
    // count as reaching the step. The refresh below picks up what other steps changed in the draft
    // meanwhile.
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Reaching the step with the question unanswered answers it with scheduled readings.
    if (!in_.context.read().readingScheduleConfirmed)
        in_.context.edit([](OnboardingDraft& draft) {
            // All three fields go in one write, so nobody reads a half-given answer. A draft
            // already confirmed as questions only skips this and keeps its choice.
            draft.readingScheduleConfirmed = true;
            draft.aiStudyPlannerEnabled = true;
            draft.pureLearningMode = false;
        });
    refresh();
}

void ReadingsStepView::loadPreviewIfChanged()
{
    // requested_ starts out empty, just like the request of a draft that isn't ready, so
    // requestedOnce_ tells "never asked" from "asked and nothing to load". The early return also
    // stops a loop: a finished load calls refresh(), which comes back here with the same request.
    const auto request = coverageRequest(in_.context.read(), in_.context.now(), in_.context.zone);
    if (requestedOnce_ && request == requested_)
        return;
    requestedOnce_ = true;
    requested_ = request;
    // The completion handlers don't check which request they belong to, so the older task has to
    // be cancelled before a new one takes its place. Without a request the preview is dropped too,
    // which hides the card.
    load_->task.cancel();
    load_->running = false;
    if (!request) {
        preview_.reset();
        return;
    }
    load_->running = true;
    // The work captures its own copies and shared pointers instead of the view, so it touches no
    // member while it runs. Only the completion handlers use this.
    load_->task = runTask(
        this,
        [request = *request, repository = in_.repository, clock = in_.context.clock, zone = in_.context.zone] {
            // Without a repository the load ends normally with no preview, so the card stays
            // hidden.
            if (!repository)
                return std::optional<CoveragePreviewLoaded>();
            return loadCoveragePreview(request, *repository, previewLimit, *clock,
                                       [zone] { return QString::fromUtf8(zone.id()); });
        },
        [this](const std::optional<CoveragePreviewLoaded>& loaded) {
            // Cleared before refresh(), so whatever asks isLoadingPreview() during it already gets
            // false.
            load_->running = false;
            preview_ = loaded;
            refresh();
        },
        [this](const std::exception_ptr&) { load_->running = false; });
}

void ReadingsStepView::showCoverageCard()
{
    // Only the holder is hidden or shown. A card once created stays inside it and is reused for
    // the next preview.
    const bool shows = requested_.has_value() && preview_.has_value();
    coverage_->setVisible(shows);
    if (!shows)
        return;
    // One card for the step: a newer preview is set on it, so a sheet open over it stays with its ticks.
    if (card_) {
        card_->setPreview(*requested_, *preview_);
    } else {
        CoverageCard::Inputs card;
        card.request = *requested_;
        card.loaded = *preview_;
        card.repository = in_.repository;
        card.onboarding = true;
        // Only the left-out parts belong to this step; the daily time has its own control above. The
        // new parts change the request, so the next refresh asks for a new preview.
        card.onDone = [self = QPointer(this)](std::optional<double>, std::optional<QList<OnboardingPageRange>> parts,
                                              DailyStudyTimeSheet::SaveDone done) {
            // The callback may run after the view is gone, hence the QPointer. Absent parts leave
            // the draft alone, while an empty list is a real answer and clears the left-out parts.
            // done is called in each case, so the caller gets its reply.
            if (self && parts) {
                self->in_.context.edit([&](OnboardingDraft& draft) { draft.excludedParts = *parts; });
                self->refresh();
            }
            done(std::nullopt);
        };
        card.clock = in_.context.clock;
        card.deviceTimeZone = [zone = in_.context.zone] { return zone; };
        card_ = new CoverageCard(std::move(card));
        coverage_->layout()->addWidget(card_);
        card_->show(); // at once, not on the layout's next turn
    }

    const QString setId = preview_->request.setId;
    // Each set is marked at most once in this view's life: showing sets A, B and A again starts
    // two tasks. The id is inserted before the task starts, so a refresh during it doesn't start
    // another.
    if (!in_.repository || !in_.preferences || markedSets_.contains(setId))
        return;
    markedSets_.insert(setId);
    runTask(
        this,
        [setId, repository = in_.repository, preferences = in_.preferences] {
            CoverageCard::markShown(setId, *repository, *preferences);
            return true;
        },
        [](bool) {}, "onboarding.coverageCard.markShown");
}

void ReadingsStepView::refresh()
{
    // The request has to be settled before the card is shown: a draft that no longer qualifies
    // then loses its card in this same pass.
    const OnboardingDraft draft = in_.context.read();
    goalDate_->setVisible(!draft.materialBatch().isEmpty());
    goalDate_->refresh();
    // Until the question is confirmed neither card is chosen; after that pureLearningMode picks
    // exactly one.
    showChosen(scheduled_, draft.readingScheduleConfirmed && !draft.pureLearningMode);
    showChosen(questionsOnly_, draft.readingScheduleConfirmed && draft.pureLearningMode);
    dailyTime_->refresh();
    loadPreviewIfChanged();
    showCoverageCard();
    focus_->setVisible(draft.showsPlanPreview());
    if (draft.showsPlanPreview()) {
        // preview_ can still belong to an earlier first subject while the new one loads. Its parts
        // are offered to the picker only if the set ids match; otherwise the picker gets the set
        // files alone.
        const bool ownPreview = preview_ && preview_->request.setId == draft.firstUploadedSetId();
        focus_->setSources(ownPreview ? std::optional(preview_->ready) : std::nullopt, in_.setFiles);
    }
}

} // namespace sorvel

#include "moc_ReadingsStepView.cpp"
