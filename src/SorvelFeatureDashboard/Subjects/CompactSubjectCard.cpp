/*
 * Shows one subject as a card: a header that opens it, a state area for today, a foldable queue of
 * further tasks, and a menu to rename or delete it. State lives in a few members (the subject, the
 * excluded task, the fold flag, the delete state), and a change to them is followed by
 * refreshParts(), which derives the display values once and hands them to the header, state and
 * queue updaters. Parts that not every card needs are made when first shown. Rename and delete run
 * through sheets and caller-supplied actions whose replies may come after the card has gone, so
 * they hold it by a guarded pointer.
 */
#include "SorvelFeatureDashboard/Subjects/CompactSubjectCard.h"

#include <QHideEvent>

#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelDomain/Subjects/SubjectName.h"
#include "SorvelFeatureDashboard/Cards/DashboardMenuButton.h"
#include "SorvelFeatureDashboard/Cards/DashboardText.h"
#include "SorvelFeatureDashboard/Cards/DayKeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace sorvel {

using DashboardText::localized;
using DashboardText::fontOf;

namespace C = Theme::Colors;
namespace T = Theme::Typography;
using T::TextStyle;
using T::Weight;

namespace {

// A negative recommendation counts as none: -5 reads as 0 minutes and 25 stays 25. The visible
// line and the accessible description both use it, so they agree.
qint64 minutesOf(const PlannerHomeTaskSummary& task) { return std::max<qint64>(task.recommendedMinutes, 0); }

QString metaOf(const PlannerHomeTaskSummary& task) { return localized("%1 · %2 min").arg(task.kindLabel()).arg(minutesOf(task)); }

// A task's row, kept by the task's id: its texts set in place, so the button, which may hold the
// keyboard, and what it shows stay.
class TaskRow final : public SorvelButton {
public:
    explicit TaskRow(const PlannerHomeTaskSummary& task) : SorvelButton(QString(), SorvelPressedRowButtonStyle{})
    {
        setObjectName(QStringLiteral("dashboard.task.") + task.id);
        // "Start" is only a text that looks like an action. The whole row is the button, which is
        // why its accessible name is the one that says what starts.
        auto* start = new ThemedText(localized("Start"), fontOf(TextStyle::subheadline, Weight::bold), C::accentText());
        start->setWrap(false);
        start->setContentsMargins(12, 0, 12, 0);
        start->setMinimumHeight(44);
        content_ = new SorvelListRow({.title = task.title, .meta = metaOf(task), .trailing = start});
        setContent(content_);
        set(task);
    }

    void set(const PlannerHomeTaskSummary& task)
    {
        // An unchanged task costs nothing. The id test lets the constructor's call through: task_
        // is still a default value with an empty id then, and nothing has been shown yet.
        if (task_ == task && !task_.id.isEmpty())
            return;
        task_ = task;
        content_->setTitle(task.title);
        content_->setMeta(metaOf(task));
        // The button has no text of its own, its content being a list row, so its name and
        // description are given here and must be renewed along with the title.
        setAccessibleName(localized("Start: %1").arg(task.title));
        setAccessibleDescription(localized("%1, %2 minutes").arg(task.kindLabel()).arg(minutesOf(task)));
    }

private:
    SorvelListRow* content_ = nullptr;
    PlannerHomeTaskSummary task_{};
};

// A symbol beside a text, in one font and colour, as a row of `parent`'s.
QHBoxLayout* labelledRow(const QString& symbol, const QString& text, const QString& textName, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The symbol comes first and the text second. makeHeader() fetches both back by these
    // positions, so the order must stay.
    row->addWidget(new SymbolView(symbol, [] { return T::footnote().font(); }, C::textSecondary(), parent), 0, Qt::AlignTop);
    auto* label = new ThemedText(text, [] { return T::footnote().font(); }, C::textSecondary(), parent);
    if (!textName.isEmpty())
        label->setObjectName(textName);
    row->addWidget(label, 1);
    return row;
}

// The same in a widget of its own, for a place that pads it or gives it a height.
QWidget* labelled(const QString& symbol, const QString& text, const QString& textName, QWidget* parent)
{
    auto* box = new QWidget(parent);
    // labelledRow() makes the symbol and text as children of `box`, so hiding or deleting the box
    // takes both with it.
    box->setLayout(labelledRow(symbol, text, textName, box));
    return box;
}

} // namespace

// ---- the values ----

QString CompactSubjectCardValues::examLabelFor(const std::optional<QString>& nextAssessmentDate)
{
    if (!nextAssessmentDate)
        return localized("Exam not set");
    // Just the first ten characters are read, so a time of day after the date is ignored. A value
    // that yields no date is shown like a missing one, as "Exam not set".
    const std::optional<QDate> day = DayKeys::date(QStringView(*nextAssessmentDate).left(10));
    if (!day)
        return localized("Exam not set");
    return localized("Exam %1").arg(LocaleText::shortDate(*day));
}

