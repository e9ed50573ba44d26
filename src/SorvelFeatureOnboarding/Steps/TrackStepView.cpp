/*
 * Builds the step's widgets once and from then on shows or hides them by what the shared
 * onboarding draft holds. Input travels one way: the chips and the text field write to the draft,
 * and refresh() copies the draft back into the widgets. Two pieces of state live in the view
 * itself: hasCurriculum_, settled by appear() when the step is shown and cleared by
 * changeCurriculum(), and shownTrack_, which lets refresh() tell a newly chosen track from one
 * already on screen. Whoever changes either must do so before calling refresh(), which does not
 * work out hasCurriculum_ again.
 */
#include "SorvelFeatureOnboarding/Steps/TrackStepView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/Keyboard/Landing.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelFeatureOnboarding/Pickers/ChipSelections.h"
#include "SorvelFeatureOnboarding/Steps/DailyTimeSection.h"
#include "SorvelFeatureOnboarding/Steps/OnboardingGoalDateView.h"
#include "SorvelFeatureOnboarding/Support/OnboardingChoiceCard.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using Track = OnboardingStudyTrack;

// Source strings for one track. The first two still have to go through onboardingText() before
// they are shown; the third is an object name and is used as it stands.
struct TrackTexts {
    const char* field;
    const char* prompt;
    const char* name;
};

TrackTexts textsOf(Track track)
{
    switch (track) {
    case Track::course_or_degree:
        return {"Subject", "e.g., Psychology or Medicine", "onboarding.subject"};
    case Track::professional_exam:
        return {"Exam name", "e.g., CompTIA Security+ or ACCA", "onboarding.examName"};
    case Track::other:
        return {"What you want to learn", "e.g., Spanish or machine learning", "onboarding.learningGoal"};
    }
    // Reached only by a value outside the enumerators above; it keeps every path returning a
    // value.
    return {"", "", ""};
}

// What the upload read for a track: its exam name for the exam track, else its subject.
std::optional<QString> uploadValue(const OnboardingDraft& draft)
{
    return draft.materialGoalSuggestion();
}

ThemedText* heading(const QString& text) { return onboardingLabel(text, TextStyle::subheadline, Weight::medium, C::textSecondary()); }
} // namespace

// The goal card's scroll, 0.3 s after a track was chosen, on the flow's clock.
struct TrackStepView::Scroll {
    // Cancelled when the view goes, because the step after the wait uses the view's scroll area
    // and goal card.
    TaskHandle wait;
    ~Scroll() { wait.cancel(); }
};

