/*
 * Builds a sheet as one vertical stack of drag strip, title bar, scrolling body and optional
 * footer, and works out how tall it should be. It does not resize or close itself: the close
 * button and the grabber end in signals, and heightFor only reports a number for the caller to
 * apply. A drag runs from the grabber to requestDetent, which writes the binding or, without one,
 * own_, and then emits detentChanged. Reads go through detent(), where accessibility text sizes
 * override both stores.
 */
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"

#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvel {

namespace C = Theme::Colors;

namespace {

// The drag indicator at the top edge: dragging it up expands the sheet, down returns it to the peek.
class Grabber : public QWidget {
public:
    explicit Grabber(SorvelPeekSheet* sheet) : QWidget(sheet), sheet_(sheet)
    {
        setFixedHeight(14);
        setCursor(Qt::SizeVerCursor);
        setAccessibleName(QCoreApplication::translate("SorvelPeekSheet", "Resize"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 36 wide bar is centred by starting 18, half its width, left of the middle.
        const QRectF bar(width() / 2.0 - 18, 5, 36, 5);
        painter.fillPath(capsule(bar), C::textSecondary().opacity(0.4).current());
    }
    void mousePressEvent(QMouseEvent* event) override { start_ = event->globalPosition().y(); }
    // Only the release decides, from the distance since the press in global coordinates, where y
    // grows downwards. Pressed at 400 and released at 370 gives -30 and asks for large; released
    // at 420 gives 20, within the 24 of slack either way, and nothing happens.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const qreal moved = event->globalPosition().y() - start_;
        if (moved < -24)
            sheet_->requestDetent(SorvelPeekSheet::Detent::large);
        else if (moved > 24)
            sheet_->requestDetent(SorvelPeekSheet::Detent::medium);
    }

private:
    SorvelPeekSheet* sheet_;
    qreal start_ = 0;
};

// The painted card is smaller than the widget by 12 at the sides and bottom and by 10 at the top.
// The layout set on this bar has to add those insets to its own margins, or the footer would run
// over the card's edge.
class FooterBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()).adjusted(12, 10, -12, -12), Theme::Radius::r26),
                         C::surfaceMuted().current());
    }
};

} // namespace


void SorvelPeekSheet::setTitle(const QString& title)
{
    title_->setText(title);
}