// Turns a subject into what the card shows. Say 6 tasks are to do, 3 of them are listed and one of
// those is excluded: 2 are visible, and 6 less the excluded one less the one on the card's first
// row gives a moreCount of 4.
CompactSubjectCardValues CompactSubjectCardValues::make(const PlannerHomeSubjectSummary& subject,
                                                        const std::optional<QString>& excludedTaskId)
{
    CompactSubjectCardValues values;
    values.examDatePassed = subject.examDatePassed();
    const QList<PlannerHomeTaskSummary> queue = subject.todoTasks();
    for (const PlannerHomeTaskSummary& task : queue) {
        if (!excludedTaskId || task.id != *excludedTaskId)
            values.visibleTasks << task;
    }
    // Fewer visible than listed means the excluded task really was in this subject's queue. An id
    // belonging to another subject changes nothing here.
    values.hidesExcludedTask = values.visibleTasks.size() < queue.size();
    // Starts from the day's count, not the length of the list, because the list may hold only some
    // of the tasks; listsAllTodoTasks() is asked about that when the queue unfolds.
    qint64 more = subject.today.todoTaskCount;
    if (values.hidesExcludedTask)
        --more;
    if (!values.visibleTasks.isEmpty())
        --more;
    // The count and the list are separate values and may disagree. A count of 0 with one task
    // listed would give -1, which is raised to 0 so that no toggle appears.
    values.moreCount = std::max<qint64>(more, 0);
    values.examLabel = examLabelFor(subject.nextAssessmentDate);
    return values;
}

// ---- the card ----

CompactSubjectCard::CompactSubjectCard(PlannerHomeSubjectSummary subject, std::optional<QString> excludedTaskId,
                                       Actions actions, QWidget* parent)
    : SorvelRowGroup(std::nullopt, parent), subject_(std::move(subject)), excludedTaskId_(std::move(excludedTaskId)),
      actions_(std::move(actions))
{
    // This name and those of the parts are built from the subject's id once. setSubject() does not
    // renew them, so a card has to stay with one subject for its whole life.
    setObjectName(QStringLiteral("dashboard.planSubject.") + subject_.subjectId);
    // The group's own column, with no divided rows: a widget between them made each card dearer.
    body_ = column();
    // Must come before refreshParts(), which uses the menu, the header's texts and the late parts
    // without testing whether they exist.
    build();
    refreshParts();
}

CompactSubjectCard::~CompactSubjectCard() = default;

QWidget* CompactSubjectCard::renameSheet() const { return renameHost_ ? renameHost_->sheet() : nullptr; }
QWidget* CompactSubjectCard::deleteConfirmation() const { return deleteHost_ ? deleteHost_->sheet() : nullptr; }

void CompactSubjectCard::setSubject(PlannerHomeSubjectSummary subject, std::optional<QString> excludedTaskId)
{
    // Equal input returns before any part is touched. Otherwise only the subject and the excluded
    // id are replaced: whether the queue is unfolded, a delete error and a rename being typed all
    // survive a new subject value.
    if (subject == subject_ && excludedTaskId == excludedTaskId_)
        return;
    subject_ = std::move(subject);
    excludedTaskId_ = std::move(excludedTaskId);
    refreshParts();
}

// The parts every card shows; the others have their places kept and are made when they first show.
void CompactSubjectCard::build()
{
    const QString id = subject_.subjectId;

    // The menu lies over the header's top trailing corner; the title keeps 44 points clear of it.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    body_->addLayout(grid);
    grid->addWidget(makeHeader(), 0, 0);
    menu_ = makeDashboardMenuButton(
        QStringLiteral("dashboard.subjectMenu.") + id, localized("More actions for %1").arg(subject_.title), TextStyle::body,
        [this](QMenu* menu) {
            QAction* rename = menu->addAction(IconProvider::icon(QStringLiteral("pencil")), localized("Rename"));
            rename->setObjectName(QStringLiteral("dashboard.subjectMenu.rename"));
            connect(rename, &QAction::triggered, this, &CompactSubjectCard::openRename);
            QAction* remove = menu->addAction(IconProvider::icon(QStringLiteral("trash")), localized("Delete"));
            remove->setObjectName(QStringLiteral("dashboard.subjectMenu.delete"));
            connect(remove, &QAction::triggered, this, &CompactSubjectCard::openDeleteConfirmation);
        },
        this);
    grid->addWidget(menu_, 0, 0, Qt::AlignTop | Qt::AlignRight);
    menu_->setContentsMargins(0, 4, 4, 0);
    // The late parts take their places in the column in the order they are set up, so these calls
    // fix the card from top to bottom: the state area, the delete error, the queue toggle, then
    // the unfolded tasks.
    makeStateArea();

    // This function runs when the first error shows, long after build() has returned, so the id is
    // captured by value.
    deletionErrorText_ = SorvelLatePart<ThemedText>(body_, [id](QWidget* parent) {
        auto* text = new ThemedText(QString(), [] { return T::footnote().font(); }, C::dangerText(), parent);
        text->setObjectName(QStringLiteral("dashboard.deletionError.") + id);
        text->setContentsMargins(16, 0, 16, 12);
        return text;
    });
    queueToggle_ = SorvelLatePart<SorvelButton>(body_, [this](QWidget* parent) { return makeQueueToggle(parent); });
    unfolded_ = SorvelLatePart<QWidget>(body_, [this](QWidget* parent) { return makeUnfolded(parent); });
}

