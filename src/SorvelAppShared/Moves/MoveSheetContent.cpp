/*
 * Takes a learner from choosing a target subject to a confirmed move, with the tracker doing the
 * work behind it. The constructor builds the picker, the card and the error line together, and
 * refresh() decides what shows from proposal_, busy_ and working_. A pick asks the tracker for a
 * preview, whose answer fills proposal_; confirming sends the decision and may set working_. The
 * tracker's changed() leads back to refresh(), which closes the sheet once the move has ended
 * without failing. Handlers therefore set the fields first and call refresh() after.
 */
#include "SorvelAppShared/Moves/MoveSheetContent.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelFeatureContracts/Moves/MoveCopy.h"
#include "SorvelFeatureContracts/Moves/MoveTracker.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

ThemedText* text(const QString& shown, const char* name, ThemeColor colour, ThemedText::FontSource font, QWidget* parent)
{
    auto* label = new ThemedText(shown, std::move(font), colour, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWrap(true);
    return label;
}

// Lists the two states still under way, so a state this code does not know counts as settled, like
// "applied" and "failed".
bool settled(const QString& state)
{
    return state != QLatin1String("open") && state != QLatin1String("applying");
}

} // namespace

MoveSheetContent::MoveSheetContent(MoveTracker& tracker, SubjectMoveRequest request, QWidget* parent)
    : QWidget(parent), tracker_(&tracker), request_(std::move(request))
{
    setObjectName(QStringLiteral("moveTo.content"));
    sorvelScreenStyle(this);
    // As tall as what it lists (up to a screenful of subjects), no taller.
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(text(MoveCopy::pickerTitle(), "moveTo.title", C::textPrimary(), [] { return T::headline().font(); }, this), 1);
    // The way out whenever the proposal's own Cancel is not offered: one Cancel at a time.
    close_ = new SorvelButton(QCoreApplication::translate("Moves", "Cancel"), SorvelTextButtonStyle{}, this);
    close_->setObjectName(QStringLiteral("moveTo.close"));
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (tracker_)
            tracker_->dismissSheet();
    });
    header->addWidget(close_, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    // The picker.
    picker_ = new QWidget(this);
    auto* pickerLayout = new QVBoxLayout(picker_);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(8);
    search_ = new QLineEdit(picker_);
    KeyboardConventions::clearsOnEscape(search_);
    search_->setObjectName(QStringLiteral("moveTo.search"));
    search_->setPlaceholderText(MoveCopy::pickerSearch());
    search_->setAccessibleName(MoveCopy::pickerSearch());
    connect(search_, &QLineEdit::textEdited, this, &MoveSheetContent::refreshTargets);
    // Opened to pick a subject: the keyboard lands where the learner types its name.
    KeyboardConventions::markLanding(search_);
    pickerLayout->addWidget(sorvelFieldStyle(search_));
    auto* scroll = new QScrollArea(picker_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    targetsScroll_ = scroll;
    auto* list = new QWidget;
    targets_ = new QVBoxLayout(list);
    targets_->setContentsMargins(0, 0, 0, 0);
    targets_->setSpacing(2);
    empty_ = text(MoveCopy::pickerEmpty(), "moveTo.empty", C::textSecondary(), [] { return T::footnote().font(); }, list);
    keepRoomWhileHidden(empty_);
    // Followed by nothing but the stretch: refreshTargets() inserts its rows from index 0, so they
    // land above both.
    targets_->addWidget(empty_);
    targets_->addStretch(1);
    scroll->setWidget(list);
    sorvelListBackground(scroll);
    pickerLayout->addWidget(scroll);
    layout->addWidget(picker_);

    // The proposal.
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("moveTo.card"));
    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(8);
    cardTitle_ = text(QString(), "moveTo.card.title", C::textPrimary(), [] { return T::body().font(); }, card_);
    cardLines_ = text(QString(), "moveTo.card.lines", C::textSecondary(), [] { return T::footnote().font(); }, card_);
    status_ = text(QString(), "moveTo.status", C::textSecondary(), [] { return T::footnote().font(); }, card_);
    // "Moving…" comes as Confirm goes: its room is kept, so the sheet's top stays under the pointer.
    keepRoomWhileHidden(status_);
    cardLayout->addWidget(cardTitle_);
    cardLayout->addWidget(cardLines_);
    cardLayout->addWidget(status_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new SorvelButton(QCoreApplication::translate("Moves", "Cancel"), SorvelSecondaryButtonStyle{}, card_);
    cancel_->setObjectName(QStringLiteral("moveTo.cancel"));
    connect(cancel_, &QAbstractButton::clicked, this, &MoveSheetContent::cancel);
    confirm_ = new SorvelButton(QCoreApplication::translate("Moves", "Confirm"), SorvelPrimaryButtonStyle{}, card_);
    confirm_->setObjectName(QStringLiteral("moveTo.confirm"));
    confirm_->setDefault(true);
    connect(confirm_, &QAbstractButton::clicked, this, &MoveSheetContent::confirm);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    cardLayout->addLayout(buttons);
    layout->addWidget(card_);

    error_ = text(QString(), "moveTo.error", C::dangerText(), [] { return T::footnote().font(); }, this);
    error_->hide();
    keepRoomWhileHidden(error_);
    layout->addWidget(error_);

    connect(&tracker, &MoveTracker::changed, this, &MoveSheetContent::refresh);
    refreshTargets();
    refresh();
}

// Needed beside hideEvent(): once destruction reaches QWidget, this class's override can no longer
// run. It also catches a preview whose answer arrived after the sheet was hidden.
MoveSheetContent::~MoveSheetContent()
{
    // A proposal left open on the server goes when the sheet does.
    cancelOpenProposal();
}

void MoveSheetContent::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised; the sheet
    // is still wanted then and keeps its proposal.
    if (!event->spontaneous())
        cancelOpenProposal();
}