// Many widgets here are made without a parent. They get their owner when they are added to a
// layout or handed to setWidget(), so a widget that is created but not placed would leak.
TrackStepView::TrackStepView(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), scrollTask_(std::make_unique<Scroll>())
{
    setObjectName(QStringLiteral("onboarding.track"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 40);
    column->setSpacing(24);

    // The compact card of a curriculum or exam the upload supplied.
    auto* card = new QWidget;
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(16);
    auto* cardTexts = new QVBoxLayout;
    cardTexts->setSpacing(6);
    curriculumName_ = onboardingLabel({}, TextStyle::headline, Weight::semibold, C::textPrimary(), QStringLiteral("onboarding.track.curriculum"));
    cardTexts->addWidget(curriculumName_);
    cardTexts->addWidget(onboardingLabel(onboardingText("An exam"), TextStyle::caption, Weight::regular, C::textSecondary()));
    cardRow->addLayout(cardTexts, 1);
    auto* change = new SorvelButton(onboardingText("Change"), SorvelTextButtonStyle{});
    change->setObjectName(QStringLiteral("onboarding.track.change"));
    connect(change, &QAbstractButton::clicked, this, &TrackStepView::changeCurriculum);
    cardRow->addWidget(change);
    // This card and question_ below take turns: refresh() shows one or the other by
    // hasCurriculum_.
    curriculumCard_ = sorvelPanel(card, 16);
    column->addWidget(curriculumCard_);

    question_ = new QWidget;
    auto* questionColumn = new QVBoxLayout(question_);
    questionColumn->setContentsMargins(0, 0, 0, 0);
    questionColumn->setSpacing(24);
    const QString ask = onboardingText("What are you studying for?");
    questionColumn->addWidget(onboardingLabel(ask, TextStyle::title, Weight::bold, C::textPrimary()));
    // The chips deal in raw strings and the draft in the enum, so both directions convert. With no
    // track chosen the getter gives nullopt and no card matches.
    tracks_ = new FullWidthChipSelection(Binding<std::optional<QString>>{
        [this]() -> std::optional<QString> {
            const auto track = in_.context.read().studyTrack;
            return track ? std::optional(toRaw(*track)) : std::nullopt;
        },
        [this](const std::optional<QString>& raw) {
            if (!raw)
                return;
            const auto track = fromRaw<Track>(*raw);
            // A raw value that names no track is dropped, and so is the track already chosen, so
            // selectStudyTrack() runs only for a real change.
            if (!track || track == in_.context.read().studyTrack)
                return;
            in_.context.edit([&](OnboardingDraft& draft) { draft.selectStudyTrack(*track); });
        },
    });
    tracks_->setObjectName(QStringLiteral("onboarding.track.tracks"));
    tracks_->setAccessibleName(ask);
    questionColumn->addWidget(tracks_);

    auto* goal = new QWidget;
    auto* goalColumn = new QVBoxLayout(goal);
    goalColumn->setContentsMargins(0, 0, 0, 0);
    goalColumn->setSpacing(10);
    goalHeading_ = heading({});
    goalColumn->addWidget(goalHeading_);
    // The getter gives an empty string rather than nullopt when the draft's exam is not a known
    // one. That is the value of the "Other" chip in examOptions(), so "Other" reads as the choice
    // then.
    exams_ = new ChipSelectionGrid(Binding<std::optional<QString>>{
        [this] { return std::optional(in_.context.read().knownProfessionalExam().value_or(QString())); },
        [this](const std::optional<QString>& value) { writeExamChip(value); },
    });
    exams_->setObjectName(QStringLiteral("onboarding.track.exams"));
    exams_->setOptions(examOptions());
    goalColumn->addWidget(exams_);
    field_ = new QLineEdit;
    // textEdited comes from the learner's own edits, not from setText(), so the text refresh()
    // puts in the field is not written back to the draft.
    connect(field_, &QLineEdit::textEdited, this, &TrackStepView::writeGoalText);
    connect(field_, &QLineEdit::returnPressed, field_, [this] { finishGoalText(); });
    goalColumn->addWidget(sorvelFieldStyle(field_));
    uploadNote_ = onboardingLabel(onboardingText("From your upload. Change it if it's not right."), TextStyle::footnote,
                                  Weight::regular, C::textSecondary(), QStringLiteral("onboarding.track.fromUpload"));
    goalColumn->addWidget(uploadNote_);
    goalCard_ = sorvelPanel(goal, 16);
    goalCard_->setObjectName(QStringLiteral("onboarding.track.goalCard"));
    questionColumn->addWidget(goalCard_);
    column->addWidget(question_);

    goalDate_ = new OnboardingGoalDateView(in_.context, onboardingText("When is your exam?"));
    column->addWidget(goalDate_);
    startOver_ = new SorvelButton(onboardingText("Have a PDF after all? Start over with an upload"), SorvelTextButtonStyle{});
    startOver_->setObjectName(QStringLiteral("onboarding.track.startOver"));
    // Starting over clears the draft: what the learner gave here is asked about first.
    connect(startOver_, &QAbstractButton::clicked, this, [this] {
        // The question may be answered after this view is gone, so the callback holds a guarded
        // pointer and does nothing once it is null.
        const QPointer<TrackStepView> self(this);
        const auto startOver = [self] {
            if (self && self->in_.onChooseMaterials)
                self->in_.onChooseMaterials();
        };
        // With nothing of the learner's to lose there is no question, and the upload starts at
        // once.
        if (!startingOverDropsAnswers())
            return startOver();
        askToConfirm(this,
                     SorvelConfirmation{.objectName = QStringLiteral("onboarding.track.startOverQuestion"),
                                        .title = onboardingText("Start over with an upload?"),
                                        .message = onboardingText("The goal, exam date and daily time you gave here are cleared."),
                                        .action = onboardingText("Start Over"),
                                        .cancel = onboardingText("Keep Editing")},
                     startOver);
    });
    column->addWidget(startOver_, 0, Qt::AlignLeading);

    goBackNote_ = new QWidget;
    auto* noteRow = new QHBoxLayout(goBackNote_);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(10);
    noteRow->addWidget(new SymbolView(QStringLiteral("arrow.left.circle"), onboardingFont(TextStyle::footnote), C::info()), 0, Qt::AlignTop);
    noteRow->addWidget(onboardingLabel(onboardingText("Go back to complete Materials and Readings before you finish setup."),
                                       TextStyle::footnote, Weight::regular, C::textSecondary()),
                       1);
    goBackNote_->setObjectName(QStringLiteral("onboarding.track.goBack"));
    column->addWidget(goBackNote_);

    dailyTime_ = new DailyTimeSection(in_.context);
    column->addWidget(dailyTime_);
    column->addStretch(1);
    scroll_->setWidget(content);
    outer->addWidget(scroll_);
    // Set before the first refresh(), so that a track already in the draft does not count as newly
    // chosen and scroll the page.
    shownTrack_ = in_.context.read().studyTrack;
    refresh();
}

// Defined here, where Scroll is a complete type: the unique_ptr member cannot delete it where it
// is only declared.
TrackStepView::~TrackStepView() = default;

// The order matters beyond looks: while no track is chosen, refresh() marks the first card as the
// one the keyboard lands on.
QList<ChipChoice> TrackStepView::trackOptions(const OnboardingDraft& draft)
{
    const bool subtitles = !draft.studyTrack;
    const auto choice = [&](Track track, const char* label, const char* subtitle) {
        return ChipChoice{toRaw(track), onboardingText(label),
                          subtitles ? std::optional(onboardingText(subtitle)) : std::nullopt};
    };
    return {choice(Track::course_or_degree, "A class or degree", "School, college or university, any year"),
            choice(Track::professional_exam, "An exam", "Licensing, entrance or certification, like CFA, MCAT or the bar"),
            choice(Track::other, "Just to learn it", "No class or exam behind it")};
}

QList<ChipChoice> TrackStepView::examOptions()
{
    QList<ChipChoice> options;
    for (const QString& exam : knownProfessionalExams())
        options << ChipChoice{exam, exam};
    // The empty value stands for an exam off the list. writeExamChip() and the getter of the exam
    // chips both rely on it, so no listed exam may use it.
    options << ChipChoice{QString(), onboardingText("Other", "Exam chip for an exam that is not listed")};
    return options;
}

// The first value present wins, even a blank one: an empty display name still hides the two after
// it. appear() checks for blank text itself, and refresh() shows the result as it comes.
std::optional<QString> TrackStepView::curriculumLabel(const OnboardingDraft& draft)
{
    if (draft.inferredCurriculumDisplayName)
        return draft.inferredCurriculumDisplayName;
    if (draft.publicCurriculumVertical)
        return draft.publicCurriculumVertical;
    return draft.professionalExamType;
}

void TrackStepView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. They must not run appear() again, which would decide anew whether the curriculum
    // card shows.
    if (!event->spontaneous())
        appear();
}

