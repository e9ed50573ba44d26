/*
 * Draws the rounded card at the bottom of an area, with a header that is tapped or dragged to
 * change how much is shown. Gestures do not resize the card: eventFilter turns them into calls of
 * tap or endDrag, which change the session's presentation. The frame itself switches through
 * setExpanded, and cardRect then computes the rectangle for that state, so it has to be asked
 * again after each switch.
 */
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerCardFrame.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace sorvel {

namespace Colors = Theme::Colors;
using Presentation = ReaderAnswerSession::Presentation;
using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

constexpr qreal cornerRadius = 26;
// Measured as horizontal plus vertical distance, so 5 to the right and 3 down already start a
// drag.
constexpr qreal dragStart = 8;

} // namespace

int ReaderAnswerCardFrame::expandedHeight(int areaHeight)
{
    // The margin below the card comes off first, and an area smaller than the margin gives 0
    // rather than a negative height. In an area 1000 high the 0.9 share allows 900, or less if the
    // margin leaves less.
    const int available = std::max(0, areaHeight - margin);
    return std::max(0, std::min(available, int(0.9 * areaHeight)));
}

int ReaderAnswerCardFrame::compactMaximumHeight(int areaHeight)
{
    const int available = std::max(0, areaHeight - margin);
    return std::max(0, std::min(available, int(0.5 * areaHeight)));
}

void ReaderAnswerCardFrame::tap(ReaderAnswerSession& session, bool expanded)
{
    session.setPresentation(expanded ? Presentation::compact : Presentation::expanded);
}

void ReaderAnswerCardFrame::endDrag(ReaderAnswerSession& session, bool expanded, qreal translation)
{
    // Upward movement is negative. Dragging up expands from either state, while dragging down goes
    // one step at a time: from expanded to compact, from compact to collapsed. A distance exactly
    // at the threshold, or below it, changes nothing.
    if (translation < -dragThreshold)
        session.setPresentation(Presentation::expanded);
    else if (translation > dragThreshold) {
        if (expanded)
            session.setPresentation(Presentation::compact);
        else
            session.collapse();
    }
}

ReaderAnswerCardFrame::ReaderAnswerCardFrame(ReaderAnswerSession& session, bool isExpanded, QWidget* content,
                                             QWidget* parent)
    : QWidget(parent), session_(&session), expanded_(isExpanded), content_(content)
{
    setObjectName(QStringLiteral("reader.answer.card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Has to run before setExpanded, which uses the header's widgets and its layout.
    buildHeader();
    column->addWidget(header_);
    if (content_)
        column->addWidget(content_, 1);
    setExpanded(isExpanded);
}

void ReaderAnswerCardFrame::buildHeader()
{
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("reader.answer.header"));
    header_->setMinimumHeight(28);
    // The header's mouse events go to eventFilter. The grabber and the title let the mouse through
    // so that a press on them counts as one on the header; the button keeps its own clicks.
    header_->installEventFilter(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(16, 10, 16, 0);
    row->setSpacing(10);
    grabber_ = new ChatPanel(std::optional(Colors::border()), std::nullopt, -1, header_);
    grabber_->setFixedSize(38, 5);
    grabber_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The row's order is stretch, grabber, title, stretch, button. setExpanded addresses the first
    // stretch by index 0, so nothing may be inserted before it.
    row->addStretch(1);
    row->addWidget(grabber_, 0, Qt::AlignCenter);
    title_ = new ThemedText(chatTr("This reading"),
                            [] { return Theme::Typography::font(TextStyle::subheadline, Design::default_, Weight::semibold); },
                            Colors::textPrimary(), header_);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title_);
    row->addStretch(1);
    collapse_ = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = TextStyle::footnote;
        look.weight = Weight::bold;
        look.labelColor = Colors::textPrimary();
        look.fill = Colors::surfaceMuted();
        look.shape = SorvelShape::circle();
        look.fixedSize = QSizeF(32, 32);
        return look;
    }, header_);
    collapse_->setSymbol(QStringLiteral("chevron.down"));
    collapse_->setAccessibleName(chatTr("Show only the latest answer"));
    collapse_->setObjectName(QStringLiteral("reader.answer.collapse"));
    connect(collapse_, &QAbstractButton::clicked, this, [this] {
        if (session_)
            session_->setPresentation(Presentation::compact);
    });
    row->addWidget(collapse_);
}

// Changes only the frame's own look and state and does not tell the session.
void ReaderAnswerCardFrame::setExpanded(bool expanded)
{
    expanded_ = expanded;
    grabber_->setVisible(!expanded);
    title_->setVisible(expanded);
    collapse_->setVisible(expanded);
    auto* row = static_cast<QHBoxLayout*>(header_->layout());
    // The title leads while expanded; the grabber is centred while compact.
    row->setStretch(0, expanded ? 0 : 1);
    // Names what a tap on the header will do, not the current state.
    header_->setAccessibleName(expanded ? chatTr("Show only the latest answer") : chatTr("Show all answers"));
}

QRect ReaderAnswerCardFrame::cardRect(const QSize& area) const
{
    const int width = std::max(0, std::min(maximumWidth, area.width() - 2 * margin));
    int height = 0;
    if (expanded_) {
        height = expandedHeight(area.height());
    } else {
        // The compact card is as tall as its content needs at this width, up to half the area. In
        // an area 1000 high, content of 300 gives 300 and content of 700 is held to 500, provided
        // the margin leaves that much.
        const int natural = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
        height = std::min(std::max(0, natural), compactMaximumHeight(area.height()));
    }
    // Centred across the area with the margin kept below, in coordinates whose origin is the
    // area's top left corner.
    return QRect((area.width() - width) / 2, area.height() - margin - height, width, height);
}

void ReaderAnswerCardFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset keeps the outline, 1 wide and centred on its path, inside the widget
    // instead of being cut at the edges.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.fillPath(shape, Colors::surface().current());
    painter.setPen(outlinePen(Colors::border().current(), 1));
    painter.drawPath(shape);
}

bool ReaderAnswerCardFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != header_ || !session_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons are swallowed without recording a position, so their release finds no
        // press and does nothing.
        if (mouse->button() == Qt::LeftButton) {
            pressedAt_ = mouse->position();
            dragging_ = false;
        }
        return true;
    }
    case QEvent::MouseMove:
        if (pressedAt_ && (static_cast<QMouseEvent*>(event)->position() - *pressedAt_).manhattanLength() >= dragStart)
            dragging_ = true;
        return true;
    case QEvent::MouseButtonRelease: {
        if (!pressedAt_)
            return true;
        // Only the vertical part counts: a purely sideways drag ends with 0 and changes nothing. A
        // press at 10 released at 14 never reaches the start distance if it moves straight down,
        // so it is a tap.
        const qreal translation = static_cast<QMouseEvent*>(event)->position().y() - pressedAt_->y();
        pressedAt_.reset();
        if (dragging_)
            endDrag(*session_, expanded_, translation);
        else
            tap(*session_, expanded_);
        dragging_ = false;
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace sorvel

#include "moc_ReaderAnswerCardFrame.cpp"
