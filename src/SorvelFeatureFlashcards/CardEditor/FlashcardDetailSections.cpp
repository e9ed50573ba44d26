/*
 * Builds the titled blocks that the card screen stacks: a rendered side, a row of tag chips and a
 * plain-text editor. Each block puts a detailSectionTitle over its content and takes an object
 * name from the caller or a fixed one, by which its parts can be found. Only the tag row changes
 * its own widgets after construction, through setTags; the other two hand out their inner widget
 * for the screen to fill and listen to.
 */
#include "SorvelFeatureFlashcards/CardEditor/FlashcardDetailSections.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// The #AARRGGBB form keeps the colour's alpha in a style sheet. The colour is the one current at
// the call, so the string has to be made again when the theme changes.
QString css(const ThemeColor& color)
{
    return color.current().name(QColor::HexArgb);
}

// One tag on a capsule of the surface colour.
class TagChip : public QWidget {
public:
    TagChip(const QString& tag, QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 4, 10, 4);
        auto* text = new ThemedText(tag, flashcardsFont(TextStyle::caption, Weight::medium), Theme::Colors::textPrimary(), this);
        // A chip stays on one line, which keeps it a capsule and the row one chip high.
        text->setWrap(false);
        layout->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is looked up at each painting, so a repaint is enough to follow a theme
        // change.
        painter.setBrush(Theme::Colors::surface().current());
        const QRectF shape = QRectF(rect());
        // Half the height as radius makes the ends full half circles: a chip 24 high gets a radius
        // of 12.
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    }
};

} // namespace

ThemedText* detailSectionTitle(const QString& text, QWidget* parent)
{
    return new ThemedText(text, flashcardsFont(TextStyle::callout, Weight::semibold), Theme::Colors::textPrimary(), parent);
}

CardSideSection::CardSideSection(const QString& title, const QString& name, QWidget* parent) : QWidget(parent)
{
    // The suffix tells the sides apart: "question" gives "flashcards.detail.side.question" here
    // and "flashcards.detail.card.question" for the page inside.
    setObjectName(QStringLiteral("flashcards.detail.side.") + name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(detailSectionTitle(title, this));
    card_ = new CardHTMLView;
    card_->setObjectName(QStringLiteral("flashcards.detail.card.") + name);
    card_->setMinimumHeight(120);
    card_->setGrowsWithPage(true);
    layout->addWidget(sorvelPanel(card_, 16));
}

TagChips::TagChips(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flashcards.detail.tags"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(detailSectionTitle(flashcardsText("Tags"), this));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    row_ = new QWidget;
    row_->setAutoFillBackground(false);
    auto* rowLayout = new QHBoxLayout(row_);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(6);
    // The stretch keeps the chips at the leading edge. It has to stay the last item, as setTags
    // takes away whatever stands before it.
    rowLayout->addStretch(1);
    scroll->setWidget(row_);
    layout->addWidget(scroll);
}

void TagChips::setTags(const QList<QString>& tags)
{
    // The screen calls this on each refresh; an unchanged list keeps its chips rather than
    // building them anew.
    if (tags == tags_)
        return;
    tags_ = tags;
    auto* rowLayout = static_cast<QHBoxLayout*>(row_->layout());
    while (rowLayout->count() > 1)
        delete rowLayout->takeAt(0)->widget();
    for (int i = 0; i < tags.size(); ++i) {
        auto* chip = new TagChip(tags[i], row_);
        chip->setObjectName(QStringLiteral("flashcards.detail.tag.%1").arg(i));
        // Inserting at i keeps the stretch last: three tags take places 0 to 2 and the stretch
        // moves to 3.
        rowLayout->insertWidget(i, chip);
    }
    // setWidget put the row inside the scroll area's viewport, so the scroll area is two parents
    // up. Its height is fixed to the row's, since with both scroll bars off a cut-off chip would
    // have no bar to reach it by.
    if (auto* scroll = qobject_cast<QScrollArea*>(row_->parentWidget()->parentWidget()))
        scroll->setFixedHeight(row_->sizeHint().height());
}

DraftEditorSection::DraftEditorSection(const QString& title, const QString& name, int minimumHeight, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(detailSectionTitle(title, this));
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("flashcards.detail.draft.") + name);
    editor_->setAccessibleName(title);
    editor_->setTabChangesFocus(true);
    editor_->setMinimumHeight(minimumHeight);
    editor_->document()->setDocumentMargin(10);
    // The style sheet holds the colours as plain text, which does not follow the theme by itself,
    // so font and colours are set together in the theme callback.
    onThemeChange(editor_, [editor = editor_] {
        editor->setFont(Theme::Typography::font(TextStyle::body));
        editor->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: %2; border: 1px solid %3; "
                                             "border-radius: 12px; }")
                                  .arg(css(Theme::Colors::textPrimary()), css(Theme::Colors::surface()),
                                       css(Theme::Colors::borderStrong())));
    });
    layout->addWidget(editor_);
}

} // namespace sorvel
