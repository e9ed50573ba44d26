/*
 * Shows a proposed change with its details, notes, status, progress and buttons, and sends the
 * learner's decision to the owner's handler. A new proposal, a clock tick, a pick or a decision
 * changes members and then calls render(), which derives a presentation from them and updates the
 * shell, body and footer. A decision runs from send() through the handler's callback to finish(),
 * with busy_ blocking a second one in between.
 */
#include "SorvelFeatureChat/ChatActionCard/ChatActionCard.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Overloaded.h"
#include "SorvelFeatureChat/ChatActionCard/ChatActionCardBody.h"
#include "SorvelFeatureChat/ChatActionCard/ChatCardShell.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;
using Action = ChatActionCardPresentation::Action;
using Tone = ChatActionCardPresentation::Tone;

namespace {

// Shared by the Confirm button's description, the spoken announcement and the error line, so the
// three use the same words.
QString pickOneText() { return chatTr("Pick one to continue.", "chatActions.card.pickOne"); }

// A thin bar filled to done of total.
class ProgressBar final : public QWidget {
public:
    explicit ProgressBar(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void set(qint64 done, qint64 total)
    {
        // The total is kept at 1 or more so that fraction() can't divide by zero. set(3, 4) gives
        // 0.75, set(7, 5) stores 5 of 5 and gives 1, and set(3, 0) stores 0 of 1 and gives 0.
        total_ = std::max<qint64>(total, 1);
        done_ = std::min(done, total);
        update();
    }
    double fraction() const { return std::clamp(double(done_) / double(total_), 0.0, 1.0); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Colors::track().current());
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
        painter.setBrush(Colors::accentText().current());
        // At a width of 200 and a fraction of 0.75 the filled part is 150 wide, drawn over the
        // full track.
        painter.drawRoundedRect(QRectF(0, 0, width() * fraction(), height()), 2, 2);
    }

private:
    qint64 total_ = 1;
    qint64 done_ = 0;
};

// A footer row's key: its kind, and for notes their place among the notes, so a row of the same
// key is always of the same kind and is set in place.
// The footer's rows keyed by what each is, the notes by their place among the notes.
auto footerKey()
{
    // The counter lives in the returned lambda, so numbering relies on one call per row in row
    // order, and on a new footerKey() for each pass to start again at 0. Two notes followed by a
    // status get "note.0", "note.1" and "status".
    return [notes = 0](const ChatActionCardPresentation::Row& row) mutable {
        return std::visit(Overloaded{
                              [&notes](const ChatActionCardPresentation::Note&) { return QStringLiteral("note.%1").arg(notes++); },
                              [](const ChatActionCardPresentation::Row::Status&) { return QStringLiteral("status"); },
                              [](const ChatActionCardPresentation::Row::Progress&) { return QStringLiteral("progress"); },
                              [](Action action) { return QStringLiteral("action.%1").arg(int(action)); },
                          },
                          row.value);
    };
}

} // namespace

// now_ is read from the clock in the initialiser list, before the body moves the clock into time_.
// The clock pointer must not be null.
ChatActionCard::ChatActionCard(ChatActionProposal card, ChatActionDecisionHandler onDecision, ChatActionCardClock clock,
                               QWidget* parent)
    : QWidget(parent), card_(std::move(card)), onDecision_(std::move(onDecision)), now_(clock.clock->now())
{
    setObjectName(QStringLiteral("chat.action.card"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    body_ = new ChatActionCardBody;
    column->addWidget(body_);
    // The notes, status, progress and buttons by their kind: a pick, a decision in flight or a new
    // revision sets them in place, and a button the keyboard is on that goes hands it on.
    footer_ = new SorvelKeyedBox;
    footer_->setSpacing(8);
    column->addWidget(footer_);
    shell_ = new ChatCardShell(chatTr("Suggested change", "chatActions.card.region"), content, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell_);
    time_ = new ChatActionCardTime(
        std::move(clock), [this] { return now_; }, [this](const QDateTime& now) { setNow(now); }, this);
    // Time stands still until showEvent starts it, so a card that is not on screen causes no
    // renders of its own.
    time_->setRunning(false);
    time_->setCard(card_);
    render();
}

// The pick, the local error and a decision in flight are left as they are. An equal proposal
// returns before anything is touched.
void ChatActionCard::setCard(const ChatActionProposal& card)
{
    if (card == card_)
        return;
    card_ = card;
    time_->setCard(card_);
    render();
}

void ChatActionCard::sceneBecameActive() { time_->sceneBecameActive(); }

void ChatActionCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    time_->setRunning(true);
}

void ChatActionCard::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    time_->setRunning(false);
}

