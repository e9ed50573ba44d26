/*
 * Builds the sheet of one task and swaps its action rows with in-place questions. The constructor
 * creates every row at once, with the question rows hidden, and gives them to one keyed box. From
 * then on ask() alone changes asking_ and decides which of those rows is visible. Clicking Mark
 * done or Skip only opens a question, and the host's onComplete and onSkip run from the answer
 * buttons. Resizes of the question rows arrive through the event filter and choose again between
 * one line and a stacked layout.
 */
#include "SorvelFeaturePlan/TaskList/PlanTaskSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeaturePlan/TaskList/PlanPeekLead.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskRow.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
namespace Type = Theme::Typography;

SorvelButton* actionRow(const QString& title, const QString& symbol, const QString& identifier, QWidget* parent)
{
    auto* button = new SorvelButton(title, SorvelActionRowButtonStyle{}, parent);
    button->setSymbol(symbol);
    button->setObjectName(identifier);
    return button;
}

// The style is a function of the button: it takes the look the text style gives that button and
// replaces only the label colour. The colour is captured by value because the function outlives
// this call.
SorvelButton* textButton(const QString& title, ThemeColor color, QWidget* parent)
{
    return new SorvelButton(
        title,
        [color](const SorvelButton& self) {
            ButtonLook look = buttonLook(SorvelTextButtonStyle{}, self);
            look.labelColor = color;
            return look;
        },
        parent);
}

} // namespace

// An empty result means the constructor builds no narration row at all. The action is enabled only
// for idle and failed, the two states in which a click asks for a narration; preparing and ready
// are shown as plain status.
std::optional<PlanTaskSheet::NarrationAction> PlanTaskSheet::narrationAction(PlanRowNarrationStatus status)
{
    switch (status) {
    case PlanRowNarrationStatus::hidden:
        return std::nullopt;
    case PlanRowNarrationStatus::idle:
        return NarrationAction{TaskListText::tr("Generate narration"), QStringLiteral("speaker.wave.2"), true};
    case PlanRowNarrationStatus::preparing:
        return NarrationAction{TaskListText::tr("Generating narration"), QStringLiteral("hourglass"), false};
    case PlanRowNarrationStatus::ready:
        return NarrationAction{TaskListText::tr("Narration ready"), QStringLiteral("checkmark"), false};
    case PlanRowNarrationStatus::failed:
        return NarrationAction{TaskListText::tr("Retry narration"), QStringLiteral("exclamationmark.triangle"), true};
    }
    // Reached only by a value that matches no enumerator; it is treated like hidden.
    return std::nullopt;
}

// Does nothing when the sheet was built with a hidden narration status, since no row exists then.
// The accessible name is set along with the text so that assistive technology reads the same
// sentence. Nothing in this class enables the row again afterwards.
void PlanTaskSheet::refuseNarration(const QString& sentence)
{
    if (!narration_)
        return;
    narration_->setText(sentence);
    narration_->setAccessibleName(sentence);
    narration_->setEnabled(false);
}

bool PlanTaskSheet::offersMarkDone(const PlanTaskKind& kind)
{
    return kind.value == PlanTaskKindCase::read_section || kind.value == PlanTaskKindCase::chat_reflection;
}

