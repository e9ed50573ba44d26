#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"

#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace sorvel {

namespace {
// What the session keeps away from any screen; each takes itself out as its keeper goes.
QList<UnsavedWork*>& keptOffScreen()
{
    static QList<UnsavedWork*> kept;
    return kept;
}
} // namespace

UnsavedWork::UnsavedWork(QWidget* holder, std::function<bool()> holds)
    : QObject(holder), holder_(holder), holds_(std::move(holds))
{
}

UnsavedWork::UnsavedWork(QObject* keeper, std::function<bool()> holds) : QObject(keeper), holds_(std::move(holds))
{
    offScreen_ = true;
    keptForTheSession_ = true;
    keptOffScreen().append(this);
}

UnsavedWork::~UnsavedWork()
{
    if (offScreen_)
        keptOffScreen().removeOne(this);
}

UnsavedWork* UnsavedWork::keptBy(QObject* keeper, std::function<bool()> holds, QString said)
{
    auto* work = new UnsavedWork(keeper, std::move(holds));
    work->said_ = std::move(said);
    return work;
}

UnsavedWork* UnsavedWork::ofTypingIn(QWidget* holder)
{
    auto* work = new UnsavedWork(holder, [holder] {
        // The fields' own flags: set by the learner's edits, cleared by a text the program sets.
        for (const QLineEdit* field : holder->findChildren<QLineEdit*>())
            if (field->isModified() && !field->isReadOnly() && !field->text().trimmed().isEmpty())
                return true;
        for (const QPlainTextEdit* field : holder->findChildren<QPlainTextEdit*>())
            if (field->document()->isModified() && !field->isReadOnly() && !field->toPlainText().trimmed().isEmpty())
                return true;
        for (const QTextEdit* field : holder->findChildren<QTextEdit*>())
            if (field->document()->isModified() && !field->isReadOnly() && !field->toPlainText().trimmed().isEmpty())
                return true;
        return false;
    });
    work->goesWithItsSheet_ = true;
    return work;
}

UnsavedWork* UnsavedWork::typingDroppedWith(QWidget* sheet)
{
    if (!sheet)
        return nullptr;
    for (UnsavedWork* work : sheet->findChildren<UnsavedWork*>())
        if (work->goesWithItsSheet_ && work->holds())
            return work;
    return nullptr;
}

UnsavedWork* UnsavedWork::keptForTheSession()
{
    keptForTheSession_ = true;
    return this;
}

bool UnsavedWork::holds() const
{
    if (offScreen_)
        return holds_ && holds_();
    return holder_ && holder_->isVisible() && holds_ && holds_();
}

bool UnsavedWork::droppedBy(LeaveReach reach) const
{
    return (reach == LeaveReach::session || !keptForTheSession_) && holds();
}

UnsavedWork* UnsavedWork::firstIn(QWidget* widget, LeaveReach reach)
{
    if (!widget)
        return nullptr;
    for (UnsavedWork* work : widget->findChildren<UnsavedWork*>())
        if (work->droppedBy(reach))
            return work;
    // A way that ends the session from a window drops what the session kept too; a page's own way
    // out (which asks about that page only) does not.
    if (reach == LeaveReach::session && widget->isWindow())
        for (UnsavedWork* work : std::as_const(keptOffScreen()))
            if (work->droppedBy(reach))
                return work;
    return nullptr;
}

LeaveQuestion::LeaveQuestion(QWidget* window) : QObject(window), window_(window) {}

LeaveQuestion* LeaveQuestion::of(QWidget* widget)
{
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window)
        return nullptr;
    if (auto* question = window->findChild<LeaveQuestion*>(QString(), Qt::FindDirectChildrenOnly))
        return question;
    return new LeaveQuestion(window);
}

LeaveQuestion::~LeaveQuestion()
{
    // Its window goes: the question goes unanswered, with nothing left to leave.
    leave_ = nullptr;
}

bool LeaveQuestion::isAsking() const
{
    const auto* question = qobject_cast<SorvelSheetHost*>(sheet_.data());
    return question && !question->isDismissing();
}

void LeaveQuestion::askBeforeLeaving(std::function<void()> leave, LeaveReach reach, QWidget* from)
{
    ask(std::move(leave), [this, reach, from]() -> std::optional<QString> {
        const UnsavedWork* held = UnsavedWork::firstIn(from ? from : window_.data(), reach);
        return held ? std::optional(held->said()) : std::nullopt;
    });
}

void LeaveQuestion::askBeforeDropping(std::function<void()> leave, bool drops, const QString& said)
{
    ask(std::move(leave), [drops, said]() -> std::optional<QString> { return drops ? std::optional(said) : std::nullopt; });
}

void LeaveQuestion::ask(std::function<void()> leave, const std::function<std::optional<QString>()>& unsaved)
{
    leave_ = std::move(leave);
    if (isAsking())
        return;
    const QPointer<LeaveQuestion> self(this);
    // The one question over unsaved typing; Discard follows the newest way out asked about meanwhile.
    const std::optional<QString> said = unsaved();
    // The question is what the learner answers next: a menu or calendar open over the window
    // would take the first click on it.
    if (said)
        while (QWidget* popup = QApplication::activePopupWidget()) {
            if (!popup->close())
                break;
        }
    sheet_ = leaveOrAskFirst(window_, QStringLiteral("app.leaveUnsaved"), said.has_value(), [self] {
        if (self)
            if (const auto leave = std::exchange(self->leave_, nullptr))
                leave();
    }, said.value_or(QString()));
}

} // namespace sorvel

#include "moc_UnsavedWork.cpp"
