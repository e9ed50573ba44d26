/*
 * Provides the placeholder for a screen without content and the tile that starts a file choice.
 * The placeholder is put together from child widgets and centred by its layout. The tile has no
 * children: sizeHint measures its symbol and two texts, and paintEvent draws them with the same
 * sizes and gaps, so the two must be changed together. Its clicks go through QAbstractButton to
 * the action it was built with.
 */
#include "SorvelDesignSystem/States/SorvelEmptyState.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Support/Keyboard/Parking.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using namespace Theme::Typography;

SorvelEmptyState::SorvelEmptyState(const QString& title, const std::optional<QString>& message, const QString& systemImage,
                                   const QList<QWidget*>& actions, QWidget* parent)
    : QWidget(parent)
{
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SymbolView(systemImage, [] { return display32().font(); }, C::textTertiary(), content_), 0, Qt::AlignHCenter);

    // The texts get a widget of their own so that title and message can carry one accessible name.
    auto* texts = new QWidget(content_);
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(10);
    auto* titleText = new ThemedText(title, [] { return Theme::Typography::font(TextStyle::subheadline, Design::default_, Weight::semibold); },
                                     C::textPrimary(), texts);
    titleText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    textColumn->addWidget(titleText);
    if (message) {
        auto* messageText = new ThemedText(*message, [] { return footnote().font(); }, C::textSecondary(), texts);
        messageText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        textColumn->addWidget(messageText);
    }
    // A title "No cards" with the message "Add one" is named "No cards, Add one"; without a
    // message the title stands alone, with no trailing comma.
    texts->setAccessibleName(message ? title + QStringLiteral(", ") + *message : title);
    column->addWidget(texts);
    // Actions appear below the texts in list order. Adding them to the layout makes them children
    // of content_, so the caller gives up ownership.
    for (QWidget* action : actions)
        column->addWidget(action, 0, Qt::AlignHCenter);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 32, 0, 32);
    // Equal stretches above and below keep the content in the middle however tall the widget
    // grows; the 32 margins remain when there is no room to spare.
    frame->addStretch(1);
    frame->addWidget(content_);
    frame->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

SorvelFileChooserTile::SorvelFileChooserTile(const QString& title, const QString& subtitle, std::function<void()> action,
                                             QWidget* parent)
    : QAbstractButton(parent), subtitle_(subtitle)
{
    // Kept as the button's own text, which sizeHint and paintEvent read back through text().
    setText(title);
    // The subtitle is painted and not a label, so assistive technology learns of it through the
    // description.
    setAccessibleDescription(subtitle);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The action must be callable: it is invoked without a check, and an empty std::function
    // throws.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    // Off while what it chose is checked and copied: the keyboard comes back to it after, so a
    // failed pick leaves the learner on "choose again", not on the control beside it.
    KeyboardConventions::keepKeyboardWhileOff(this);
    // The height comes from theme fonts, so the layout is told to ask for the size hint again.
    onThemeChange(this, [this] { updateGeometry(); });
}

QSize SorvelFileChooserTile::sizeHint() const
{
    // A font pixel size of 32 gives 36.8, rounded to a symbol of 37. paintEvent repeats this sum.
    const qreal symbol = std::round(display32().font().pixelSize() * 1.15);
    const TextBlock titleBlock{text(), Theme::Typography::font(TextStyle::callout, Design::default_, Weight::medium)};
    const TextBlock subtitleBlock{subtitle_, footnote().font()};
    // From top to bottom: padding, symbol, gap, title, gap, subtitle, padding. With a symbol of
    // 37, a title 20 high and a subtitle 16 high that is 32 + 37 + 16 + 20 + 16 + 16 + 32 = 169.
    const qreal height = 32 + symbol + 16 + titleBlock.idealSize().height() + 16 + subtitleBlock.idealSize().height() + 32;
    const qreal width = std::max(titleBlock.idealSize().width(), subtitleBlock.idealSize().width());
    // Rounded up, so a fractional text size does not lose its last pixel.
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void SorvelFileChooserTile::paintEvent(QPaintEvent*)
{
    // Read once, so all colours of this pass come from the same scheme.
    const Theme::ColorScheme scheme = ThemeEnvironment::shared().colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 1.5 pen, so the dashed outline stays inside the widget.
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 14);
    painter.fillPath(shape, C::accentTint().opacity(0.3).resolve(scheme));
    QPen dashed = outlinePen(C::accent().resolve(scheme), 1.5);
    dashed.setDashPattern({8 / 1.5, 8 / 1.5}); // Qt measures dashes in line widths
    dashed.setDashOffset(0);
    painter.strokePath(shape, dashed);

    const qreal symbol = std::round(display32().font().pixelSize() * 1.15);
    // Runs down the tile in the steps sizeHint adds up. With the sizes of its example the symbol
    // starts at 32, the title at 85 and the subtitle at 121.
    qreal y = 32;
    IconProvider::paint(painter, QRectF((width() - symbol) / 2, y, symbol, symbol), QStringLiteral("doc.badge.plus"),
                        C::accentText().resolve(scheme));
    y += symbol + 16;
    TextBlock titleBlock{text(), Theme::Typography::font(TextStyle::callout, Design::default_, Weight::medium)};
    titleBlock.alignment = Qt::AlignHCenter | Qt::AlignTop;
    // Both texts stay on one line, and the steps use their ideal heights, so a narrow tile does
    // not move the subtitle.
    titleBlock.wrap = false;
    titleBlock.paint(painter, QRectF(0, y, width(), titleBlock.idealSize().height()), C::accentText().resolve(scheme));
    y += titleBlock.idealSize().height() + 16;
    TextBlock subtitleBlock{subtitle_, footnote().font()};
    subtitleBlock.alignment = Qt::AlignHCenter | Qt::AlignTop;
    subtitleBlock.wrap = false;
    subtitleBlock.paint(painter, QRectF(0, y, width(), subtitleBlock.idealSize().height()), C::textTertiary().resolve(scheme));
}

} // namespace sorvel