// The body must read task_, not task, because the parameter has been moved from. isCompleting and
// narrationStatus are read once, here, and are not stored. onPrepareNarration, onComplete, onSkip
// and onStart are called without a check, so the host has to pass real callables; an empty
// std::function throws when it is called.
PlanTaskSheet::PlanTaskSheet(SubjectPlanTask task, bool isCompleting, PlanRowNarrationStatus narrationStatus,
                             std::function<void()> onPrepareNarration, std::function<void()> onComplete,
                             std::function<void()> onSkip, std::function<void()> onStart,
                             std::optional<StartRefusal> refusal, QWidget* parent)
    : QWidget(parent), task_(std::move(task))
{
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    // The null argument stands where TodayPlanCard passes its progress bar; a single task shows
    // none.
    stack->addWidget(new PlanPeekLead(task_.title, PlanTaskRow::metaLine(task_), nullptr, content));
    if (refusal) {
        refusal_ = new ThemedText(refusal->sentence, [] { return Type::font(Type::TextStyle::subheadline); }, Colors::textPrimary(),
                                  content);
        refusal_->setObjectName(QStringLiteral("plan.taskSheet.refusal"));
        stack->addWidget(refusal_);
    }

    auto* group = new SorvelRowGroup(std::nullopt, content);
    // Skip and its question are both rows of the list, one of them hidden: the list hands the
    // keyboard from the one that hides to the one standing in its place.
    actions_ = new SorvelKeyedBox(Qt::Vertical, group);
    group->setRows({actions_});
    // keys and rows run in parallel and must be appended together, because the box looks a widget
    // up by the index of its key. A reading task with an idle narration gives narration, complete,
    // completeQuestion, skip, skipQuestion, so index 3 is skip_. Without a narration or Mark done
    // only skip and skipQuestion remain, at 0 and 1.
    QList<QString> keys;
    QList<QWidget*> rows;
    if (const auto shown = narrationAction(narrationStatus)) {
        narration_ = actionRow(shown->title, shown->symbol, QStringLiteral("plan.taskSheet.narration"), actions_);
        narration_->setEnabled(shown->enabled);
        connect(narration_, &QAbstractButton::clicked, this, [onPrepareNarration] { onPrepareNarration(); });
        keys << QStringLiteral("narration");
        rows << narration_;
    }
    // A row's question stands in its place: the question, Keep and the row's own answer.
    const auto makeQuestion = [this](const QString& text, const QString& answer, ThemeColor answerColor, const QString& keepName,
                                     const QString& answerName) {
        // The question's layout is left empty here; arrange() puts the text and the button box
        // into it. Both already have the row as their parent, so they can leave and re-enter the
        // layout without changing owner.
        Question question;
        question.row = new QWidget(actions_);
        question.row->setMinimumHeight(52);
        question.layout = new QBoxLayout(QBoxLayout::LeftToRight, question.row);
        question.layout->setContentsMargins(16, 4, 8, 4);
        question.text = new ThemedText(text,
                                       [] { return Type::font(Type::TextStyle::subheadline, Type::Design::default_, Type::Weight::semibold); },
                                       Colors::textPrimary(), question.row);
        question.text->setWrap(true);
        question.buttons = new QWidget(question.row);
        auto* buttons = new QHBoxLayout(question.buttons);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(8);
        question.keep = textButton(TaskListText::tr("Keep"), Colors::textPrimary(), question.buttons);
        question.keep->setObjectName(keepName);
        connect(question.keep, &QAbstractButton::clicked, this, [this] { ask(Asking::nothing); });
        question.answer = textButton(answer, answerColor, question.buttons);
        question.answer->setObjectName(answerName);
        buttons->addWidget(question.keep);
        buttons->addWidget(question.answer);
        // Keep and the answer are each a Tab stop, so Tab from Keep reaches the answer before Start.
        KeyboardConventions::makeOwnTabStops(question.row);
        // The sheet watches the row itself because the row's width decides whether the question
        // fits on one line.
        question.row->installEventFilter(this);
        // Hidden from the start, to match asking_, which begins as nothing.
        question.row->hide();
        return question;
    };
    // For other kinds complete_ and all pointers in completeQuestion_ stay null, so later code
    // tests complete_ before it touches either.
    if (offersMarkDone(task_.kind)) {
        complete_ = actionRow(TaskListText::tr("Mark done"), QStringLiteral("checkmark"), QStringLiteral("plan.taskSheet.complete"), actions_);
        complete_->setEnabled(!isCompleting);
        // Marked done here, the task was timed by nothing: the sheet asks first, saying what it counts.
        connect(complete_, &QAbstractButton::clicked, this, [this] { ask(Asking::complete); });
        keys << QStringLiteral("complete");
        rows << complete_;
        completeQuestion_ = makeQuestion(completeQuestionText(task_), TaskListText::tr("Mark done"), Colors::accentText(),
                                         QStringLiteral("plan.taskSheet.completeKeep"), QStringLiteral("plan.taskSheet.completeConfirm"));
        completeQuestion_.row->setObjectName(QStringLiteral("plan.taskSheet.completeQuestion"));
        completeQuestion_.text->setObjectName(QStringLiteral("plan.taskSheet.completeQuestion.text"));
        // The answer only calls the host. asking_ is left alone, so the question stays in place
        // until the host acts or ask() is called.
        connect(completeQuestion_.answer, &QAbstractButton::clicked, this, [onComplete] { onComplete(); });
        keys << QStringLiteral("completeQuestion");
        rows << completeQuestion_.row;
    }
    skip_ = actionRow(TaskListText::tr("Skip"), QStringLiteral("forward"), QStringLiteral("plan.taskSheet.skip"), actions_);
    skip_->setRole(SorvelButton::Role::destructive);
    skip_->setEnabled(!isCompleting);
    connect(skip_, &QAbstractButton::clicked, this, [this] { ask(Asking::skip); });
    keys << QStringLiteral("skip");
    rows << skip_;

    skipQuestion_ = makeQuestion(TaskListText::tr("Skip this task today?"), TaskListText::tr("Skip task"), Colors::dangerText(),
                                 QStringLiteral("plan.taskSheet.keep"), QStringLiteral("plan.taskSheet.skipConfirm"));
    skipQuestion_.answer->setRole(SorvelButton::Role::destructive);
    connect(skipQuestion_.answer, &QAbstractButton::clicked, this, [onSkip] { onSkip(); });
    keys << QStringLiteral("skipQuestion");
    rows << skipQuestion_.row;
    // The function refers to the local list rows, so it is valid only until the constructor
    // returns. ask() passes an empty one in its place, with the same keys.
    actions_->setRows(keys, [&rows](qsizetype index) { return rows[index]; });
    // The actions are rows of one list: one Tab stop that the arrows walk, so Tab goes from them
    // straight to Start; a question standing in a row's place keeps its answers' own stops.
    KeyboardConventions::makeRowsOneTabStop(actions_);
    stack->addWidget(group);
    stack->addStretch(1);

    // start_ holds whichever footer button is built, so the enabling, the size policy and the
    // sheet's footer below apply to both. With a refusal onStart is connected to nothing, and the
    // task cannot be started from this sheet.
    if (refusal) {
        // What the learner can do instead is what they came for: the keyboard lands on it.
        start_ = new SorvelButton(refusal->insteadTitle, SorvelPrimaryButtonStyle{});
        start_->setObjectName(QStringLiteral("plan.taskSheet.instead"));
        KeyboardConventions::markLanding(start_);
        // onInstead is copied into the connection because refusal is a parameter that ends with
        // the constructor. It may be empty, in which case the click does nothing.
        connect(start_, &QAbstractButton::clicked, this, [onInstead = refusal->onInstead] {
            if (onInstead)
                onInstead();
        });
    } else {
        start_ = new SorvelButton(TaskListText::tr("Start"), SorvelPrimaryButtonStyle{});
        start_->setSymbol(QStringLiteral("play.fill"));
        start_->setObjectName(QStringLiteral("plan.taskSheet.start"));
        connect(start_, &QAbstractButton::clicked, this, [onStart] { onStart(); });
    }
    start_->setEnabled(!isCompleting);
    start_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    sheet_ = new SorvelPeekSheet(TaskListText::tr("Task"), std::nullopt, content, start_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(sheet_);
    // Fills the question layouts for the first time; until this call the texts and buttons belong
    // to no layout. Later resizes correct the choice made here.
    arrangeQuestions();
}

// Zero or negative minutes take the plain wording, so the sheet never says that a task counts 0
// minutes. The number is written by the default locale, so 1200 becomes "1,200" in US English.
QString PlanTaskSheet::completeQuestionText(const SubjectPlanTask& task)
{
    if (task.recommendedMinutes > 0)
        return TaskListText::tr("Mark done? It counts its %1 planned min.").arg(QLocale().toString(task.recommendedMinutes));
    return TaskListText::tr("Mark this task done?");
}

// Turning it off asks nothing at all, so it also puts away an open Mark done question.
void PlanTaskSheet::setConfirmingSkip(bool on) { ask(on ? Asking::skip : Asking::nothing); }

// At most one question is open. Going from complete straight to skip first returns the Mark done
// row to its place, then replaces the Skip row with its question. Asking what is already asked
// returns early, so no motion is replayed. Pass Asking::complete only when complete_ was built.
void PlanTaskSheet::ask(Asking asking)
{
    if (asking == asking_)
        return;
    // Both lookups treat everything but skip as complete, so they must not be called with nothing;
    // the tests below see to that.
    const auto rowOf = [this](Asking which) -> QWidget* { return which == Asking::skip ? skip_ : complete_; };
    const auto questionOf = [this](Asking which) -> QWidget* {
        return which == Asking::skip ? skipQuestion_.row : completeQuestion_.row;
    };
    // Runs before asking_ changes, because it needs the old value to know which question leaves,
    // and while the leaving widgets are still shown. A sheet that is not visible swaps without
    // motion.
    if (isVisible()) {
        const MotionTransition swap{.curve = Theme::Motion::standard()};
        if (asking_ != Asking::nothing) {
            drawLeaving(questionOf(asking_), swap);
            enterWithMotion(rowOf(asking_), swap);
        }
        if (asking != Asking::nothing) {
            drawLeaving(rowOf(asking), swap);
            enterWithMotion(questionOf(asking), swap);
        }
    }
    // The row the learner worked hides; the list hands its keyboard to the one standing in its
    // place, its ring as it was: Keep (the answer that changes nothing, the question's main
    // control) for the row asked about, the row again for Keep.
    asking_ = asking;
    // Visibility is derived from asking_, which therefore has to be assigned first. For skip this
    // hides skip_, shows its question, shows complete_ and hides completeQuestion_.row. The
    // narration row matches no branch and is left as it is.
    actions_->setRows(actions_->keys(), {}, [this](QWidget* row, qsizetype) {
        if (row == skip_)
            skip_->setVisible(asking_ != Asking::skip);
        else if (row == skipQuestion_.row)
            skipQuestion_.row->setVisible(asking_ == Asking::skip);
        else if (complete_ && row == complete_)
            complete_->setVisible(asking_ != Asking::complete);
        else if (complete_ && row == completeQuestion_.row)
            completeQuestion_.row->setVisible(asking_ == Asking::complete);
        return true;
    });
    // Checks the widths as they stand after the swap; arrange() returns early when the present
    // direction still suits.
    arrangeQuestions();
}

// Speaks for the Skip question only. The Mark done question has its own text and width need, so it
// can be stacked while this one is on one line.
bool PlanTaskSheet::confirmationIsOneLine() const
{
    return skipQuestion_.layout->direction() == QBoxLayout::LeftToRight;
}

bool PlanTaskSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the base class result is returned, so the row still handles its
    // own resize.
    if (event->type() == QEvent::Resize && (watched == skipQuestion_.row || (complete_ && watched == completeQuestion_.row)))
        arrangeQuestions();
    return QWidget::eventFilter(watched, event);
}

