#pragma once

#include "SorvelDomain/Foundation/Task.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

namespace sorvel {

class Clock;
class ThemedText;

// Fills a tutor message while its answer has not started: three dots, one lit at a time (0.4 s
// each), and a phrase that changes as the wait grows ("Thinking…" at first, "Still going — almost
// there…" from 16 s on). Both run on the injected clock and stop when the indicator leaves.
class AssistantTypingIndicator final : public QWidget {
    Q_OBJECT
public:
    struct Phrase {
        // How long the phrase stays; infinity for the last.
        double seconds;
        QString text;
    };
    static const QList<Phrase>& phrases();
    // The phrase shown after that many seconds of waiting.
    static qsizetype phraseIndexAfter(double seconds);

    explicit AssistantTypingIndicator(std::shared_ptr<Clock> clock, QWidget* parent = nullptr);
    ~AssistantTypingIndicator() override;

    qsizetype phraseIndex() const { return phraseIndex_; }
    int dotPhase() const { return dotPhase_; }
    QString phrase() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void stepDots();
    void waitForNextPhrase();
    void stop();

    std::shared_ptr<Clock> clock_;
    qsizetype phraseIndex_ = 0;
    int dotPhase_ = 0;
    ThemedText* text_;
    TaskHandle dots_;
    TaskHandle phrase_;
};

} // namespace sorvel