std::optional<QString> ChatActionCard::selectedOptionId() const
{
    // A pick of "b" made at revision 3 counts while the card is at revision 3. When revision 4
    // arrives the pick is ignored without being cleared, and the proposal's own choice applies.
    if (picked_ && picked_->revision == card_.revision)
        return picked_->id;
    return card_.choice;
}

ChatActionCardPresentation ChatActionCard::presentation() const
{
    // Built anew on each call from the current card, pick and time; the last argument tells the
    // presentation whether there is a handler to take a decision.
    return ChatActionCardPresentation::make(card_, selectedOptionId(), now_, bool(onDecision_));
}

void ChatActionCard::setNow(const QDateTime& now)
{
    now_ = now;
    render();
}

void ChatActionCard::render()
{
    const ChatActionCardPresentation p = presentation();
    // The shell is updated on every pass, ahead of the early return, because localError_ is not
    // part of the comparison that follows.
    shell_->setStatus(p.status);
    shell_->setError(localError_);
    shell_->setBusy(busy_);
    // Clock ticks also land here, and one that changes nothing in the presentation leaves the body
    // and footer alone.
    if (rendered_ == p && renderedBusy_ == busy_)
        return;
    // Stored before the footer is updated, because the update lambdas below read the status and
    // needsPick from rendered_.
    rendered_ = p;
    renderedBusy_ = busy_;
    std::function<void(const QString&)> onChoice;
    // The callback stays empty while a decision is in flight or when the presentation offers no
    // Confirm, so the body is then given no way to report a pick.
    if (p.actions.contains(Action::confirm) && !busy_) {
        // The pick is stored with the revision the options were rendered for, which
        // selectedOptionId() later compares with the card's.
        onChoice = [this, revision = card_.revision](const QString& id) {
            picked_ = PickedChoice{revision, id};
            render();
        };
    }
    // A decision sent turns every control off at once, so the keyboard waits on the one pressed.
    if (busy_) {
        QList<QWidget*> controls;
        for (QAbstractButton* control : body_->findChildren<QAbstractButton*>())
            controls << control;
        for (QAbstractButton* control : footer_->findChildren<QAbstractButton*>())
            controls << control;
        turnChatControlsOff(controls);
    }
    body_->set(p.details, onChoice);
    using Row = ChatActionCardPresentation::Row;
    // One updater serves new and existing rows and picks its branch by the widget's type. It
    // relies on a key standing for one kind of row, so that the widget and the row's value match.
    const auto update = SorvelKeyedPiece::updateByType(
        [](ThemedText& text, const Row& row) {
            std::visit(Overloaded{
                           [&text](const ChatActionCardPresentation::Note& note) {
                               text.setText(note.text);
                               text.setColor(note.tone == Tone::caution    ? Colors::warningText()
                                             : note.tone == Tone::critical ? Colors::dangerText()
                                                                           : Colors::textSecondary());
                           },
                           [&text](const Row::Status& status) { text.setText(status.text); },
                           [](const auto&) {},
                       },
                       row.value);
        },
        [this](ProgressBar& bar, const Row& row) {
            if (const auto* progress = std::get_if<Row::Progress>(&row.value)) {
                bar.set(progress->done, progress->total);
                bar.setAccessibleDescription(rendered_->status.value_or(QString()));
            }
        },
        [this](SorvelButton& button, const Row& row) {
            const auto* action = std::get_if<Action>(&row.value);
            if (!action)
                return;
            // Confirm can still be pressed without a pick, so its description says what is
            // missing; it is emptied once a pick exists.
            if (*action == Action::confirm)
                button.setAccessibleDescription(rendered_->needsPick ? pickOneText() : QString());
            // Cancel was made as a plain button and is just switched off; the other actions were
            // made by chatWorkingButton and show the working state while busy.
            if (*action == Action::cancel)
                button.setEnabled(!busy_);
            else
                setChatButtonWorking(&button, busy_);
        });
    // A new view is passed through the same updater right after it is made, so rowView() doesn't
    // need to set any values from the row.
    setChatRows(
        footer_, p.rows(), footerKey(),
        [this, update](const Row& row) {
            QWidget* view = rowView(row);
            update(*view, row);
            return view;
        },
        update);
}