void TrackStepView::appear()
{
    const OnboardingDraft before = in_.context.read();
    // Fills in the exam track when the first material names an exam, but leaves a track that is
    // already set alone.
    if (!before.studyTrack && before.firstMaterialExamName())
        in_.context.edit([](OnboardingDraft& draft) { draft.selectStudyTrack(Track::professional_exam); });
    // Read again because the edit above may have changed the draft; `before` is a copy and would
    // still lack the track.
    const OnboardingDraft draft = in_.context.read();
    const auto label = curriculumLabel(draft);
    // The card stands in for the question only when the label is the draft's own exam. With exam
    // type "CFA" and no other names the label is "CFA" and the card shows; with a display name
    // "Finance" over the same exam type the two differ and the question shows.
    hasCurriculum_ = draft.studyTrack == Track::professional_exam && label && !text::isBlank(*label)
        && label == draft.professionalExamType;
    // Taken over before refresh(), so a track set just above, or while the step was hidden, does
    // not start the scroll.
    shownTrack_ = draft.studyTrack;
    refresh();
}

// Drops what the upload supplied and goes back to the question. The flag has to be cleared before
// refresh(), which would otherwise keep the card up.
void TrackStepView::changeCurriculum()
{
    in_.context.edit([](OnboardingDraft& draft) { draft.applyInferredCurriculum(std::nullopt); });
    // curriculumLabel() falls back to this value, so it is reset along with the inferred
    // curriculum.
    in_.context.edit([](OnboardingDraft& draft) { draft.publicCurriculumVertical.reset(); });
    hasCurriculum_ = false;
    refresh();
}