void PlanTaskSheet::arrangeQuestions()
{
    // The Skip question is built for every task, so it needs no test; arrange() dereferences its
    // pointers.
    arrange(skipQuestion_);
    if (complete_)
        arrange(completeQuestion_);
}

// With side margins of 16 and 8, a row 400 wide leaves 376. A text of 180, the gap of 8 and
// buttons of 150 need 338 and fit on one line; at a width of 340 only 316 is left and the question
// is stacked. An exact fit counts as one line.
void PlanTaskSheet::arrange(Question& question)
{
    // One line when the question and both buttons fit the width at their ideal sizes, else the
    // question above the buttons.
    const QMargins margins = question.layout->contentsMargins();
    const int available = question.row->width() - margins.left() - margins.right();
    // The 8 is the spacing set for the one-line layout below; the two have to stay equal for the
    // measurement to hold.
    const int needed = question.text->sizeHint().width() + 8 + question.buttons->sizeHint().width();
    const bool oneLine = needed <= available;
    // The count test matters on the first call: a new layout already runs left to right, so
    // without it a question that fits would never be filled in. Later the early return avoids
    // rebuilding the layout on every resize.
    if (oneLine == (question.layout->direction() == QBoxLayout::LeftToRight) && question.layout->count() > 0)
        return;
    // takeAt() hands over the layout item, which must be deleted here. That frees the item and not
    // its widget, so the text and the buttons survive to be added again.
    while (question.layout->count() > 0)
        delete question.layout->takeAt(0);
    if (oneLine) {
        question.layout->setDirection(QBoxLayout::LeftToRight);
        question.layout->setSpacing(8);
        // The stretch gives spare width to the text, which pushes the buttons to the trailing
        // edge.
        question.layout->addWidget(question.text, 1, Qt::AlignVCenter);
        question.layout->addWidget(question.buttons, 0, Qt::AlignVCenter);
    } else {
        question.layout->setDirection(QBoxLayout::TopToBottom);
        question.layout->setSpacing(4);
        question.layout->addWidget(question.text);
        question.layout->addWidget(question.buttons, 0, Qt::AlignLeading);
    }
}

} // namespace sorvel

#include "moc_PlanTaskSheet.cpp"