// Labels start empty and the bar starts at zero. Button handlers read the card's members at the
// time of the click, so a button kept across proposals acts on the current one.
QWidget* ChatActionCard::rowView(const ChatActionCardPresentation::Row& row)
{
    return std::visit(
        Overloaded{
            [](const ChatActionCardPresentation::Note&) -> QWidget* {
                auto* text = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
                text->setObjectName(QStringLiteral("chat.action.note"));
                return text;
            },
            [](const ChatActionCardPresentation::Row::Status&) -> QWidget* {
                auto* text = chatText(QString(), TextStyle::subheadline, Weight::semibold, Colors::textPrimary());
                text->setObjectName(QStringLiteral("chat.action.status"));
                return text;
            },
            [](const ChatActionCardPresentation::Row::Progress&) -> QWidget* {
                auto* bar = new ProgressBar;
                bar->setObjectName(QStringLiteral("chat.action.progress"));
                bar->setAccessibleName(chatTr("Suggested change", "chatActions.card.region"));
                return bar;
            },
            [this](Action action) -> QWidget* {
                SorvelButton* button = nullptr;
                switch (action) {
                case Action::confirm:
                    button = chatWorkingButton(chatTr("Confirm", "chatActions.card.confirm"), SorvelPrimaryButtonStyle{},
                                               QStringLiteral("chat.action.confirm"));
                    connect(button, &QAbstractButton::clicked, this, [this] { confirm(); });
                    break;
                case Action::cancel:
                    button = new SorvelButton(chatTr("Cancel", "chatActions.card.cancel"), SorvelSecondaryButtonStyle{});
                    button->setObjectName(QStringLiteral("chat.action.cancel"));
                    connect(button, &QAbstractButton::clicked, this, [this] { send({.decision = QStringLiteral("cancel")}); });
                    break;
                case Action::retry:
                    button = chatWorkingButton(chatTr("Try again", "chatActions.card.retry"), SorvelSecondaryButtonStyle{},
                                               QStringLiteral("chat.action.retry"));
                    connect(button, &QAbstractButton::clicked, this, [this] {
                        // A retry is sent as a "confirm" that also carries the card's current
                        // retryAt; unlike confirm(), it attaches no choice.
                        send({.decision = QStringLiteral("confirm"), .retryAt = card_.retryAt});
                    });
                    break;
                case Action::undo:
                    button = chatWorkingButton(chatTr("Undo", "chatActions.card.undo"), SorvelSecondaryButtonStyle{},
                                               QStringLiteral("chat.action.undo"));
                    connect(button, &QAbstractButton::clicked, this, [this] { send({.decision = QStringLiteral("undo")}); });
                    break;
                }
                button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                button->setMinimumHeight(44);
                // A decision being sent turns the buttons off: the card holds the keyboard meanwhile
                // and gives it back to the button pressed when they are on again.
                KeyboardConventions::keepKeyboardWhileOff(button);
                return button;
            },
        },
        row.value);
}

void ChatActionCard::confirm()
{
    // The presentation is asked again at the click. If a pick is still needed, the card announces
    // that and sends nothing, so it doesn't become busy.
    if (presentation().needsPick) {
        postAccessibilityAnnouncement(pickOneText());
        return;
    }
    ChatActionTap tap{.decision = QStringLiteral("confirm")};
    // A choice is attached only when the proposal has choices; otherwise the tap carries the
    // decision alone.
    if (card_.choices)
        tap.choice = selectedOptionId();
    send(tap);
}

void ChatActionCard::send(const ChatActionTap& tap)
{
    // Without a handler, or with a decision still unanswered, the tap is dropped.
    if (!onDecision_ || busy_)
        return;
    // The busy state is set and rendered before the handler is called. A handler that answers at
    // once then has finish() run last, which leaves busy_ false.
    busy_ = true;
    localError_.reset();
    render();
    // The answer may come after the card has been deleted, so both callbacks hold a guarded
    // pointer and do nothing when it is null.
    const QPointer<ChatActionCard> self(this);
    onDecision_(
        tap,
        [self](ChatActionTapAnswer answer) {
            if (!self)
                return;
            switch (answer) {
            case ChatActionTapAnswer::done:
                // Clears the error line only; the changed proposal itself comes from the owner
                // through setCard().
                self->finish(std::nullopt);
                break;
            case ChatActionTapAnswer::pickOne:
                self->finish(pickOneText());
                break;
            case ChatActionTapAnswer::unavailable:
                self->finish(chatTr("This change can't be made right now.", "chatActions.card.unavailable"));
                break;
            }
        },
        [self](std::exception_ptr error) {
            if (self)
                self->finish(ChatActionCardPresentation::errorText(error));
        });
}

// Both callbacks end here, and nothing else clears busy_. A handler that calls neither of them
// leaves the card busy with its controls off.
void ChatActionCard::finish(const std::optional<QString>& error)
{
    localError_ = error;
    busy_ = false;
    render();
}

} // namespace sorvel

#include "moc_ChatActionCard.cpp"
