/*
 * Builds the bar's widgets once in the constructor; after that, refresh reads the view model and
 * pushes what it finds into the ring, the timer chip and the source button. The ring and the chip
 * paint themselves from values they hold, so a new value needs an update() to show. Clicks go the
 * other way, out through the callbacks in actions_. The two paths meet in sourceRequest_, which
 * refresh stores and a click on the source button sends. Nothing here subscribes to the model, so
 * the bar shows the state as of the last refresh.
 */
#include "SorvelFeatureQuizzes/AttemptView/QuizQuestionHeaderBar.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptLooks.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"
#include "moc_QuizQuestionHeaderBar.cpp"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using QuizViews::text;

// The look is a callback rather than a fixed value, and it captures only `accent`, so it stays
// valid after this function returns. With no title, the accessible name is what tells a screen
// reader what the symbol does.
SorvelButton* roundButton(const QString& symbol, bool accent, const QString& accessibleName)
{
    auto* button = new SorvelButton(QString(), [accent](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = accent ? TextStyle::subheadline : TextStyle::footnote;
        look.weight = accent ? Weight::semibold : Weight::bold;
        look.labelColor = accent ? Colors::accentText() : Colors::textPrimary();
        look.shape = SorvelShape::circle();
        look.fixedSize = QSizeF(34, 34);
        look.fill = accent ? Colors::accentTint() : Colors::surface().opacity(0.86);
        look.outline = accent ? Colors::accent().opacity(0.45) : Colors::border().opacity(0.65);
        return look;
    });
    button->setSymbol(symbol);
    button->setAccessibleName(accessibleName);
    return button;
}

// The ring: a track, the arc of the part done and the question's number.
class ProgressRing : public QWidget {
public:
    explicit ProgressRing(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(38, 38);
        setObjectName(QStringLiteral("quiz.header.ring"));
        setAccessibleName(text("Quiz progress"));
    }
    // Keeps a copy of the ring's values for paintEvent; the spoken description is set here too, so
    // it cannot drift from the painted number.
    void setRing(const QuizAttemptLooks::Ring& ring)
    {
        ring_ = ring;
        setAccessibleDescription(text("Question %1 of %2").arg(ring.number).arg(ring.count));
        update();
    }

protected:
    // Painted back to front: the disc with its thin border, the full track, the arc over the
    // track, then the number.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = QuizAttemptLooks::optionStateTint(ring_.state).current();
        // Half a pixel in on each side, so the one-pixel border is centred inside the widget and
        // not cut off at its edge.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The border is the state's tint at 22% of its own alpha; an invalid colour has no
        // channels to scale and is passed on as it is.
        painter.setPen(QPen(
            color.isValid() ? QColor(color.red(), color.green(), color.blue(), int(0.22 * color.alpha())) : color, 1));
        painter.setBrush(Colors::surface().opacity(0.82).current());
        painter.drawEllipse(bounds);
        // The widget's 38 pixels leave bounds of 37 and a track of 29. The 4-pixel pen reaches 2
        // pixels to either side of that line, which keeps it clear of the border.
        const QRectF track = bounds.adjusted(4, 4, -4, -4);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Colors::surfaceMuted().opacity(0.95).current(), 4));
        painter.drawEllipse(track);
        // The arc starts at twelve o'clock (90 degrees) and its negative span runs clockwise: a
        // fraction of 0.25 gives -1440, a quarter turn.
        QPen arc(color, 4);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        // Qt counts angles anticlockwise from three o'clock in sixteenths of a degree.
        painter.drawArc(track, 90 * 16, -int(std::lround(ring_.fraction * 360 * 16)));
        QFont font = Theme::Typography::font(ring_.number < 100 ? TextStyle::subheadline : TextStyle::caption,
                                             Design::default_, Weight::bold);
        const QString number = QString::number(ring_.number);
        // Shrinks down to three quarters to fit.
        const qreal room = track.width() - 6;
        const qreal wide = QFontMetricsF(font).horizontalAdvance(number);
        // The room is 29 - 6 = 23 pixels. A number 25 wide is scaled by 0.92; one 40 wide would
        // need 0.575 and stops at 0.75. A font sized in pixels reports a point size of -1 and is
        // left alone.
        if (wide > room && font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * std::max(0.75, room / wide));
        painter.setFont(font);
        painter.setPen(Colors::textPrimary().current());
        painter.drawText(bounds, Qt::AlignCenter, number);
    }

private:
    QuizAttemptLooks::Ring ring_{};
};

// The chip's capsule, behind its symbol and text.
class Capsule : public QWidget {
public:
    explicit Capsule(QWidget* parent = nullptr) : QWidget(parent) {}
    // Set directly by refresh, which then calls update(), as assigning it repaints nothing.
    ThemeColor color = Colors::textPrimary();

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        painter.fillPath(shape, Colors::surface().opacity(0.82).current());
        painter.strokePath(shape, QPen(color.opacity(0.3).current(), 1));
    }
};

} // namespace