SorvelButton* CompactSubjectCard::makeQueueToggle(QWidget* parent)
{
    const QString id = subject_.subjectId;
    auto* toggle = new SorvelButton(QString(), SorvelPressedRowButtonStyle{}, parent);
    toggle->setObjectName(QStringLiteral("dashboard.queue.") + id);
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(6);
    // The text and the chevron exist only once the toggle has been made, so updateQueue() sets
    // them inside the branch where the toggle is shown.
    queueText_ = new ThemedText(QString(), fontOf(TextStyle::footnote, Weight::bold), C::textSecondary(), label);
    queueText_->setObjectName(QStringLiteral("dashboard.queue.text.") + id);
    queueText_->setWrap(false);
    row->addWidget(queueText_);
    queueChevron_ = new SymbolView(QStringLiteral("chevron.down"), fontOf(TextStyle::footnote, Weight::bold),
                                   C::textSecondary(), label);
    row->addWidget(queueChevron_);
    row->addStretch(1);
    label->setMinimumHeight(44);
    toggle->setContent(label);
    connect(toggle, &QAbstractButton::clicked, this, [this] {
        // The click flips the flag and nothing more; what folds or unfolds is worked out from it
        // in updateQueue().
        moreExpanded_ = !moreExpanded_;
        refreshParts();
    });
    return toggle;
}

QWidget* CompactSubjectCard::makeUnfolded(QWidget* parent)
{
    auto* unfolded = new QWidget(parent);
    auto* column = new QVBoxLayout(unfolded);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    unfoldedRows_ = new SorvelKeyedBox(Qt::Vertical, unfolded);
    unfoldedRows_->setSpacing(0);
    // Names the header as the place for the keyboard to go when the last of these rows is removed.
    // header_ already exists, as build() makes it first.
    unfoldedRows_->setEmptyStop(header_);
    column->addWidget(unfoldedRows_);
    // A text button across the card, its label at the leading edge in line with the rows' texts.
    openAll_ = new SorvelButton(localized("Open all tasks"), SorvelButton::LookSource([](const SorvelButton& button) {
                                    ButtonLook look = buttonLook(SorvelTextButtonStyle{}, button);
                                    look.fullWidth = true;
                                    return look;
                                }),
                                unfolded);
    openAll_->setObjectName(QStringLiteral("dashboard.openAllTasks.") + subject_.subjectId);
    openAll_->setContentsMargins(4, 0, 4, 0);
    connect(openAll_, &QAbstractButton::clicked, this, [this] {
        if (actions_.onOpen)
            actions_.onOpen();
    });
    column->addWidget(openAll_);
    return unfolded;
}

// The one road from state to screen. The display values are derived once and passed on, so the
// header, the state area and the queue cannot disagree about, say, whether the exam date has
// passed.
void CompactSubjectCard::refreshParts()
{
    const CompactSubjectCardValues values = CompactSubjectCardValues::make(subject_, excludedTaskId_);
    // Set again each time because the name carries the title: after a rename the menu would
    // otherwise still be announced with the old one.
    menu_->setAccessibleName(localized("More actions for %1").arg(subject_.title));
    // While a delete runs, neither a rename nor a second delete can be started from the menu.
    menu_->setEnabled(!isDeleting_);
    updateHeader(values);
    updateStateArea(values);
    // setShown() yields the part only when it is shown, which is when deletionError_ holds a
    // message, so the dereference inside always has a value.
    if (ThemedText* error = deletionErrorText_.setShown(deletionError_.has_value()))
        error->setText(*deletionError_);
    updateQueue(values);
}