SorvelPeekSheet::SorvelPeekSheet(const QString& title, std::optional<Binding<Detent>> detent, QWidget* content,
                                 QWidget* footer, QWidget* parent)
    : QWidget(parent), binding_(std::move(detent))
{
    using namespace Theme::Typography;
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new Grabber(this));

    // The bar's done button serves as the close button. It only emits dismissRequested, so the
    // sheet stays up until a listener acts on it.
    auto* titleBar = new SorvelSheetBar({.title = title,
                                         .doneName = QStringLiteral("peekSheet.close"),
                                         .onDone = [this] { emit dismissRequested(); },
                                         .doneStyle = SorvelGlassCircleButtonStyle{},
                                         .titleFont = [] { return headline().font(); }},
                                        this);
    titleBar->row()->setContentsMargins(16, 0, 12, 4);
    title_ = titleBar->title();
    title_->setObjectName(QStringLiteral("peekSheet.title"));
    title_->setWrap(false);
    close_ = titleBar->done();
    close_->setSymbol(QStringLiteral("xmark"));
    close_->setAccessibleName(QCoreApplication::translate("SorvelPeekSheet", "Close"));
    page->addWidget(titleBar);

    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    body_ = new QWidget;
    body_->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(16, 12, 16, 20);
    column->setSpacing(20);
    // A content that stretches (one that scrolls itself) fills the body; any other rests at the top.
    const int contentStretch = content ? content->sizePolicy().verticalStretch() : 0;
    if (content)
        column->addWidget(content, contentStretch);
    if (contentStretch == 0)
        column->addStretch(1);
    // Set on the body, so it reaches row groups in the content but not those in the footer, which
    // lies outside the body.
    sorvelSetRowGroupFill(body_, SorvelRowGroupFill::muted);

    scroll_ = new QScrollArea(this);
    // The body follows the viewport's width and grows to at least its height, which gives the
    // stretch factors in its column spare height to share out.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(body_);
    scroll_->viewport()->setAutoFillBackground(false);
    page->addWidget(scroll_, 1);

    if (footer) {
        footerBar_ = new FooterBar(this);
        auto* bar = new QHBoxLayout(footerBar_);
        // The card's inset plus 6 of padding: 18 at the sides and bottom, 16 at the top.
        bar->setContentsMargins(12 + 6, 10 + 6, 12 + 6, 12 + 6);
        bar->setSpacing(8);
        // A footer that takes the width offered (Start across the sheet) fills the bar; an aligned
        // item would be held to its size hint's width whatever its policy. Another stands centred.
        const QSizePolicy policy = footer->sizePolicy();
        // A widget with the Preferred policy may grow but does not ask to, so it fills the bar
        // only if its layout expands across. Fixed and Maximum lack the grow flag and stay centred
        // whatever their layout says.
        const bool fills = (policy.expandingDirections() & Qt::Horizontal)
                           || ((policy.horizontalPolicy() & QSizePolicy::GrowFlag) && footer->layout()
                               && (footer->layout()->expandingDirections() & Qt::Horizontal));
        bar->addWidget(footer, 1, fills ? Qt::AlignVCenter : Qt::AlignCenter);
        page->addWidget(footerBar_);
        // The footer holds the sheet's one action (Start, Set date): the keyboard lands on it, not
        // on the rows above, unless the sheet marks another.
        const auto marks = [](const QWidget* area) {
            // findChildren leaves out the area itself, hence the separate check on it below. A
            // null content counts as unmarked.
            const QList<QWidget*> inside = area ? area->findChildren<QWidget*>() : QList<QWidget*>();
            return (area && KeyboardConventions::isLanding(area))
                   || std::any_of(inside.cbegin(), inside.cend(), [](const QWidget* w) { return KeyboardConventions::isLanding(w); });
        };
        // The footer may itself be the button; otherwise the first one findChild meets inside it
        // is taken. A footer without a button gets no landing mark.
        auto* action = qobject_cast<QAbstractButton*>(footer);
        if (!action)
            action = footer->findChild<QAbstractButton*>();
        if (action && !marks(content) && !marks(footer))
            KeyboardConventions::markLanding(action);
    }
    setMinimumSize(480, 420);
    onThemeChange(this, [] {});
}

SorvelPeekSheet::Detent SorvelPeekSheet::detent() const
{
    if (ThemeEnvironment::shared().isAccessibilitySize())
        return Detent::large;
    return binding_ ? binding_->get() : own_;
}

QList<SorvelPeekSheet::Detent> SorvelPeekSheet::offeredDetents() const
{
    if (ThemeEnvironment::shared().isAccessibilitySize())
        return {Detent::large};
    return {Detent::medium, Detent::large};
}

// The signal comes after the write, so a listener that calls heightFor works from the stored
// value. It also fires when the requested detent is the one already stored.
void SorvelPeekSheet::requestDetent(Detent detent)
{
    if (ThemeEnvironment::shared().isAccessibilitySize())
        return;
    if (binding_)
        binding_->set(detent);
    else
        own_ = detent;
    emit detentChanged();
}

// The peek is an integer half, so 801 available gives 400. At accessibility sizes detent() answers
// large and the full 801 comes back.
int SorvelPeekSheet::heightFor(int available) const
{
    return detent() == Detent::large ? available : available / 2;
}

void SorvelPeekSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The body and the viewport do not fill their backgrounds, so this surface shows behind the
    // content.
    painter.fillPath(sorvelSheetSurface(rect()), C::surface().current());
}

} // namespace sorvel