void TrackStepView::finishGoalText()
{
    // Return ends the typing: the keyboard goes on, ringed, to the step's next control as Tab
    // would take it, else to the footer's Continue (not to Back, where a second Return would leave
    // the step), rather than out of the window's sight.
    QList<QWidget*> stops;
    // The field is taken without conditions, as its place in the list is the starting point.
    // Widgets with a focus proxy are left out, since they pass the keyboard to another widget and
    // are no stop of their own.
    for (QWidget* widget : findChildren<QWidget*>())
        if (widget == field_
            || (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()))
            stops << widget;
    // findChildren() follows the object tree, which need not match the order on screen.
    stops = KeyboardConventions::inReadingOrder(stops, this);
    const qsizetype at = stops.indexOf(field_);
    // With the stops card, field, date button, the field is at 1 and the next stop is at 2. When
    // the field is last there is no next stop, and the footer's control is tried.
    QWidget* next = at >= 0 && at + 1 < stops.size() ? stops[at + 1] : nullptr;
    if (!next && in_.context.continueControl)
        if (QWidget* continued = in_.context.continueControl(); continued && continued->isVisible() && continued->isEnabled())
            next = continued;
    // With no later stop and no usable Continue, the keyboard simply stays in the field.
    if (next)
        KeyboardConventions::giveKeyboardWithRing(next);
}

void TrackStepView::writeGoalText(const QString& typed)
{
    // Works on a copy: trackGoalField() points into this local draft, and nothing is stored until
    // set() at the end.
    OnboardingDraft draft = in_.context.read();
    std::optional<QString>* field = draft.trackGoalField();
    // Without a field for the goal there is nowhere to put the text, so the draft stays untouched.
    if (!field)
        return;
    // The limit counts UTF-16 units, the same units as QString::size() and the cursor position.
    const QString cut = truncatedToUTF16Length(typed, OnboardingGoal::textLimit);
    if (cut != typed) {
        // setText() moves the cursor to the end, so its place is kept and put back, held inside
        // the shortened text. If the cut leaves 100 units, a cursor at 40 stays at 40 and one at
        // 103 goes to 100.
        const int cursor = std::min(field_->cursorPosition(), int(cut.size()));
        field_->setText(cut);
        field_->setCursorPosition(cursor);
    }
    *field = cut.isEmpty() ? std::nullopt : std::optional(cut);
    // An emptied field has been stored as absent rather than as an empty string, so clearing the
    // text leaves no goal behind in it.
    in_.context.draft.set(draft);
}

void TrackStepView::writeExamChip(const std::optional<QString>& value)
{
    // Nullopt means no chip at all and changes nothing, unlike the empty string of "Other", which
    // clears the known exam.
    if (!value)
        return;
    in_.context.edit([&](OnboardingDraft& draft) {
        draft.setKnownProfessionalExam(value->isEmpty() ? std::nullopt : value);
    });
}

void TrackStepView::scrollToGoalCardSoon()
{
    // A second choice within the wait replaces the first, so quick changes of track end in one
    // scroll.
    scrollTask_->wait.cancel();
    // The wait captures just the clock, and the view is used only in the step after it. The
    // vertical margin centres the card: a viewport of 600 and a card of 200 give (600 - 200) / 2 =
    // 200 above and below. A card taller than the viewport would give a negative margin, so that
    // stops at 0.
    scrollTask_->wait = runTask(
        this, [clock = in_.context.clock] { clock->sleep(std::chrono::milliseconds(300)); },
        [this] { scroll_->ensureWidgetVisible(goalCard_, 0, std::max(0, (scroll_->viewport()->height() - goalCard_->height()) / 2)); },
        "onboarding.track.scroll.wait");
}

