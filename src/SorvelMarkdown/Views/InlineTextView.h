#pragma once

#include "SorvelMarkdown/Math/MathTypesetter.h"

#include <QFont>
#include <QList>
#include <QSet>
#include <QTextCharFormat>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

class QTextDocument;
class QTextLayout;

namespace sorvel {

// A piece of one wrapping text: characters in a format, or a formula that shows as its typeset
// image (resting on the text's baseline) once the image is ready, and as `text` until then or when
// it cannot be typeset.
struct InlinePiece {
    QString text;
    QTextCharFormat format;
    QUrl link;
    std::optional<MathTypesetter::Request> formula;
};

// Lays its pieces out with QTextLayout, wrapping to the width it is given and taking the height it
// needs. Formulas are typeset in the background; the view lays out again when their images are
// ready and tells the widget it lies in, laid out or placing it itself, shown or hidden, that its
// size changed.
class InlineTextView : public QWidget {
    Q_OBJECT

public:
    explicit InlineTextView(QWidget* parent = nullptr);
    ~InlineTextView() override;

    void setPieces(QList<InlinePiece> pieces, const QFont& font);
    void setAlignment(Qt::Alignment alignment);
    const QFont& baseFont() const { return font_; }

    // Distance from the top of the widget to the first line's baseline.
    qreal firstBaseline() const;
    // Visible text, formulas shown as images counted as one object character each.
    QString visibleText() const;
    int shownFormulaCount() const;

    struct FormulaPlacement {
        QRectF rect;     // where its image is drawn
        qreal baseline;  // of its line
        qreal descent;
    };
    QList<FormulaPlacement> formulaPlacements() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void linkActivated(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuild();
    void scheduleRebuild();
    // Lays out for a content width; returns the content height.
    qreal layOut(qreal width) const;
    QTextLayout* layout() const;
    QUrl linkAt(const QPointF& position) const;

    QList<InlinePiece> pieces_;
    QFont font_;
    Qt::Alignment alignment_ = Qt::AlignLeading;
    std::unique_ptr<QTextDocument> document_;
    QList<std::pair<std::pair<int, int>, QUrl>> links_; // character range, destination
    QSet<QString> waiting_;
    bool rebuildScheduled_ = false;
    int shownFormulas_ = 0;
    mutable qreal laidOutWidth_ = -1;
    mutable qreal laidOutHeight_ = 0;
    // A layout's height and first baseline, for the widths laid out lately and for the unbounded
    // one, with the natural width.
    struct Measure {
        qreal width = 0;
        qreal height = 0;
        std::optional<qreal> baseline; // of the first line, when there is one
    };
    struct Natural {
        Measure measure;
        qreal width = 0;
        bool linesAtStart = false; // every line begins at the left edge
    };
    bool fitsNaturally(qreal width) const;
    Measure laidOut() const;
    Measure measured(qreal width) const;
    mutable QList<Measure> measures_;
    mutable std::optional<Natural> natural_;
};

} // namespace sorvel
