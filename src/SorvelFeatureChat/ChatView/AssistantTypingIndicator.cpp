/*
 * Paints three pulsing dots beside a waiting phrase and moves both on with timed tasks. Each task
 * sleeps on the shared clock, then changes its index and starts the next sleep, so the two chains
 * run independently. Showing the widget starts whichever chain is not running; hiding or
 * destroying it cancels both, and the indexes stay where they were.
 */
#include "SorvelFeatureChat/ChatView/AssistantTypingIndicator.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>
#include <limits>

namespace sorvel {

namespace Colors = Theme::Colors;

namespace {

constexpr std::chrono::milliseconds dotStep{400};
// Three dots of 5 with two gaps of 4 make 23; the phrase starts 8 further on, at 31.
constexpr int dotsWidth = 3 * 5 + 2 * 4;

} // namespace

// Built on the first call and kept, so the reference stays valid. The infinite entry must stay
// last, since the waiting ends there.
const QList<AssistantTypingIndicator::Phrase>& AssistantTypingIndicator::phrases()
{
    static const QList<Phrase> table{
        {2.5, chatTr("Thinking…")},
        {3.0, chatTr("Reading your docs…")},
        {4.5, chatTr("Mulling…")},
        {6.0, chatTr("Writing a careful answer…")},
        {std::numeric_limits<double>::infinity(), chatTr("Still going — almost there…")},
    };
    return table;
}

qsizetype AssistantTypingIndicator::phraseIndexAfter(double seconds)
{
    // Adds up the durations until they pass `seconds`. The ends are 2.5, 5.5, 10 and 16, each
    // belonging to the next phrase: 2.5 gives index 1, 16 gives index 4.
    double elapsed = 0;
    for (qsizetype i = 0; i < phrases().size(); ++i) {
        elapsed += phrases()[i].seconds;
        if (seconds < elapsed)
            return i;
    }
    return phrases().size() - 1;
}

AssistantTypingIndicator::AssistantTypingIndicator(std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), clock_(std::move(clock))
{
    setObjectName(QStringLiteral("chat.typing"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(dotsWidth + 8, 0, 0, 0);
    row->setSpacing(8);
    text_ = chatText(phrase(), Theme::Typography::TextStyle::caption, Theme::Typography::Weight::regular,
                     Colors::textSecondary(), this);
    text_->setObjectName(QStringLiteral("chat.typing.phrase"));
    text_->setWrap(false);
    row->addWidget(text_);
    row->addStretch(1);
    setAccessibleName(phrase());
}

AssistantTypingIndicator::~AssistantTypingIndicator() { stop(); }

QString AssistantTypingIndicator::phrase() const { return phrases()[phraseIndex_].text; }

void AssistantTypingIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show may come while a task still runs; starting another would advance the dots twice per
    // step.
    if (!dots_.isValid() || dots_.isFinished())
        stepDots();
    // After a hide the current phrase waits its full time again.
    if (!phrase_.isValid() || phrase_.isFinished())
        waitForNextPhrase();
}

void AssistantTypingIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stop();
}

void AssistantTypingIndicator::stop()
{
    dots_.cancel();
    phrase_.cancel();
}

void AssistantTypingIndicator::stepDots()
{
    dots_ = runTask(
        this, [clock = clock_] { clock->sleep(dotStep); },
        [this] {
            dotPhase_ = (dotPhase_ + 1) % 3;
            update();
            stepDots();
        },
        "chat.typing.dots");
}

void AssistantTypingIndicator::waitForNextPhrase()
{
    const double seconds = phrases()[phraseIndex_].seconds;
    // The last phrase stays: nothing to wait for.
    if (!std::isfinite(seconds))
        return;
    phrase_ = runTask(
        this, [clock = clock_, seconds] { clock->sleep(std::chrono::nanoseconds(qint64(seconds * 1e9))); },
        [this] {
            phraseIndex_ = std::min(phraseIndex_ + 1, phrases().size() - 1);
            text_->setText(phrase());
            setAccessibleName(phrase());
            waitForNextPhrase();
        },
        "chat.typing.phrase");
}

void AssistantTypingIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor dot = Colors::textSecondary().current();
    const qreal y = height() / 2.0 - 2.5;
    // Dots start at 0, 9 and 18, a width of 5 plus a gap of 4, matching dotsWidth.
    for (int i = 0; i < 3; ++i) {
        QColor color = dot;
        color.setAlphaF(color.alphaF() * (i == dotPhase_ ? 1.0 : 0.35));
        painter.setBrush(color);
        painter.drawEllipse(QRectF(i * 9.0, y, 5, 5));
    }
}

} // namespace sorvel

#include "moc_AssistantTypingIndicator.cpp"