QWidget* CompactSubjectCard::makeHeader()
{
    const QString id = subject_.subjectId;
    // The card's whole width, so a subject without a plan (no progress bar to widen it) keeps its
    // title at the leading edge too.
    header_ = new SorvelButton(QString(), [](const SorvelButton& button) {
        ButtonLook look = buttonLook(SorvelPressedRowButtonStyle{}, button);
        look.fullWidth = true;
        return look;
    });
    header_->setObjectName(QStringLiteral("dashboard.openSubject.") + id);
    connect(header_, &QAbstractButton::clicked, this, [this] {
        if (actions_.onOpen)
            actions_.onOpen();
    });
    auto* label = new QWidget;
    auto* column = new QVBoxLayout(label);
    column->setContentsMargins(16, 4, 16, 12);
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    // Keeps the title row 44 clear at its right end, where the menu button lies over the header in
    // the same grid cell.
    titleRow->setContentsMargins(0, 0, 44, 0);
    titleRow->setSpacing(4);
    title_ = new ThemedText(QString(), fontOf(TextStyle::headline, Weight::bold), C::textPrimary(), label);
    title_->setObjectName(QStringLiteral("dashboard.subjectTitle.") + id);
    title_->setMinimumHeight(44);
    titleRow->addWidget(title_, 1);
    titleRow->addWidget(new SymbolView(QStringLiteral("chevron.right"), fontOf(TextStyle::footnote, Weight::semibold),
                                       C::textSecondary(), label));
    column->addLayout(titleRow);
    // A layout, not a widget: its parts hide one by one while the exam date has passed.
    auto* meta = new QHBoxLayout;
    meta->setSpacing(10);
    QHBoxLayout* exam = labelledRow(QStringLiteral("calendar"), QString(), QStringLiteral("dashboard.examDate.") + id, label);
    // labelledRow() returns only a layout, so the symbol and the text are taken out by position, 0
    // and 1. They are kept apart because they are shown and hidden one by one.
    examSymbol_ = qobject_cast<SymbolView*>(exam->itemAt(0)->widget());
    examText_ = qobject_cast<ThemedText*>(exam->itemAt(1)->widget());
    meta->addLayout(exam);
    progressText_ = new ThemedText(QString(), fontOf(TextStyle::footnote, Weight::bold), C::textPrimary(), label);
    progressText_->setWrap(false);
    progressText_->setObjectName(QStringLiteral("dashboard.progress.") + id);
    meta->addWidget(progressText_);
    progressBar_ = new SorvelProgressBar(0, SorvelProgressBar::Tone::brand, label);
    progressBar_->setObjectName(QStringLiteral("dashboard.progressBar.") + id);
    progressBar_->setMinimumWidth(32);
    meta->addWidget(progressBar_, 1);
    column->addLayout(meta);
    header_->setContent(label);
    return header_;
}

void CompactSubjectCard::updateHeader(const CompactSubjectCardValues& values)
{
    header_->setAccessibleName(localized("Open %1").arg(subject_.title));
    header_->setAccessibleDescription(values.examLabel);
    title_->setText(subject_.title);
    // Once the exam date has passed, the date, the progress text and the bar all give way to the
    // block from makeExamPassed(), which asks for a new date.
    const bool meta = !values.examDatePassed;
    examSymbol_->setVisible(meta);
    examText_->setVisible(meta);
    const std::optional<QString> progress = meta ? subject_.progressLabel() : std::nullopt;
    progressText_->setVisible(progress.has_value());
    progressBar_->setVisible(progress.has_value());
    // The accessible value is emptied before leaving, otherwise the progress last announced would
    // remain on a header that no longer shows any.
    if (!meta) {
        header_->setProperty("accessibleValue", QString());
        return;
    }
    examText_->setText(values.examLabel);
    if (progress) {
        progressText_->setText(*progress);
        const qint64 done = subject_.today.completedTaskCount;
        // The total is the finished tasks plus those still to do: 3 done and 1 to do fill the bar
        // to 3 / 4 = 0.75. With neither, the divisor is raised to 1, so the bar stands at 0
        // instead of dividing zero by zero.
        const qint64 total = done + subject_.today.todoTaskCount;
        progressBar_->setValue(double(done) / double(std::max<qint64>(1, total)));
        // The finished look needs at least one task: 4 done and 0 to do gets it, while a day with
        // 0 and 0 keeps the ordinary tone.
        progressBar_->setTone(total > 0 && subject_.today.todoTaskCount == 0 ? SorvelProgressBar::Tone::done
                                                                              : SorvelProgressBar::Tone::brand);
    }
    header_->setProperty("accessibleValue", subject_.doneTodayLabel().value_or(QString()));
}