void MoveSheetContent::cancelOpenProposal()
{
    if (tracker_ && proposal_)
        tracker_->cancelIfOpen(tracker_->currentCard(*proposal_));
    // Emptied so that the destructor, running after hideEvent(), does not cancel the same proposal
    // again.
    proposal_.reset();
}

void MoveSheetContent::refreshTargets()
{
    if (!tracker_)
        return;
    for (QWidget* widget : std::as_const(targetWidgets_)) {
        targets_->removeWidget(widget);
        // deleteLater() keeps the old row alive until control is back in the event loop, so a
        // rebuild reached from a row's own click does not destroy the sending button. Until then
        // it is still a child of the list, and hiding it keeps it from painting over the new rows.
        widget->hide();
        widget->deleteLater();
    }
    targetWidgets_.clear();
    const QList<SubjectMoveTargetGroup> groups = SubjectMoves::targetGroups(
        tracker_->tree(), request_.sourceSetId, QCoreApplication::translate("Library", "Unfiled", "library.rail.unfiled"),
        search_->text());
    // Counts headings and buttons alike: groups of two and one subjects give headings at 0 and 3
    // and buttons at 1, 2 and 4, which moves the empty text to 5.
    int at = 0;
    for (const SubjectMoveTargetGroup& group : groups) {
        auto* heading = text(group.heading, "moveTo.group", C::textSecondary(), [] { return T::footnote().font(); }, nullptr);
        targets_->insertWidget(at++, heading);
        targetWidgets_.append(heading);
        for (const LibrarySubjectNode& subject : group.subjects) {
            auto* button = new SorvelButton(subject.name, SorvelActionRowButtonStyle{});
            button->setObjectName(QStringLiteral("moveTo.target.") + subject.id);
            button->setSymbol(QStringLiteral("book"));
            // The id and name are copied because groups is a local and the button outlives it.
            connect(button, &QAbstractButton::clicked, this, [this, id = subject.id, name = subject.name] { pick(id, name); });
            targets_->insertWidget(at++, button);
            targetWidgets_.append(button);
        }
    }
    // Claims that there is nothing to pick only when that is known: not before the tree is loaded,
    // and not when a typed search left the list without groups.
    empty_->setVisible(tracker_->treeLoaded() && groups.isEmpty() && search_->text().trimmed().isEmpty());
    // The sheet as tall as the list's rows (the area asks for its page's height, up to a
    // screenful); more scroll.
    targetsScroll_->updateGeometry();
    // The sheet lies over the learner's window: its host makes it as tall as it asks, up to the
    // window's room; the window keeps its size.
    if (SorvelSheetHost* host = SorvelSheetHost::containing(this); host && host->sheet()) {
        // Maximum makes the sheet's size hint its upper limit; the policy has to be in place
        // before the host lays out again.
        QWidget* sheet = host->sheet();
        sheet->setSizePolicy(sheet->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
        host->relayout();
    }
}

// Shows one of three views: the picker when nothing is picked, the card with just the subject's
// name while a preview loads (busy_ without proposal_), or the full card once there is a proposal.
void MoveSheetContent::refresh()
{
    if (!tracker_)
        return;
    if (!proposal_) {
        picker_->setVisible(!busy_);
        card_->setVisible(busy_);
        if (busy_) {
            cardTitle_->setText(targetName_);
            cardLines_->setText(QString());
            status_->setText(QString());
            confirm_->hide();
            cancel_->hide();
            close_->show();
        } else {
            close_->show();
            refreshTargets();
        }
        return;
    }
    // proposal_ is the card as last answered; the tracker's current one may have moved on since,
    // so what is drawn comes from there.
    const ChatActionProposal card = tracker_->currentCard(*proposal_);
    picker_->hide();
    card_->show();
    cardTitle_->setText(card.title.text);
    QStringList lines;
    for (const ChatActionProposal::Line& line : card.lines)
        lines << line.copy.text;
    cardLines_->setText(lines.join(QLatin1Char('\n')));
    cardLines_->setVisible(!lines.isEmpty());
    const bool open = card.state == QLatin1String("open");
    // working_ hides both buttons even if the tracker's card still reads "open" after the decision
    // was accepted. busy_ merely disables them, so they stay in place while the decision is on its
    // way.
    confirm_->setVisible(open && !working_);
    cancel_->setVisible(open && !working_);
    // isVisibleTo() asks whether the button would show if the sheet did. isVisible() is false
    // while the sheet is off screen, and would bring up both Cancels.
    close_->setVisible(!cancel_->isVisibleTo(this));
    confirm_->setEnabled(!busy_);
    cancel_->setEnabled(!busy_);
    status_->setText(working_ && !settled(card.state) ? MoveCopy::sheetWorking() : QString());
    status_->setVisible(!status_->text().isEmpty());
    if (card.error)
        showError(card.error->text);
    // A move that ended leaves the notice to tell how; the sheet's work is done.
    if (working_ && settled(card.state) && card.state != QLatin1String("failed")) {
        // Queued because refresh() can be running inside the tracker's own signal or answer, and
        // the sheet should not be taken down in the middle of that. With this as the context, the
        // call is dropped if the sheet goes first. A failed move does not get here, so its error
        // stays readable.
        const QPointer<MoveTracker> tracker = tracker_;
        QMetaObject::invokeMethod(
            this, [tracker] { if (tracker) tracker->dismissSheet(); }, Qt::QueuedConnection);
    }
}

// busy_ lets one request run at a time, so a second click during a preview does nothing. The name
// is kept for the card's title while loading and for the decision sent by confirm().
void MoveSheetContent::pick(const QString& setId, const QString& name)
{
    if (!tracker_ || busy_)
        return;
    busy_ = true;
    targetName_ = name;
    error_->hide();
    refresh();
    const QPointer<MoveSheetContent> self(this);
    tracker_->previewMove(
        request_, setId,
        [self](const SubjectMovePreview& preview) {
            if (!self)
                return;
            self->busy_ = false;
            // Without a proposal there is a refusal to show; proposal_ stays empty, so the
            // refresh() below brings the picker back for another choice.
            if (const std::optional<ChatActionProposal> card = preview.proposal())
                self->proposal_ = card;
            else
                self->showError(*preview.refusalMessage(MoveCopy::cardUnavailable()));
            self->refresh();
        },
        [self](std::exception_ptr error) {
            if (self)
                self->failed(error);
        });
}

void MoveSheetContent::confirm()
{
    if (!tracker_ || !proposal_ || busy_)
        return;
    busy_ = true;
    error_->hide();
    refresh();
    const QPointer<MoveSheetContent> self(this);
    tracker_->decide(
        tracker_->currentCard(*proposal_), QStringLiteral("confirm"), std::nullopt, targetName_,
        [self](const MoveDecisionAnswer& answer) {
            if (!self)
                return;
            self->busy_ = false;
            if (answer.card) {
                self->proposal_ = answer.card;
                // Both words mean the move was accepted; after "applied" there is nothing to wait
                // for and refresh() can close the sheet at once. With another state working_ is
                // false, and a card that is still open gets its buttons back.
                self->working_ = answer.card->state == QLatin1String("applying") || answer.card->state == QLatin1String("applied");
            }
            if (!self->working_ && answer.error)
                self->showError(answer.card && answer.card->error ? answer.card->error->text : MoveCopy::cardUnavailable());
            self->refresh();
        },
        [self](std::exception_ptr error) {
            if (self)
                self->failed(error);
        });
}

void MoveSheetContent::cancel()
{
    if (!tracker_)
        return;
    if (proposal_)
        tracker_->cancelProposal(tracker_->currentCard(*proposal_));
    // Cleared before dismissSheet(), so the hide that follows finds nothing left to cancel.
    proposal_.reset();
    tracker_->dismissSheet();
}

// busy_ has to be cleared before refresh(), or the picker would stay hidden and the buttons
// disabled. A failed preview leads back to the picker, a failed decision to the card, where
// Confirm works again if the card is still open.
void MoveSheetContent::failed(const std::exception_ptr& error)
{
    busy_ = false;
    showError(FeatureLog::userMessage(error));
    refresh();
}

void MoveSheetContent::showError(const QString& shown)
{
    error_->setText(shown);
    error_->show();
}

} // namespace sorvel
