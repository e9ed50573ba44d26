#include "SorvelFeatureDashboard/Subjects/CompactSubjectCard.h"

#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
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

qint64 minutesOf(const PlannerHomeTaskSummary& task) { return std::max<qint64>(task.recommendedMinutes, 0); }

// A symbol beside a text, in one font and colour, as a row of `parent`'s.
QHBoxLayout* labelledRow(const QString& symbol, const QString& text, const QString& textName, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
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
    box->setLayout(labelledRow(symbol, text, textName, box));
    return box;
}

// Empties a layout, nested layouts included; the widgets go at the loop's next turn.
void discardItems(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            discardWidget(widget);
        else if (QLayout* nested = item->layout())
            discardItems(nested);
        delete item;
    }
}

} // namespace

// ---- the values ----

QString CompactSubjectCardValues::examLabelFor(const std::optional<QString>& nextAssessmentDate)
{
    if (!nextAssessmentDate)
        return localized("Exam not set");
    const std::optional<QDate> day = DayKeys::date(QStringView(*nextAssessmentDate).left(10));
    if (!day)
        return localized("Exam not set");
    return localized("Exam %1").arg(LocaleText::day(*day, QStringLiteral("MMMd"), QLocale()));
}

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
    values.hidesExcludedTask = values.visibleTasks.size() < queue.size();
    qint64 more = subject.today.todoTaskCount;
    if (values.hidesExcludedTask)
        --more;
    if (!values.visibleTasks.isEmpty())
        --more;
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
    setObjectName(QStringLiteral("dashboard.planSubject.") + subject_.subjectId);
    auto* inner = new QWidget(this);
    body_ = new QVBoxLayout(inner);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    addRow(inner);
    rebuild();
}

CompactSubjectCard::~CompactSubjectCard()
{
    if (renameHost_)
        renameHost_->dismiss();
    if (deleteHost_)
        deleteHost_->dismiss();
}

QWidget* CompactSubjectCard::renameSheet() const { return renameHost_ ? renameHost_->sheet() : nullptr; }
QWidget* CompactSubjectCard::deleteConfirmation() const { return deleteHost_ ? deleteHost_->sheet() : nullptr; }

void CompactSubjectCard::setSubject(PlannerHomeSubjectSummary subject, std::optional<QString> excludedTaskId)
{
    if (subject == subject_ && excludedTaskId == excludedTaskId_)
        return;
    subject_ = std::move(subject);
    excludedTaskId_ = std::move(excludedTaskId);
    rebuild();
}

void CompactSubjectCard::rebuild()
{
    discardItems(body_);
    QWidget* inner = body_->parentWidget();
    const CompactSubjectCardValues values = CompactSubjectCardValues::make(subject_, excludedTaskId_);
    const QString id = subject_.subjectId;

    // The menu lies over the header's top trailing corner; the title keeps 44 points clear of it.
    // The rows are layouts of the card's, not widgets: a widget each made the first show dearer.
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
        inner);
    menu_->setEnabled(!isDeleting_);
    grid->addWidget(menu_, 0, 0, Qt::AlignTop | Qt::AlignRight);
    menu_->setContentsMargins(0, 4, 4, 0);
    body_->addLayout(makeStateArea(values));

    if (deletionError_) {
        auto* error = new ThemedText(*deletionError_, [] { return T::footnote().font(); }, C::dangerText(), inner);
        error->setObjectName(QStringLiteral("dashboard.deletionError.") + id);
        error->setContentsMargins(16, 0, 16, 12);
        body_->addWidget(error);
    }

    if (!values.examDatePassed && values.moreCount >= 1) {
        auto* toggle = new SorvelButton(QString(), SorvelPressedRowButtonStyle{}, inner);
        toggle->setObjectName(QStringLiteral("dashboard.queue.") + id);
        toggle->setAccessibleDescription(moreExpanded_ ? localized("Expanded") : localized("Collapsed"));
        auto* label = new QWidget;
        auto* row = new QHBoxLayout(label);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(6);
        auto* text = new ThemedText(moreExpanded_ ? localized("Show less") : localized("+%1 more").arg(values.moreCount),
                                    fontOf(TextStyle::footnote, Weight::bold), C::textSecondary(), label);
        text->setObjectName(QStringLiteral("dashboard.queue.text.") + id);
        text->setWrap(false);
        row->addWidget(text);
        row->addWidget(new SymbolView(moreExpanded_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                                      fontOf(TextStyle::footnote, Weight::bold), C::textSecondary(), label));
        row->addStretch(1);
        label->setMinimumHeight(44);
        toggle->setContent(label);
        connect(toggle, &QAbstractButton::clicked, this, [this] {
            moreExpanded_ = !moreExpanded_;
            rebuild();
        });
        body_->addWidget(toggle);
        if (moreExpanded_) {
            for (qsizetype index = 1; index < values.visibleTasks.size(); ++index)
                body_->addWidget(makeTaskRow(values.visibleTasks.at(index)));
            if (!subject_.listsAllTodoTasks()) {
                // A text button across the card, its label at the leading edge in line with the rows' texts.
                auto* all = new SorvelButton(localized("Open all tasks"), SorvelButton::LookSource([](const SorvelButton& button) {
                                                 ButtonLook look = buttonLook(SorvelTextButtonStyle{}, button);
                                                 look.fullWidth = true;
                                                 return look;
                                             }),
                                             inner);
                all->setObjectName(QStringLiteral("dashboard.openAllTasks.") + id);
                all->setContentsMargins(4, 0, 4, 0);
                connect(all, &QAbstractButton::clicked, this, [this] {
                    if (actions_.onOpen)
                        actions_.onOpen();
                });
                body_->addWidget(all);
            }
        }
    }
}