QWidget* CompactSubjectCard::makeExamPassed(QWidget* parent)
{
    const QString id = subject_.subjectId;
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("dashboard.examDatePassed.") + id);
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(16, 0, 16, 12);
    row->setSpacing(12);
    row->addWidget(new SymbolView(QStringLiteral("calendar.badge.clock"), [] { return T::body().font(); }, C::textSecondary(), block),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new ThemedText(localized("Exam date passed"), fontOf(TextStyle::callout, Weight::semibold), C::textPrimary(),
                                    block));
    texts->addWidget(new ThemedText(localized("Choose a new exam date to update your plan."), [] { return T::footnote().font(); },
                                    C::textSecondary(), block));
    auto* open = new SorvelButton(localized("Open plan"), SorvelSecondaryButtonStyle{}, block);
    open->setObjectName(QStringLiteral("dashboard.openPlan.") + id);
    open->setSymbol(QStringLiteral("arrow.right"));
    // Leads to the same action as the header; the card changes no exam date itself.
    connect(open, &QAbstractButton::clicked, this, [this] {
        if (actions_.onOpen)
            actions_.onOpen();
    });
    texts->addSpacing(6);
    texts->addWidget(open, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    return block;
}

void CompactSubjectCard::makeStateArea()
{
    const QString id = subject_.subjectId;
    // Only the places are set up here, in the order the blocks appear; the widgets come when
    // updateStateArea() first shows them.
    examPassed_ = SorvelLatePart<QWidget>(body_, [this](QWidget* parent) { return makeExamPassed(parent); });
    attention_ = SorvelLatePart<ThemedText>(body_, [id](QWidget* parent) {
        auto* attention = new ThemedText(localized("Needs attention"), [] { return T::footnote().font(); }, C::textSecondary(), parent);
        attention->setObjectName(QStringLiteral("dashboard.attention.") + id);
        attention->setContentsMargins(16, 0, 16, 0);
        attention->setMinimumHeight(44);
        return attention;
    });

    firstTask_ = SorvelLatePart<SorvelKeyedBox>(body_, [this](QWidget* parent) {
        auto* first = new SorvelKeyedBox(Qt::Vertical, parent);
        // The day's last task done, the keyboard on its row goes to the subject's own button.
        first->setEmptyStop(header_);
        return first;
    });

    todayDone_ = SorvelLatePart<QWidget>(body_, [id](QWidget* parent) {
        auto* block = new QWidget(parent);
        block->setObjectName(QStringLiteral("dashboard.todayDone.") + id);
        block->setMinimumHeight(48);
        auto* done = new QHBoxLayout(block);
        done->setContentsMargins(16, 12, 16, 12);
        done->setSpacing(12);
        done->addWidget(new SymbolView(QStringLiteral("checkmark"), fontOf(TextStyle::caption, Weight::bold), C::textSecondary(),
                                       block));
        done->addWidget(new ThemedText(localized("Today’s tasks complete"), fontOf(TextStyle::callout, Weight::semibold),
                                       C::textPrimary(), block),
                        1);
        return block;
    });

    empty_ = SorvelLatePart<QWidget>(body_, [this, id](QWidget* parent) {
        QWidget* block = labelled(QStringLiteral("clock"), QString(), QStringLiteral("dashboard.emptyState.") + id, parent);
        // labelled() returns only the box, so the text is found again by its object name, which
        // has to match the one passed in the line above. emptyText_ is set only once this part has
        // been made.
        emptyText_ = block->findChild<ThemedText*>(QStringLiteral("dashboard.emptyState.") + id);
        block->setContentsMargins(16, 0, 16, 0);
        block->setMinimumHeight(48);
        block->layout()->setAlignment(Qt::AlignVCenter); // symbol and text together at the middle
        return block;
    });
}