QuizQuestionHeaderBar::QuizQuestionHeaderBar(QuizAttemptViewModel* model, Actions actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("quiz.header"));
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(16, 4, 16, 4);
    bar->setSpacing(10);

    auto* exit = roundButton(QStringLiteral("xmark"), false, text("Exit quiz"));
    exit->setObjectName(QStringLiteral("quiz.header.exit"));
    connect(exit, &QAbstractButton::clicked, this, [this] {
        if (actions_.exit)
            actions_.exit();
    });
    bar->addWidget(exit);
    // This stretch and its equal after the ring and chip centre that pair in the space between the
    // side buttons, not in the whole bar, so the pair shifts when the source button is hidden.
    bar->addStretch(1);

    ring_ = new ProgressRing;
    auto* timer = new Capsule;
    timer->setObjectName(QStringLiteral("quiz.header.timer"));
    timer->setAccessibleName(text("Time remaining"));
    auto* chip = new QHBoxLayout(timer);
    chip->setContentsMargins(10, 6, 10, 6);
    chip->setSpacing(6);
    timerSymbol_ = new SymbolView(
        QStringLiteral("timer"),
        [] { return Theme::Typography::font(TextStyle::caption2, Design::default_, Weight::semibold); },
        Colors::textPrimary());
    timerSymbol_->setFixedSize(14, 14);
    timerLabel_ = new ThemedText(
        QString(), [] { return Theme::Typography::font(TextStyle::footnote, Design::rounded, Weight::bold); },
        Colors::textPrimary());
    timerLabel_->setWrap(false);
    chip->addWidget(timerSymbol_);
    chip->addWidget(timerLabel_);
    timer_ = timer;
    auto* middle = new QHBoxLayout;
    middle->setSpacing(6);
    middle->addWidget(ring_);
    middle->addWidget(timer_);
    bar->addLayout(middle);
    bar->addStretch(1);

    source_ = roundButton(QStringLiteral("doc.text"), true, text("Open source PDF"));
    source_->setObjectName(QStringLiteral("quiz.header.source"));
    source_->setToolTip(text("Opens without leaving the quiz"));
    // Connected once; the request is looked up at the click, so it is the one of the last refresh
    // and not of the question shown at construction.
    connect(source_, &QAbstractButton::clicked, this, [this] {
        if (actions_.openSource && sourceRequest_)
            actions_.openSource(*sourceRequest_);
    });
    bar->addWidget(source_);
    auto* ask = roundButton(QStringLiteral("sparkles"), true, text("Ask AI about this question"));
    ask->setObjectName(QStringLiteral("quiz.header.askAI"));
    connect(ask, &QAbstractButton::clicked, this, [this] {
        if (actions_.askAI)
            actions_.askAI();
    });
    bar->addWidget(ask);

    auto* shadow = new ThemedShadowEffect(Theme::Elevation::medium(), this);
    setGraphicsEffect(shadow);
    // Must come last, since refresh uses the ring, the chip and the source button without checking
    // them.
    refresh(false);
}

// isVisibleTo asks whether the chip would show if the bar did, so the answer also holds before the
// bar itself is on screen.
QString QuizQuestionHeaderBar::timerText() const { return timer_->isVisibleTo(this) ? timerLabel_->text() : QString(); }

void QuizQuestionHeaderBar::refresh(bool sourceFileRemoved)
{
    // The QPointer turns null when the model is destroyed; the bar then keeps its last values.
    if (!model_)
        return;
    // The header knows the ring and the chip only as QWidget, because their classes are local to
    // this file. The casts are unchecked and rely on the constructor having put exactly these
    // types there.
    static_cast<ProgressRing*>(ring_)->setRing(QuizAttemptLooks::progressRing(*model_));
    const auto& state = model_->state();
    // Both conditions count: a remaining time outside test mode stays hidden, while zero seconds
    // in a test still shows. The dereference below depends on this check.
    const bool timed
        = state.selectedMode == QuizReviewMode::test && model_->clocks().timerRemainingSeconds().has_value();
    timer_->setVisible(timed);
    if (timed) {
        const qint64 seconds = *model_->clocks().timerRemainingSeconds();
        const ThemeColor color = QuizAttemptLooks::timerColor(seconds);
        const QString clock = QuizAttemptLooks::clockText(seconds);
        timerLabel_->setText(clock);
        timerLabel_->setColor(color);
        timerSymbol_->setColor(color);
        static_cast<Capsule*>(timer_)->color = color;
        timer_->setAccessibleDescription(clock);
        timer_->update();
    }
    sourceRequest_ = model_->answers().pdfSourceRequest();
    // Needs a request from the question, a host that can open it, and a file that is still there.
    source_->setVisible(sourceRequest_.has_value() && bool(actions_.openSource) && !sourceFileRemoved);
    source_->setAccessibleDescription(sourceRequest_ ? sourceRequest_->label.value_or(QString()) : QString());
}

void QuizQuestionHeaderBar::paintEvent(QPaintEvent*)
{
    // The bar's glass falls back to the surface colour on this desktop.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Qt caps a corner radius at half the side, so at 46 pixels tall (the ring plus the margins)
    // the 26 gives fully round ends.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 26, 26);
    painter.fillPath(shape, Colors::surface().current());
}

} // namespace sorvel