QWidget* CompactSubjectCard::makeHeader()
{
    const QString id = subject_.subjectId;
    const CompactSubjectCardValues values = CompactSubjectCardValues::make(subject_, excludedTaskId_);
    // The card's whole width, so a subject without a plan (no progress bar to widen it) keeps its
    // title at the leading edge too.
    auto* header = new SorvelButton(QString(), [](const SorvelButton& button) {
        ButtonLook look = buttonLook(SorvelPressedRowButtonStyle{}, button);
        look.fullWidth = true;
        return look;
    });
    header->setObjectName(QStringLiteral("dashboard.openSubject.") + id);
    header->setAccessibleName(localized("Open %1").arg(subject_.title));
    header->setAccessibleDescription(values.examLabel);
    connect(header, &QAbstractButton::clicked, this, [this] {
        if (actions_.onOpen)
            actions_.onOpen();
    });
    auto* label = new QWidget;
    auto* column = new QVBoxLayout(label);
    column->setContentsMargins(16, 4, 16, 12);
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 44, 0);
    titleRow->setSpacing(4);
    auto* title = new ThemedText(subject_.title, fontOf(TextStyle::headline, Weight::bold), C::textPrimary(), label);
    title->setObjectName(QStringLiteral("dashboard.subjectTitle.") + id);
    title->setMinimumHeight(44);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(new SymbolView(QStringLiteral("chevron.right"), fontOf(TextStyle::footnote, Weight::semibold),
                                       C::textSecondary(), label));
    column->addLayout(titleRow);
    if (!values.examDatePassed) {
        auto* meta = new QHBoxLayout;
        meta->setSpacing(10);
        meta->addLayout(labelledRow(QStringLiteral("calendar"), values.examLabel, QStringLiteral("dashboard.examDate.") + id, label));
        if (const std::optional<QString> progress = subject_.progressLabel()) {
            auto* progressText = new ThemedText(*progress, fontOf(TextStyle::footnote, Weight::bold), C::textPrimary(), label);
            progressText->setWrap(false);
            progressText->setObjectName(QStringLiteral("dashboard.progress.") + id);
            meta->addWidget(progressText);
            const qint64 done = subject_.today.completedTaskCount;
            const qint64 total = done + subject_.today.todoTaskCount;
            auto* bar = new SorvelProgressBar(double(done) / double(std::max<qint64>(1, total)),
                                              total > 0 && subject_.today.todoTaskCount == 0 ? SorvelProgressBar::Tone::done
                                                                                             : SorvelProgressBar::Tone::brand,
                                              label);
            bar->setObjectName(QStringLiteral("dashboard.progressBar.") + id);
            bar->setMinimumWidth(32);
            meta->addWidget(bar, 1);
        }
        column->addLayout(meta);
        header->setAccessibleDescription(values.examLabel);
        header->setProperty("accessibleValue", subject_.doneTodayLabel().value_or(QString()));
    } else {
        header->setProperty("accessibleValue", QString());
    }
    header->setContent(label);
    return header;
}