// Of the first task, "Today's tasks complete" and the empty state, at most one shows, since the
// last two both require that there is no first task. "Needs attention" is independent and may
// stand above any of them.
void CompactSubjectCard::updateStateArea(const CompactSubjectCardValues& values)
{
    examPassed_.setShown(values.examDatePassed);
    const bool planShows = !values.examDatePassed;
    // The status is optional, so its presence is tested before its value is read.
    attention_.setShown(planShows && subject_.planStatus && subject_.planStatus->value == SubjectPlanStatusCase::blocked);
    const qint64 todo = subject_.today.todoTaskCount;
    const qint64 total = subject_.today.completedTaskCount + todo;

    // The first task's row stays while the task does; another task's takes its place.
    const std::optional<PlannerHomeTaskSummary> first =
        planShows && !values.visibleTasks.isEmpty() ? std::optional(values.visibleTasks.first()) : std::nullopt;
    // Shown before it is filled, because showing is what makes the box. A card that never had a
    // task skips the next block altogether.
    if (first)
        firstTask_.setShown(true);
    if (firstTask_) {
        // The rows are emptied before the part is hidden, so that the box, while still on show,
        // can pass the keyboard from the vanishing row to the header.
        setTaskRows(firstTask_.get(), first ? QList<PlannerHomeTaskSummary>{*first} : QList<PlannerHomeTaskSummary>{});
        if (!first)
            firstTask_.setShown(false);
    }

    // Needs something finished: 3 done and 0 to do shows it, whereas 0 and 0 is not a completed
    // day and falls to the empty state below.
    todayDone_.setShown(planShows && !first && todo == 0 && total >= 1);
    // When the only task is the excluded one, none of the three shows: there is still 1 to do, so
    // the day is not complete, and saying that nothing is scheduled would be untrue.
    const bool empty = planShows && !first && !(todo == 0 && total >= 1) && !values.hidesExcludedTask;
    if (empty_.setShown(empty))
        emptyText_->setText(subject_.hasPlan ? localized("No tasks scheduled today")
                            : subject_.planState == QLatin1String("building") ? localized("Making your plan")
                                                                              : localized("No plan"));
}

void CompactSubjectCard::updateQueue(const CompactSubjectCardValues& values)
{
    // moreCount leaves out the task on the first row, so a single visible task with nothing
    // further shows no toggle.
    const bool toggles = !values.examDatePassed && values.moreCount >= 1;
    if (SorvelButton* toggle = queueToggle_.setShown(toggles)) {
        toggle->setAccessibleDescription(moreExpanded_ ? localized("Expanded") : localized("Collapsed"));
        queueText_->setText(moreExpanded_ ? localized("Show less") : localized("+%1 more").arg(values.moreCount));
        // The chevron, the text and the accessible description all come from the same flag and
        // have to change together.
        queueChevron_->setSymbol(moreExpanded_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    }
    // The flag is left as it is when the toggle goes away, so a queue that empties and later fills
    // again comes back unfolded if the learner had opened it.
    const bool unfolds = toggles && moreExpanded_;
    if (!unfolds) {
        // Folded, the unfolded rows go: a task that comes back gets a row of its own again.
        if (unfolded_) {
            // unfoldedRows_ exists only after makeUnfolded() has run, hence the test around this.
            // The rows are removed before the part is hidden, as with the first task.
            setTaskRows(unfoldedRows_, {});
            unfolded_.setShown(false);
        }
        return;
    }
    // Comes first because showing the part for the first time is what creates unfoldedRows_ and
    // openAll_, used by the next two lines.
    unfolded_.setShown(true);
    // The first visible task already has its row in the state area. Tasks a, b, c put a up there
    // and b, c here; a single task leaves this list empty.
    setTaskRows(unfoldedRows_, values.visibleTasks.mid(1));
    // Offered only when the subject's list holds some of the day's tasks and not all, as the rows
    // above cannot then show the rest.
    openAll_->setVisible(!subject_.listsAllTodoTasks());
}

// The tasks' rows in `box`, each kept while its task is listed and set again in place.
void CompactSubjectCard::setTaskRows(SorvelKeyedBox* box, const QList<PlannerHomeTaskSummary>& tasks)
{
    // The task id is the row's identity: the same id keeps its widget and gets new texts, a new id
    // gets a new row. It serves both the single first task and the unfolded rest.
    box->setRows(
        tasks, [](const PlannerHomeTaskSummary& task) { return task.id; },
        [this](const PlannerHomeTaskSummary& task) {
            auto* row = new TaskRow(task);
            // The handler keeps the id and not the task, because the row outlives changes to its
            // task. At the click the task is looked up in the present subject, so it starts with
            // its latest values, and a task no longer listed starts nothing.
            connect(row, &QAbstractButton::clicked, this, [this, id = task.id] {
                const QList<PlannerHomeTaskSummary> listed = subject_.todoTasks();
                const auto it = std::find_if(listed.cbegin(), listed.cend(),
                                             [&](const PlannerHomeTaskSummary& each) { return each.id == id; });
                if (it != listed.cend() && actions_.onStart)
                    actions_.onStart(*it);
            });
            return row;
        },
        [](TaskRow& row, const PlannerHomeTaskSummary& task) { row.set(task); });
}

void CompactSubjectCard::hideEvent(QHideEvent* event)
{
    // The base class handles the event first. Then, on a hide made by the program itself, such as
    // a change of page, a delete error is cleared so that it is not met again on return; the parts
    // are refreshed only if there was one.
    SorvelRowGroup::hideEvent(event);
    // Hidden with its window (minimised, another desktop) the learner has not left the dashboard.
    if (!event->spontaneous() && std::exchange(deletionError_, std::nullopt))
        refreshParts();
}

// ---- delete ----

void CompactSubjectCard::openDeleteConfirmation()
{
    // deleteHost_ holds either the refusal or the confirmation, so neither opens while the other
    // is up, nor while a delete is under way.
    if (isDeleting_ || deleteHost_)
        return;
    // Trying again retires the message of the last failed attempt.
    if (std::exchange(deletionError_, std::nullopt))
        refreshParts();
    const QString id = subject_.subjectId;
    const QPointer<CompactSubjectCard> self(this);
    // The caller is asked at the moment of opening whether deleting is possible now. A reason is
    // shown in place of the confirmation, so no delete button appears at all; without the action
    // nothing is refused.
    if (const std::optional<QString> refusal = actions_.deleteRefusal ? actions_.deleteRefusal() : std::nullopt) {
        deleteHost_ = showSorvelAlert(this, QStringLiteral("dashboard.deleteRefusal.") + id, *refusal, [self] {
            if (self)
                self->deleteHost_ = nullptr;
        });
        return;
    }
    auto* dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("dashboard.deleteConfirmation.") + id);
    // With Maximum the dialog does not grow taller than its content asks for.
    dialog->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(new ThemedText(localized("This permanently deletes “%1” and its documents, flashcards, quizzes, and "
                                               "progress. This can’t be undone.")
                                         .arg(subject_.title),
                                     [] { return T::subheadline().font(); }, C::textPrimary(), dialog));
    auto* buttons = new QHBoxLayout;
    auto* cancel = new SorvelButton(localized("Cancel"), SorvelSecondaryButtonStyle{}, dialog);
    cancel->setObjectName(QStringLiteral("dashboard.cancelDelete.") + id);
    cancel->setRole(SorvelButton::Role::cancel);
    auto* confirm = new SorvelButton(localized("Delete subject"), SorvelDestructiveButtonStyle{}, dialog);
    confirm->setObjectName(QStringLiteral("dashboard.confirmDelete.") + id);
    confirm->setRole(SorvelButton::Role::destructive);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    deleteHost_ = SorvelSheetHost::present(this, dialog, [self] {
        if (self)
            self->deleteHost_ = nullptr;
    });
    // Connected after present() because the host it dismisses does not exist before.
    connect(cancel, &QAbstractButton::clicked, deleteHost_.get(), &SorvelSheetHost::dismiss);
    connect(confirm, &QAbstractButton::clicked, this, [this] {
        // The sheet is dismissed before the delete starts, since progress and failure are shown on
        // the card itself.
        if (deleteHost_)
            deleteHost_->dismiss();
        startDelete();
    });
}

