/*
 * Hosts two views over the same reader area: an opening card while the conversation is being made
 * or has failed, and the conversation thread once it exists. A change in the shared session runs
 * sessionChanged, which asks for a conversation when one becomes wanted and then redraws. The new
 * id is handed to the session rather than kept here, and refresh builds the thread when it finds
 * an id there. Refreshes, resizes and the thread's own layout changes end in applyMask, which cuts
 * the widget down to the occupied rectangle.
 */
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerCardView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerCardFrame.h"
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerThread.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"

#include <QRegion>
#include <QVBoxLayout>

namespace sorvel {

namespace Colors = Theme::Colors;
using Presentation = ReaderAnswerSession::Presentation;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

ReaderAnswerCardView::ReaderAnswerCardView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("reader.answer"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    progress_ = new ActivityIndicator(ActivityIndicator::Size::regular, Colors::textSecondary());
    progress_->setAccessibleName(chatTr("Opening chat"));
    progress_->setObjectName(QStringLiteral("reader.answer.opening"));
    column->addWidget(progress_, 0, Qt::AlignCenter);
    error_ = chatText(QString(), TextStyle::footnote, Weight::regular, Colors::dangerText());
    error_->setAlignment(Qt::AlignHCenter);
    error_->setObjectName(QStringLiteral("reader.answer.openingError"));
    column->addWidget(error_);
    retry_ = new SorvelButton(chatTr("Try again"), SorvelPrimaryButtonStyle{});
    retry_->setObjectName(QStringLiteral("reader.answer.retryOpening"));
    connect(retry_, &QAbstractButton::clicked, this, &ReaderAnswerCardView::startConversation);
    column->addWidget(retry_, 0, Qt::AlignCenter);
    close_ = new SorvelButton(chatTr("Close"), [](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = TextStyle::footnote;
        look.weight = Weight::semibold;
        look.labelColor = Colors::textSecondary();
        return look;
    });
    close_->setObjectName(QStringLiteral("reader.answer.close"));
    // A way out of the card: the keyboard lands on what it offers, not here.
    KeyboardConventions::markNavigation(close_);
    connect(close_, &QAbstractButton::clicked, this, [this] { inputs_.session->reset(); });
    column->addWidget(close_, 0, Qt::AlignCenter);
    // The frame takes the finished column as its content and starts compact.
    opening_ = new ReaderAnswerCardFrame(*inputs_.session, false, content, this);
    connect(inputs_.session.get(), &ReaderAnswerSession::changed, this, &ReaderAnswerCardView::sessionChanged);
    // Run once by hand, since the session may already hold questions or a presentation from before
    // the connection.
    sessionChanged();
}

ReaderAnswerCardView::~ReaderAnswerCardView() = default;

// wantsConversation_ starts empty, so the first call always counts as a change. After that
// startConversation runs only when the wish flips, so a failed creation is not repeated by each
// session change; the retry button calls startConversation directly.
void ReaderAnswerCardView::sessionChanged()
{
    const ReaderAnswerSession& session = *inputs_.session;
    const bool wants = session.presentation() != Presentation::hidden || !session.asks().isEmpty();
    if (wants != wantsConversation_) {
        wantsConversation_ = wants;
        startConversation();
    }
    refresh();
}

void ReaderAnswerCardView::startConversation()
{
    ReaderAnswerSession& session = *inputs_.session;
    if (session.conversationId())
        return;
    if (session.presentation() == Presentation::hidden && session.asks().isEmpty())
        return;
    if (creating_)
        return;
    // Set before the task starts, so a second call while it runs stops at the check above and does
    // not make a second conversation.
    creating_ = true;
    errorMessage_.reset();
    refresh();
    // Delivered to the session, which outlives the card: a conversation made after the panel went
    // away still takes the next question.
    const QPointer<ReaderAnswerCardView> self(this);
    runTask(
        &session, [repository = inputs_.dependencies.chatRepository, setId = inputs_.setId] {
            return repository->createConversation(setId, std::nullopt);
        },
        [self, session = inputs_.session](const QString& id) {
            // Cleared before the id is handed over, so a refresh that the session triggers already
            // finds the creation finished.
            if (self)
                self->creating_ = false;
            session->setConversationId(id);
        },
        [self](const std::exception_ptr& error) {
            // A failure matters only to a card that can show it, so it is dropped once the card is
            // gone.
            if (!self)
                return;
            self->creating_ = false;
            self->errorMessage_ = FeatureLog::userMessage(error);
            self->refresh();
        });
}

void ReaderAnswerCardView::refresh()
{
    const ReaderAnswerSession& session = *inputs_.session;
    if (session.conversationId()) {
        // Built on the first refresh that finds an id, and kept. The thread's constructor reads
        // the id from the session, so it cannot be made earlier.
        if (!thread_) {
            thread_ = new ReaderAnswerThread(inputs_, this);
            thread_->setGeometry(rect());
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            thread_->show();
            connect(thread_, &ReaderAnswerThread::occupiedChanged, this, &ReaderAnswerCardView::applyMask);
        }
        opening_->hide();
        // The thread placed its parts in its constructor, before the connection above existed, so
        // the mask is brought up to date here.
        applyMask();
        return;
    }
    opening_->setVisible(session.isShowingAnswers());
    // errorMessage_ alone chooses between the spinner and the error with its two buttons, so they
    // never show together; startConversation clears it before a new attempt.
    progress_->setVisible(!errorMessage_);
    error_->setVisible(errorMessage_.has_value());
    error_->setText(errorMessage_.value_or(QString()));
    retry_->setVisible(errorMessage_.has_value());
    close_->setVisible(errorMessage_.has_value());
    // Placed after the parts are shown or hidden, because a compact card is as high as its
    // content.
    if (!opening_->isHidden())
        opening_->setGeometry(opening_->cardRect(size()));
    applyMask();
}

// Tests isHidden rather than isVisible, so the answer does not depend on whether the reader around
// the panel is on screen yet. The thread fills this widget from (0, 0), so its rectangle needs no
// mapping.
QRect ReaderAnswerCardView::occupiedRect() const
{
    if (thread_)
        return thread_->occupiedRect();
    return opening_->isHidden() ? QRect() : opening_->geometry();
}

void ReaderAnswerCardView::applyMask()
{
    const QRect occupied = occupiedRect();
    // For what floats over the same reader and keeps clear of the card (the reading timer).
    if (property(answerCardOccupiedRectProperty).toRect() != occupied)
        setProperty(answerCardOccupiedRectProperty, occupied);
    // An empty mask would show everything; a panel with nothing to show is out of the way instead.
    setAttribute(Qt::WA_TransparentForMouseEvents, occupied.isEmpty());
    if (!occupied.isEmpty())
        setMask(QRegion(occupied));
    else
        clearMask();
}

void ReaderAnswerCardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (thread_)
        thread_->setGeometry(rect());
    if (!opening_->isHidden())
        opening_->setGeometry(opening_->cardRect(size()));
    applyMask();
}

} // namespace sorvel

#include "moc_ReaderAnswerCardView.cpp"