QVBoxLayout* CompactSubjectCard::makeStateArea(const CompactSubjectCardValues& values)
{
    const QString id = subject_.subjectId;
    QWidget* area = body_->parentWidget();
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (values.examDatePassed) {
        auto* block = new QWidget(area);
        block->setObjectName(QStringLiteral("dashboard.examDatePassed.") + id);
        auto* row = new QHBoxLayout(block);
        row->setContentsMargins(16, 0, 16, 12);
        row->setSpacing(12);
        row->addWidget(new SymbolView(QStringLiteral("calendar.badge.clock"), [] { return T::body().font(); }, C::textSecondary(), block),
                       0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(new ThemedText(localized("Exam date passed"), fontOf(TextStyle::callout, Weight::semibold), C::textPrimary(), block));
        texts->addWidget(new ThemedText(localized("Choose a new exam date to update your plan."), [] { return T::footnote().font(); },
                                        C::textSecondary(), block));
        auto* open = new SorvelButton(localized("Open plan"), SorvelSecondaryButtonStyle{}, block);
        open->setObjectName(QStringLiteral("dashboard.openPlan.") + id);
        open->setSymbol(QStringLiteral("arrow.right"));
        connect(open, &QAbstractButton::clicked, this, [this] {
            if (actions_.onOpen)
                actions_.onOpen();
        });
        texts->addSpacing(6);
        texts->addWidget(open, 0, Qt::AlignLeft);
        row->addLayout(texts, 1);
        column->addWidget(block);
        return column;
    }
    if (subject_.planStatus && subject_.planStatus->value == SubjectPlanStatusCase::blocked) {
        auto* attention = new ThemedText(localized("Needs attention"), [] { return T::footnote().font(); }, C::textSecondary(), area);
        attention->setObjectName(QStringLiteral("dashboard.attention.") + id);
        attention->setContentsMargins(16, 0, 16, 0);
        attention->setMinimumHeight(44);
        column->addWidget(attention);
    }
    const qint64 todo = subject_.today.todoTaskCount;
    const qint64 total = subject_.today.completedTaskCount + todo;
    if (!values.visibleTasks.isEmpty()) {
        column->addWidget(makeTaskRow(values.visibleTasks.first()));
    } else if (todo == 0 && total >= 1) {
        auto* done = new QWidget(area);
        done->setObjectName(QStringLiteral("dashboard.todayDone.") + id);
        done->setMinimumHeight(48);
        auto* row = new QHBoxLayout(done);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        row->addWidget(new SymbolView(QStringLiteral("checkmark"), fontOf(TextStyle::caption, Weight::bold), C::textSecondary(), done));
        row->addWidget(new ThemedText(localized("Today’s tasks complete"), fontOf(TextStyle::callout, Weight::semibold),
                                      C::textPrimary(), done), 1);
        column->addWidget(done);
    } else if (!values.hidesExcludedTask) {
        const QString text = subject_.hasPlan ? localized("No tasks scheduled today")
                             : subject_.planState == QLatin1String("building") ? localized("Making your plan")
                                                                               : localized("No plan");
        QWidget* empty = labelled(QStringLiteral("clock"), text, QStringLiteral("dashboard.emptyState.") + id, area);
        empty->setContentsMargins(16, 0, 16, 0);
        empty->setMinimumHeight(48);
        empty->layout()->setAlignment(Qt::AlignVCenter); // symbol and text together at the middle
        column->addWidget(empty);
    }
    return column;
}

QWidget* CompactSubjectCard::makeTaskRow(const PlannerHomeTaskSummary& task)
{
    auto* start = new ThemedText(localized("Start"), fontOf(TextStyle::subheadline, Weight::bold), C::accentText());
    start->setWrap(false);
    start->setContentsMargins(12, 0, 12, 0);
    start->setMinimumHeight(44);
    auto* content = new SorvelListRow({.title = task.title,
                                       .meta = localized("%1 · %2 min").arg(task.kindLabel()).arg(minutesOf(task)),
                                       .trailing = start});
    auto* row = new SorvelButton(QString(), SorvelPressedRowButtonStyle{});
    row->setObjectName(QStringLiteral("dashboard.task.") + task.id);
    row->setAccessibleName(localized("Start: %1").arg(task.title));
    row->setAccessibleDescription(localized("%1, %2 minutes").arg(task.kindLabel()).arg(minutesOf(task)));
    row->setContent(content);
    connect(row, &QAbstractButton::clicked, this, [this, task] {
        if (actions_.onStart)
            actions_.onStart(task);
    });
    return row;
}

// ---- delete ----

void CompactSubjectCard::openDeleteConfirmation()
{
    if (isDeleting_ || deleteHost_)
        return;
    // Drawn again only to clear an earlier failure: a redraw takes the menu that opened the sheet,
    // and the keyboard the sheet gives back with it.
    if (std::exchange(deletionError_, std::nullopt))
        rebuild();
    const QString id = subject_.subjectId;
    auto* dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("dashboard.deleteConfirmation.") + id);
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
    const QPointer<CompactSubjectCard> self(this);
    deleteHost_ = SorvelSheetHost::present(this, dialog, [self] {
        if (self)
            self->deleteHost_ = nullptr;
    });
    connect(cancel, &QAbstractButton::clicked, deleteHost_.data(), &SorvelSheetHost::dismiss);
    connect(confirm, &QAbstractButton::clicked, this, [this] {
        if (deleteHost_)
            deleteHost_->dismiss();
        startDelete();
    });
}