void CompactSubjectCard::startDelete()
{
    if (isDeleting_)
        return;
    // Set before the action is called, so the menu is already disabled while the delete runs and a
    // second call returns at the top.
    isDeleting_ = true;
    deletionError_.reset();
    refreshParts();
    if (!actions_.onDelete)
        return;
    const QPointer<CompactSubjectCard> self(this);
    // A null error means success. The card may have been removed by the time the reply comes, so
    // `self` is tested before anything else. On failure the message goes to the card and is
    // announced, and clearing isDeleting_ before the refresh enables the menu for another try.
    actions_.onDelete([self](std::exception_ptr error) {
        if (!self)
            return;
        if (error) {
            self->deletionError_ = FeatureLog::userMessage(error);
            Announcer::shared().announce(*self->deletionError_);
        }
        self->isDeleting_ = false;
        self->refreshParts();
    });
}

// ---- rename ----

void CompactSubjectCard::openRename()
{
    if (renameHost_)
        return;
    // Each opening starts afresh from the current title with no error; a name typed earlier and
    // abandoned is not offered again.
    renameError_.reset();
    renameText_ = subject_.title;
    const QString id = subject_.subjectId;
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("dashboard.renameSheet.") + id);
    // A new name typed and not saved goes with the sheet: a way out asks first.
    new UnsavedWork(sheet, [self = QPointer(this)] {
        // Spaces at the ends do not count: " Biology " against the title "Biology" is no change. A
        // blank field is not unsaved work either, as there is no name in it to lose.
        return self && !self->renameText_.trimmed().isEmpty() && self->renameText_.trimmed() != self->subject_.title.trimmed();
    });
    sheet->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(new ThemedText(localized("Rename subject"), fontOf(TextStyle::title2, Weight::semibold), C::textPrimary(), sheet));
    renameField_ = new QLineEdit(renameText_, sheet);
    renameField_->setObjectName(QStringLiteral("dashboard.renameField.") + id);
    renameField_->setPlaceholderText(localized("Subject name"));
    // The name offered is chosen whole: what the learner types replaces it.
    renameField_->selectAll();
    // textEdited comes from the learner's typing and not from setText(), so it marks real edits.
    // renameText_ is what gets validated and sent, and each edit re-checks whether Save may be
    // pressed.
    connect(renameField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        renameText_ = text;
        renderRenameSheet();
    });
    // Return reaches submitRename() even while Save is disabled, which is why that method
    // validates the name again itself.
    connect(renameField_, &QLineEdit::returnPressed, this, &CompactSubjectCard::submitRename);
    column->addWidget(sorvelFieldStyle(renameField_));
    renameErrorText_ = new ThemedText(QString(), [] { return T::caption().font(); }, C::dangerText(), sheet);
    renameErrorText_->setObjectName(QStringLiteral("dashboard.renameError.") + id);
    // The error's line is kept while there is none, so the field stays put when one comes.
    renameErrorText_->setMinimumHeight(QFontMetrics(T::caption().font()).height());
    column->addWidget(renameErrorText_);
    auto* buttons = new QHBoxLayout;
    renameCancel_ = new SorvelButton(localized("Cancel"), SorvelSecondaryButtonStyle{}, sheet);
    renameCancel_->setObjectName(QStringLiteral("dashboard.cancelRename.") + id);
    renameSave_ = new SorvelButton(localized("Save"), SorvelPrimaryButtonStyle{}, sheet);
    renameSave_->setObjectName(QStringLiteral("dashboard.confirmRename.") + id);
    connect(renameSave_, &QAbstractButton::clicked, this, &CompactSubjectCard::submitRename);
    buttons->addWidget(renameCancel_);
    buttons->addWidget(renameSave_);
    column->addLayout(buttons);
    // Focus given to the sheet goes to the name field, so the learner can type at once.
    sheet->setFocusProxy(renameField_);
    const QPointer<CompactSubjectCard> self(this);
    // When the sheet closes, the pointers to its widgets are cleared together with the host. A
    // reply that arrives later then finds no sheet in renderRenameSheet() instead of touching
    // widgets that have gone.
    renameHost_ = SorvelSheetHost::present(this, sheet, [self] {
        if (self) {
            self->renameHost_ = nullptr;
            self->renameField_ = nullptr;
            self->renameErrorText_ = nullptr;
            self->renameSave_ = nullptr;
            self->renameCancel_ = nullptr;
        }
    });
    connect(renameCancel_, &QAbstractButton::clicked, renameHost_.get(), &SorvelSheetHost::dismiss);
    // Called last, since it does nothing until renameHost_ is set. It gives Save and the error
    // line their first state.
    renderRenameSheet();
}

