/*
 * Draws a cited page range as a small tinted capsule and wraps it in a button that opens the
 * citation. The label and the spoken name share one page text, and the button borrows both its
 * text and its accessible name from the chip it holds. Neither widget changes its citation after
 * construction, so a list tells citations apart by a key string and makes a new button for a new
 * key.
 */
#include "SorvelFeatureChat/ChatView/CitationChip.h"
#include "SorvelDomain/Foundation/OutsideText.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QPainter>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

QString CitationChip::pageLabel(const ChatCitation& citation)
{
    // The numbers as given, even a start after the end.
    if (citation.pageStart == citation.pageEnd)
        return QCoreApplication::translate("Chat", "p. %1").arg(QString::number(citation.pageStart));
    return QCoreApplication::translate("Chat", "p. %1–%2")
        .arg(QString::number(citation.pageStart), QString::number(citation.pageEnd));
}

QString CitationChip::spokenName(const ChatCitation& citation, const std::optional<QString>& fileName)
{
    // Both values go into one arg call, so a file name that itself contains "%2" is not mistaken
    // for the place of the pages.
    if (fileName)
        return QCoreApplication::translate("Chat", "Citation %1, %2", "chatHome.files.citation").arg(shownInSentence(*fileName), pageLabel(citation));
    return QCoreApplication::translate("Chat", "Citation %1").arg(pageLabel(citation));
}

CitationChip::CitationChip(const ChatCitation& citation, const std::optional<QString>& fileName, QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(spokenName(citation, fileName));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    row->addWidget(new SymbolView(QStringLiteral("doc.text"), [] {
        return Theme::Typography::font(TextStyle::caption2, Theme::Typography::Design::default_, Weight::semibold);
    }, Colors::accentText(), this));
    auto* label = new ThemedText(pageLabel(citation), [] {
        return Theme::Typography::font(TextStyle::caption2, Theme::Typography::Design::default_, Weight::medium);
    }, Colors::accentText(), this);
    label->setWrap(false);
    label->setObjectName(QStringLiteral("chat.citation.label"));
    row->addWidget(label);
    // Fixed both ways, so a wide layout cannot stretch the capsule past its icon and label.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CitationChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tint is asked for at each paint and not stored, so a repaint picks up the current
    // colour.
    painter.fillPath(capsule(QRectF(rect())), Colors::accentTint().current());
}

CitationButton::CitationButton(const ChatCitation& citation, const std::optional<QString>& fileName, std::function<void()> onOpen,
                               QWidget* parent)
    : SorvelButton(QString(),
                   [](const SorvelButton&) {
                       ButtonLook look;
                       look.setsFont = false;
                       return look;
                   },
                   parent),
      citation_(citation), fileName_(fileName)
{
    auto* chip = new CitationChip(citation, fileName);
    setText(chip->accessibleName());
    setContent(chip);
    setAccessibleName(chip->accessibleName());
    // An empty onOpen is allowed; the click then does nothing.
    connect(this, &QAbstractButton::clicked, this, [onOpen = std::move(onOpen)] {
        if (onOpen)
            onOpen();
    });
}

QString citationKey(const ChatCitation& citation)
{
    // Hash "ab", pages 4 to 7 and no chunk give "ab:4:7:". A missing chunk id and an empty one
    // give the same key.
    return QStringLiteral("%1:%2:%3:%4")
        .arg(citation.fileHash)
        .arg(citation.pageStart)
        .arg(citation.pageEnd)
        .arg(citation.chunkId.value_or(QString()));
}

} // namespace sorvel

#include "moc_CitationChip.cpp"