void CompactSubjectCard::startDelete()
{
    if (isDeleting_)
        return;
    isDeleting_ = true;
    deletionError_.reset();
    rebuild();
    if (!actions_.onDelete)
        return;
    const QPointer<CompactSubjectCard> self(this);
    actions_.onDelete([self](std::exception_ptr error) {
        if (!self)
            return;
        if (error) {
            self->deletionError_ = FeatureLog::userMessage(error);
            Announcer::shared().announce(*self->deletionError_);
        }
        self->isDeleting_ = false;
        self->rebuild();
    });
}

// ---- rename ----

void CompactSubjectCard::openRename()
{
    if (renameHost_)
        return;
    renameError_.reset();
    renameText_ = subject_.title;
    const QString id = subject_.subjectId;
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("dashboard.renameSheet.") + id);
    sheet->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(new ThemedText(localized("Rename subject"), fontOf(TextStyle::title2, Weight::semibold), C::textPrimary(), sheet));
    renameField_ = new QLineEdit(renameText_, sheet);
    renameField_->setObjectName(QStringLiteral("dashboard.renameField.") + id);
    renameField_->setPlaceholderText(localized("Subject name"));
    connect(renameField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        renameText_ = text;
        renderRenameSheet();
    });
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
    sheet->setFocusProxy(renameField_);
    const QPointer<CompactSubjectCard> self(this);
    renameHost_ = SorvelSheetHost::present(this, sheet, [self] {
        if (self) {
            self->renameHost_ = nullptr;
            self->renameField_ = nullptr;
            self->renameErrorText_ = nullptr;
            self->renameSave_ = nullptr;
            self->renameCancel_ = nullptr;
        }
    });
    connect(renameCancel_, &QAbstractButton::clicked, renameHost_.data(), &SorvelSheetHost::dismiss);
    renderRenameSheet();
}

void CompactSubjectCard::renderRenameSheet()
{
    if (!renameHost_ || !renameField_)
        return;
    renameField_->setEnabled(!isRenaming_);
    renameCancel_->setEnabled(!isRenaming_);
    renameSave_->setText(isRenaming_ ? localized("Saving…") : localized("Save"));
    renameSave_->setEnabled(!isRenaming_ && !SubjectName::validationMessage(renameText_));
    renameErrorText_->setText(renameError_.value_or(QString()));
    renameHost_->setInteractiveDismissDisabled(isRenaming_);
}

void CompactSubjectCard::submitRename()
{
    if (isRenaming_)
        return;
    if (const std::optional<QString> refusal = SubjectName::validationMessage(renameText_)) {
        renameError_ = refusal;
        renderRenameSheet();
        return;
    }
    isRenaming_ = true;
    renameError_.reset();
    renderRenameSheet();
    if (!actions_.onRename)
        return;
    const QPointer<CompactSubjectCard> self(this);
    actions_.onRename(renameText_, [self](std::exception_ptr error) {
        if (!self)
            return;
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