void TrackStepView::refresh()
{
    const OnboardingDraft draft = in_.context.read();
    // Only a change of track scrolls. The new value is remembered first, so further refreshes for
    // the same track, such as those for typed text, leave the page where it is.
    if (draft.studyTrack != shownTrack_) {
        shownTrack_ = draft.studyTrack;
        // A track that was cleared hides the goal card, so there is nothing to scroll to.
        if (draft.studyTrack)
            scrollToGoalCardSoon();
    }
    curriculumCard_->setVisible(hasCurriculum_);
    curriculumName_->setText(curriculumLabel(draft).value_or(QString()));
    question_->setVisible(!hasCurriculum_);
    // Renewed each time because the subtitles depend on whether a track is chosen. It comes before
    // chips() is read, so that the landing marks go on the cards for these options.
    tracks_->setOptions(trackOptions(draft));
    // The step opens on the goal chosen, else on the first: the learner answers there.
    const QList<OnboardingChoiceCard*> cards = tracks_->chips();
    for (qsizetype i = 0; i < cards.size(); ++i)
        KeyboardConventions::markLanding(cards[i], draft.studyTrack ? cards[i]->isChecked() : i == 0);

    // The block below fills the card only when there is a track; without one it is hidden and its
    // old texts do not matter.
    goalCard_->setVisible(draft.studyTrack.has_value());
    if (draft.studyTrack) {
        const Track track = *draft.studyTrack;
        const TrackTexts texts = textsOf(track);
        const bool exam = track == Track::professional_exam;
        goalHeading_->setText(exam ? onboardingText("Exam") : onboardingText(texts.field));
        exams_->setVisible(exam);
        exams_->refresh();
        // One field serves all three tracks, so its object name changes with the track: code that
        // looks it up by name has to use the current track's name.
        field_->setObjectName(QString::fromLatin1(texts.name));
        field_->setAccessibleName(onboardingText(texts.field));
        field_->setPlaceholderText(onboardingText(texts.prompt));
        const QString shown = draft.trackGoalField() ? draft.trackGoalField()->value_or(QString()) : QString();
        // Setting equal text would still move the cursor to the end, which would disturb a learner
        // typing in the middle of the goal.
        if (field_->text() != shown)
            field_->setText(shown);
        const auto upload = uploadValue(draft);
        // The note shows while the text still equals the upload's value. An edit hides it, and
        // typing the same value again brings it back.
        uploadNote_->setVisible(upload && upload == draft.trackGoalText());
    }

    goalDate_->setVisible(draft.noMaterialsYet);
    goalDate_->refresh();
    startOver_->setVisible(draft.noMaterialsYet);
    // Shows once a track is chosen, if the learner did not say there are no materials and either
    // the materials or the confirmed reading schedule is missing. Materials without a confirmed
    // schedule therefore still show it.
    goBackNote_->setVisible(draft.studyTrack && !draft.noMaterialsYet && !(draft.hasMaterials() && draft.readingScheduleConfirmed));
    dailyTime_->setVisible(draft.noMaterialsYet);
    dailyTime_->refresh();
}

bool TrackStepView::startingOverDropsAnswers() const
{
    // Against what "No PDF yet" gives a fresh draft today: a goal typed, another track, another
    // exam date or daily time is the learner's.
    const OnboardingDraft draft = in_.context.read();
    // A throwaway draft, started the same way with the current time and zone, supplies the
    // defaults to compare with, so they are not repeated here.
    OnboardingDraft given;
    given.startWithoutMaterials(in_.context.now(), in_.context.zone);
    // One difference is enough to ask first. The goal text is not compared with the fresh draft:
    // having any counts as an answer.
    return draft.trackGoalText().has_value() || draft.studyTrack != given.studyTrack
           || draft.primaryExamDate() != given.primaryExamDate()
           || draft.targetStudyHoursPerDay != given.targetStudyHoursPerDay || draft.weeklyStudyDays != given.weeklyStudyDays;
}

} // namespace sorvel

#include "moc_TrackStepView.cpp"
