#pragma once

#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerThread.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace sorvel {

class ReaderAnswerCardFrame;
class ReaderAnswerSession;
class SorvelButton;
class ThemedText;

// The answer panel over a PDF reader, laid over the whole reader area (only the card or capsule
// takes pointer events). The reader queues questions in the shared session; the first one creates
// the panel's conversation (with a retry when that fails), after which the conversation view sends
// them and draws everything. Once the session has a conversation id, every later question goes to it.
class ReaderAnswerCardView final : public QWidget {
    Q_OBJECT
public:
    // What the conversation view is built from, handed on to it whole.
    using Inputs = ReaderAnswerThread::Inputs;

    explicit ReaderAnswerCardView(Inputs inputs, QWidget* parent = nullptr);
    ~ReaderAnswerCardView() override;

    bool isCreating() const { return creating_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    // The card shown while the conversation opens or failed to; none once the conversation shows.
    ReaderAnswerCardFrame* openingCard() const { return opening_; }
    ReaderAnswerThread* thread() const { return thread_; }
    // What takes pointer events now, in this widget; also kept in its `answerCardOccupiedRectProperty`, so
    // a screen that knows it only as a widget can follow it (a dynamic property change).
    QRect occupiedRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sessionChanged();
    void startConversation();
    void refresh();
    void applyMask();

    Inputs inputs_;
    bool creating_ = false;
    std::optional<QString> errorMessage_;
    std::optional<bool> wantsConversation_;
    ReaderAnswerCardFrame* opening_ = nullptr;
    QWidget* progress_ = nullptr;
    ThemedText* error_ = nullptr;
    SorvelButton* retry_ = nullptr;
    SorvelButton* close_ = nullptr;
    ReaderAnswerThread* thread_ = nullptr;
};

} // namespace sorvel
