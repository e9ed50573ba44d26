/*
 * Builds a scrollable sheet with a heading, a row for each of the new, due and done buckets, and
 * one button. The rows take title, symbol and colours from the shared bucket functions, so the
 * explanation matches what the shelf draws. Pressing the button runs the callback given at
 * construction and changes nothing in the sheet itself. Escape is swallowed, which leaves closing
 * to whoever presents the sheet.
 */
#include "SorvelFeatureFlashcards/Shelf/FlashcardShelfTutorial.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardBuckets.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// The bucket's symbol on a square of its fill colour, lighter in the light appearance.
class BucketSquare : public QWidget {
public:
    // The fixed size of 32 puts the 18-point symbol 7 points from each edge.
    explicit BucketSquare(FlashcardBucketStyle bucket) : bucket_(bucket) { setFixedSize(32, 32); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Colours and the colour scheme are read while painting, so a repaint after a change of
        // appearance picks up the new ones.
        QColor fill = fillColor(bucket_).current();
        // Multiplies the colour's own alpha instead of replacing it, so a fill that is already
        // translucent gets fainter still.
        fill.setAlphaF(fill.alphaF() * (ThemeEnvironment::shared().colorScheme() == Theme::ColorScheme::dark ? 0.16 : 0.12));
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 12), fill);
        const qreal side = 18;
        IconProvider::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), symbolName(bucket_),
                            inkColor(bucket_).current());
    }

private:
    FlashcardBucketStyle bucket_;
};

// Returns a row without a parent, so the caller must put it into a layout, which then gives it
// one. The bucket's title and the explanation are joined into one accessible name, as in "New,
// Cards you haven’t studied yet."
QWidget* explanationRow(FlashcardBucketStyle bucket, const QString& text)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("flashcards.shelfTutorial.") + symbolName(bucket));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(new BucketSquare(bucket), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ThemedText(flashcardBucketTitle(bucket), flashcardsFont(TextStyle::subheadline, Weight::bold),
                                    C::textPrimary()));
    texts->addWidget(new ThemedText(text, [] { return Theme::Typography::subheadline().font(); }, C::textSecondary()));
    line->addLayout(texts, 1);
    row->setAccessibleName(flashcardBucketTitle(bucket) + QStringLiteral(", ") + text);
    return row;
}

} // namespace

FlashcardShelfTutorial::FlashcardShelfTutorial(std::function<void()> onAcknowledge, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flashcards.shelfTutorial"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* heading = new ThemedText(flashcardsText("How to read this screen"), flashcardsFont(TextStyle::headline, Weight::bold),
                                   C::textPrimary());
    heading->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(heading);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(12);
    rows->addWidget(explanationRow(FlashcardBucketStyle::new_, flashcardsText("Cards you haven’t studied yet.")));
    rows->addWidget(explanationRow(FlashcardBucketStyle::due, flashcardsText("Cards you’ve studied that are ready to review now.")));
    rows->addWidget(explanationRow(FlashcardBucketStyle::done,
                                   flashcardsText("Cards you’ve reviewed that aren’t due yet. They come back when they’re due.")));
    column->addLayout(rows);
    auto* acknowledge = new SorvelButton(flashcardsText("I understand"), SorvelPrimaryButtonStyle{});
    acknowledge->setObjectName(QStringLiteral("flashcards.shelfTutorial.acknowledge"));
    // The callback is copied into the connection and may be empty, in which case a press does
    // nothing. With `this` as context, the connection ends when the sheet is destroyed.
    connect(acknowledge, &QAbstractButton::clicked, this, [onAcknowledge] {
        if (onAcknowledge)
            onAcknowledge();
    });
    column->addWidget(acknowledge);
    // Takes up spare height below the button, so the rows above keep their spacing.
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    // Lets the content follow the width of the viewport, so long explanations wrap. That matters
    // because the horizontal scroll bar is switched off and text running past the edge could not
    // be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content's layout is already set at this point, as QScrollArea requires. The scroll area
    // owns the content from here on.
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    setMinimumWidth(480);
    // Sized to its content: the host takes the size hint's height for a sheet that does not grow.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setAutoFillBackground(true);
    // Focus given to the sheet lands on the button, so the keyboard can confirm at once.
    setFocusProxy(acknowledge);
}

// Names the stored acknowledgement. Changing the string orphans values already saved, so learners
// who had confirmed would count as not having done so.
PreferenceKey FlashcardShelfTutorial::acknowledgedKey()
{
    return PreferenceKey{QStringLiteral("sorvel.flashcards.shelfTutorialAcknowledged.v1")};
}

// Receives keys that the focused child left unhandled. Accepting Escape stops it from travelling
// on to the parent widgets, while other keys take the usual path.
void FlashcardShelfTutorial::keyPressEvent(QKeyEvent* event)
{
    // Only the presenter closes the sheet.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace sorvel

#include "moc_FlashcardShelfTutorial.cpp"
