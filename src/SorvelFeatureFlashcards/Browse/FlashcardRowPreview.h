#pragma once

#include "SorvelDesignSystem/Theme/Typography.h"

#include <QColor>
#include <QString>
#include <memory>

class QPainter;
class QPointF;

namespace sorvel {

// A card's question or answer as its list row draws it: the markdown laid out once for one width,
// at most some lines, and shared. A row made again for the same card (a search, a change of
// selection, scrolling back) finds the text already laid out.
class FlashcardRowPreview {
public:
    struct Look {
        Theme::Typography::TextStyle style = Theme::Typography::TextStyle::body;
        Theme::Typography::Weight weight = Theme::Typography::Weight::regular;
        QColor color{};
        int lines = 2;
    };

    // The preview of `text` for `cardId` in that look and width, from the shared cache when it is
    // there.
    static std::shared_ptr<const FlashcardRowPreview> laidOut(const QString& cardId, const QString& text, const Look& look,
                                                              int width);
    // Forgets every laid-out preview (the fonts or a formula's image changed).
    static void dropAll();

    ~FlashcardRowPreview();
    FlashcardRowPreview(const FlashcardRowPreview&) = delete;
    FlashcardRowPreview& operator=(const FlashcardRowPreview&) = delete;

    int height() const;
    void paint(QPainter& painter, const QPointF& topLeft) const;
    // Whether it waits for a formula's image, and so is laid out again once it arrives.
    bool hasFormulas() const { return hasFormulas_; }

private:
    struct Plain;
    struct Rich;
    FlashcardRowPreview() = default;

    std::unique_ptr<Plain> plain_;
    std::unique_ptr<Rich> rich_;
    int width_ = 0;
    bool hasFormulas_ = false;
};

} // namespace sorvel