void CompactSubjectCard::renderRenameSheet()
{
    // Reached from a save's reply too, when the sheet may already be closed; there is then nothing
    // to draw.
    if (!renameHost_ || !renameField_)
        return;
    renameField_->setEnabled(!isRenaming_);
    renameCancel_->setEnabled(!isRenaming_);
    renameSave_->setText(isRenaming_ ? localized("Saving…") : localized("Save"));
    // Save needs a name that validationMessage() has no objection to, and no save already running.
    renameSave_->setEnabled(!isRenaming_ && !SubjectName::validationMessage(renameText_));
    renameErrorText_->setText(renameError_.value_or(QString()));
    // While a save runs the sheet cannot be dismissed by the learner, and Cancel is disabled above
    // to match, so the answer is met with the sheet still open.
    renameHost_->setInteractiveDismissDisabled(isRenaming_);
}

void CompactSubjectCard::submitRename()
{
    if (isRenaming_)
        return;
    if (const std::optional<QString> refusal = SubjectName::validationMessage(renameText_)) {
        // The reason is kept in renameError_ and drawn under the field; nothing is sent and the
        // sheet stays open with the text as typed.
        renameError_ = refusal;
        renderRenameSheet();
        return;
    }
    // Raised before the action is called, so a second Return or click meanwhile is ignored by the
    // test at the top.
    isRenaming_ = true;
    renameError_.reset();
    renderRenameSheet();
    if (!actions_.onRename)
        return;
    const QPointer<CompactSubjectCard> self(this);
    // The title on the card is not changed here; it follows when the caller passes the renamed
    // subject to setSubject().
    actions_.onRename(renameText_, [self](std::exception_ptr error) {
        if (!self)
            return;
        // Success closes the sheet. Failure leaves it open with the typed name and the message,
        // and clearing isRenaming_ before the redraw makes the field and the buttons usable again.
        if (!error && self->renameHost_)
            self->renameHost_->dismiss();
        if (error)
            self->renameError_ = FeatureLog::userMessage(error);
        self->isRenaming_ = false;
        self->renderRenameSheet();
    });
}

} // namespace sorvel

#include "moc_CompactSubjectCard.cpp"
