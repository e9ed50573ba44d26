/*
 * Builds the bars and cards of a reading session from themed text and buttons, and passes presses
 * to callbacks given at construction. The finish bar, the hint, the completion card and the error
 * banner hold no session state: their owner pushes text and flags in through setters. The Book map
 * bar follows a model instead. The session's changed signal and setAtFinishLine() both lead to
 * refresh(), which derives what shows from the session's state and the finish-line flag. Mark done
 * there calls the session's save(), and the outcome is read back from that state.
 */
#include "SorvelFeaturePlan/Reading/ReadingBars.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelFeaturePlan/Reading/DailyGoalCelebration.h"
#include "SorvelFeaturePlan/Reading/MapReadSession.h"
#include "SorvelFeaturePlan/Reading/ReadingLooks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

using namespace ReadingLooks;

namespace {

// Looks the literal up under the "Plan" context; without a translation the English text comes
// back. Placeholders such as %1 are filled in after the lookup, so a translation can move them
// within the sentence.
QString planText(const char* text) { return QCoreApplication::translate("Plan", text); }

// Calls the action, when there is one, on every click.
void onClick(SorvelButton* button, std::function<void()> action)
{
    // The button is also the connection's context object, so the stored action goes away with the
    // button. The check inside matters because calling an empty std::function throws.
    QObject::connect(button, &SorvelButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
}

// Installs the layout on the widget, which must not have one yet: Qt refuses a second. Zero
// margins let the card inside reach the widget's edges.
QVBoxLayout* bare(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

// MARK: finish bar

ReaderFinishBar::ReaderFinishBar(std::function<void()> action, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    row->addWidget(text(planText("Finished?"), TextStyle::headline, Weight::semibold, Theme::Colors::textPrimary()));
    row->addStretch(1);
    button_ = new SorvelButton(planText("Mark done"),
                               filled(Theme::Colors::accent(), Theme::Colors::onAccent(), QMarginsF(24, 16, 24, 16)));
    button_->setObjectName(QStringLiteral("reader.markDone"));
    button_->setSymbol(QStringLiteral("checkmark"));
    onClick(button_, std::move(action));
    // Off while it saves: the bar holds the keyboard for it meanwhile, for what comes after it.
    KeyboardConventions::keepKeyboardWhileOff(button_);
    row->addWidget(button_);
    bare(this)->addWidget(glassCard(row));
}

// Label, symbol and enabled state all follow the one flag, so repeated calls are harmless. A
// disabled button emits no clicked signal, so a second press while saving does not run the action
// again.
void ReaderFinishBar::setSaving(bool saving)
{
    button_->setText(saving ? planText("Saving") : planText("Mark done"));
    button_->setSymbol(saving ? QString() : QStringLiteral("checkmark"));
    button_->setEnabled(!saving);
}

// MARK: finish hint

ReaderFinishHint::ReaderFinishHint(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reader.finishHint"));
    auto* row = new QHBoxLayout();
    text_ = text({}, TextStyle::footnote, Weight::medium, Theme::Colors::textPrimary());
    text_->setObjectName(QStringLiteral("reader.finishHint.text"));
    text_->setWrap(true);
    row->addWidget(text_, 1);
    bare(this)->addWidget(glassCard(row));
}

void ReaderFinishHint::setUnseenPages(const QList<qint64>& pageNumbers) { text_->setText(sentence(pageNumbers)); }

// Expects at least one page number, in ascending order without duplicates; only neighbours that
// differ by exactly one are joined into a range.
QString ReaderFinishHint::sentence(const QList<qint64>& pageNumbers)
{
    // Runs of pages read as ranges: 47–49, 52.
    QStringList runs;
    for (qsizetype i = 0; i < pageNumbers.size();) {
        qsizetype end = i;
        // The bound is tested before the next element is read. For 47, 48, 49, 52 the first pass
        // moves end from 0 to 2 and adds the range 47–49, then i becomes 3; the second pass adds
        // 52 alone and i becomes 4, which ends the loop.
        while (end + 1 < pageNumbers.size() && pageNumbers[end + 1] == pageNumbers[end] + 1)
            ++end;
        runs << (end == i ? QString::number(pageNumbers[i])
                          : QStringLiteral("%1\u2013%2").arg(pageNumbers[i]).arg(pageNumbers[end]));
        i = end + 1;
    }
    // The singular depends on the number of pages, not of runs: 47 and 48 form one run but still
    // read as "pp. 47–48".
    const QString pages = pageNumbers.size() == 1 ? planText("p. %1").arg(runs.join(QStringLiteral(", ")))
                                                  : planText("pp. %1").arg(runs.join(QStringLiteral(", ")));
    return planText("Mark done comes once every page of this reading has been on screen. Not seen yet: %1.").arg(pages);
}

// MARK: Book map bar

MapReadBar::MapReadBar(MapReadSession& session, std::shared_ptr<Clock> clock, std::function<void()> onBackToMap,
                       QWidget* parent)
    : QWidget(parent), session_(session)
{
    // The session is held by reference and must outlive this bar. The result card and the finish
    // column are stacked here, and refresh() shows at most one of them.
    auto* layout = bare(this);

    auto* result = new QVBoxLayout();
    result->setSpacing(10);
    resultText_ = text({}, TextStyle::subheadline, Weight::medium, Theme::Colors::textPrimary());
    result->addWidget(resultText_);
    auto* back = back_ = new SorvelButton(planText("Back to the map"), SorvelSecondaryButtonStyle{});
    back->setSymbol(QStringLiteral("map"));
    back->setObjectName(QStringLiteral("reader.mapRead.back"));
    KeyboardConventions::markNavigation(back);
    onClick(back, std::move(onBackToMap));
    result->addWidget(back);
    resultCard_ = glassCard(result);
    layout->addWidget(resultCard_);

    finishColumn_ = new QWidget();
    auto* column = bare(finishColumn_);
    column->setSpacing(6);
    failure_ = new ThemedText({}, [] { return Theme::Typography::footnote().font(); }, Theme::Colors::destructive());
    failure_->setObjectName(QStringLiteral("reader.mapRead.failure"));
    // The failure text sits in the same column as the finish bar, so it can only be seen while the
    // bar is there to try again.
    column->addWidget(failure_);
    // The lambda keeps its own share of the clock, which must not be null, and reads the time at
    // the press, not when the bar is built.
    finishBar_ = new ReaderFinishBar([this, clock = std::move(clock)] { session_.save(clock->now()); });
    column->addWidget(finishBar_);
    layout->addWidget(finishColumn_);

    connect(&session_, &MapReadSession::changed, this, &MapReadBar::refresh);
    // The session may already be saved, gone or saving, so the first state is taken here without
    // waiting for a signal.
    refresh();
}

// A saved or gone session decides the result whatever the finish line says. Idle and saving share
// the last line, so the bar stays in place during a save: saving, at the finish line and
// creditable gives finishBar, while the same with a target that is not creditable gives nothing.
MapReadBar::Shown MapReadBar::caseFor(const MapReadSession& session, bool atFinishLine)
{
    switch (session.state()) {
    case MapReadSession::State::saved:
        return Shown::savedCard;
    case MapReadSession::State::gone:
        return Shown::goneCard;
    case MapReadSession::State::idle:
    case MapReadSession::State::saving:
        break;
    }
    return atFinishLine && session.target().creditable ? Shown::finishBar : Shown::nothing;
}

void MapReadBar::setAtFinishLine(bool atFinishLine)
{
    atFinishLine_ = atFinishLine;
    refresh();
}

// Recomputes everything from the session and the flag, so it can run any number of times. The
// order matters: focus is read first, the card is shown, the keyboard moves, and only then is the
// finish column hidden.
void MapReadBar::refresh()
{
    shown_ = caseFor(session_, atFinishLine_);
    const bool card = shown_ == Shown::savedCard || shown_ == Shown::goneCard;
    // Mark done (or the bar holding the keyboard for it while it saved) goes as the result comes:
    // the way back to the map takes the keyboard, ringed when the learner pressed it by a key.
    QWidget* focus = QApplication::focusWidget();
    // This must be read before anything is hidden, because Qt takes focus away from a widget that
    // disappears. A widget is not its own ancestor, hence the separate comparison with the column.
    const bool finishHadKeyboard = focus && (focus == finishColumn_ || finishColumn_->isAncestorOf(focus));
    resultCard_->setVisible(card);
    // The back button's card is visible by now, which it needs to be to take focus. The
    // isVisible() test keeps a bar that is not on screen, as during construction, from pulling the
    // keyboard to itself.
    if (card && finishHadKeyboard && isVisible())
        KeyboardConventions::returnKeyboardToOpener(back_, KeyboardConventions::lastInputWasAClick());
    if (card) {
        const bool saved = shown_ == Shown::savedCard;
        resultText_->setText(saved ? planText("Marked as read. Its quick quiz comes up in Today within a week.")
                                   : planText("This section changed. Open it again from the map."));
        // The object name changes with the outcome, so a lookup by name can tell the two cards
        // apart.
        resultCard_->setObjectName(saved ? QStringLiteral("reader.mapRead.saved") : QStringLiteral("reader.mapRead.gone"));
    }
    finishColumn_->setVisible(shown_ == Shown::finishBar);
    failure_->setText(session_.failureMessage().value_or(QString()));
    failure_->setVisible(session_.failureMessage().has_value());
    // This also turns the button back on once the session is no longer saving.
    finishBar_->setSaving(session_.state() == MapReadSession::State::saving);
}

// MARK: completion card

ReadingCompleteCard::ReadingCompleteCard(std::function<void()> onDone, std::function<void()> onOpenNext, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reader.completeCard"));
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    auto* check = new SymbolView(QStringLiteral("checkmark.circle.fill"), [] { return Theme::Typography::largeTitle().font(); },
                                 Theme::Colors::success());
    row->addWidget(check);
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    minutes_ = text({}, TextStyle::subheadline, Weight::semibold, Theme::Colors::textPrimary());
    detail_ = new ThemedText({}, [] { return Theme::Typography::caption().font(); }, Theme::Colors::textSecondary());
    // No wrapping and a single line keep a long task title from making the card taller.
    detail_->setWrap(false);
    detail_->setMaximumLines(1);
    column->addWidget(minutes_);
    column->addWidget(detail_);
    row->addLayout(column, 1);
    row->addSpacing(10);
    done_ = new SorvelButton(planText("Done"), filled(Theme::Colors::accentTint(), Theme::Colors::accentText(),
                                                      QMarginsF(16, 10, 16, 10), TextStyle::footnote));
    done_->setObjectName(QStringLiteral("reader.complete.done"));
    onClick(done_, std::move(onDone));
    next_ = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.labelColor = Theme::Colors::onAccent();
        look.fill = Theme::Colors::accent();
        look.shape = SorvelShape::circle();
        look.fixedSize = QSizeF(36, 36);
        look.textStyle = TextStyle::subheadline;
        look.weight = Weight::bold;
        return look;
    });
    next_->setSymbol(QStringLiteral("arrow.right"));
    next_->setObjectName(QStringLiteral("reader.complete.next"));
    // The button shows only an arrow and has no label, so this name is what a screen reader can
    // announce.
    next_->setAccessibleName(planText("Open next task"));
    onClick(next_, std::move(onOpenNext));
    row->addWidget(done_);
    row->addWidget(next_);
    // A finished reading's next step is here, whichever of the two it shows.
    KeyboardConventions::markLanding(done_);
    KeyboardConventions::markLanding(next_);
    bare(this)->addWidget(glassCard(row));
}

// Exactly one of the two buttons is left visible. With the title "Chapter 4" the detail reads "Up
// next: Chapter 4" beside the arrow; with none it reads "Reading complete" beside Done. A title
// that is present but empty still counts as a next task. Each call sets every part again, so
// nothing stays from an earlier one.
void ReadingCompleteCard::present(qint64 minutes, const std::optional<QString>& nextTitle)
{
    minutes_->setText(DailyGoalCelebration::minutesTowardPlanText(minutes));
    detail_->setText(nextTitle ? planText("Up next: ") + *nextTitle : planText("Reading complete"));
    done_->setVisible(!nextTitle);
    next_->setVisible(nextTitle.has_value());
    show();
}

QString ReadingCompleteCard::detailText() const { return detail_->text(); }
QString ReadingCompleteCard::minutesText() const { return minutes_->text(); }

// MARK: error banner

ReadingErrorBanner::ReadingErrorBanner(std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), onDismiss_(std::move(onDismiss))
{
    setObjectName(QStringLiteral("reader.errorBanner"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(planText("Tap to dismiss"));
    // The layout goes straight on the banner without a glass card, because paintEvent() draws the
    // surface and outline itself.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(10);
    row->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), ReadingLooks::font(TextStyle::callout, Weight::semibold),
                                  Theme::Colors::destructive()));
    message_ = text({}, TextStyle::footnote, Weight::medium, Theme::Colors::textPrimary());
    row->addWidget(message_, 1);
    row->addWidget(new SymbolView(QStringLiteral("xmark"), ReadingLooks::font(TextStyle::caption2, Weight::bold),
                                  Theme::Colors::textSecondary()));
    sorvelShadow(this, Theme::Elevation::medium());
}

void ReadingErrorBanner::setMessage(const QString& message)
{
    message_->setText(message);
    // The message doubles as the accessible name, since the accessible description only tells how
    // to dismiss the banner.
    setAccessibleName(message);
}

QString ReadingErrorBanner::message() const { return message_->text(); }

void ReadingErrorBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = Theme::Colors::destructive().current();
    // Scales the theme colour's own alpha instead of replacing it: an opaque colour ends at 0.6,
    // one at 0.5 ends at 0.3.
    outline.setAlphaF(outline.alphaF() * 0.6);
    painter.setPen(outlinePen(outline, 1));
    painter.setBrush(Theme::Colors::surface().current());
    // A pen one unit wide is centred on its path, so the half-unit inset keeps the whole outline
    // inside the widget. At a width of 300 the path runs from 0.5 to 299.5 and the stroke covers 0
    // to 300.
    painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14));
}

void ReadingErrorBanner::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the position test lets a learner drag off the banner to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onDismiss_)
        onDismiss_();
}

} // namespace sorvel

#include "moc_ReadingBars.cpp"
