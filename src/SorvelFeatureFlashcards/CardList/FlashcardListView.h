#pragma once

#include "SorvelDomain/Flashcards/FlashcardShelf.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

// The cards of one shelf tile, opened from the shelf: the tiles to switch between, the one opened
// first, and how the drawer is left (review a tile, open the PDF at a page, generate from a file).
struct FlashcardFileDrawer {
    QList<FlashcardShelfTile> tiles{};
    FlashcardShelfTile initialTile{};
    std::function<void(const FlashcardShelfTile&)> onStartReview{};
    // Absent when the host cannot open PDFs.
    std::function<void(const QString& fileHash, qint64 page)> onOpenPdf{};
    std::function<void(const QString& fileHash)> onGenerate{};
};

// The browse list of a subject's cards, or a drawer's cards when given one. So far a titled page.
class FlashcardListView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        FlashcardsFeatureDependencies dependencies{};
        QString setId{};
        std::optional<FlashcardFileDrawer> drawer{};
        qint64 browseNewCardAllowance = 0;
        QList<FlashcardShelfTile> browseTiles{};
        // The drawer's when absent and a drawer is given.
        std::function<void(const FlashcardShelfTile&)> onStartReview{};
        std::function<void()> onCardCreated{};
    };

    explicit FlashcardListView(Inputs inputs, QWidget* parent = nullptr);

    const Inputs& inputs() const { return inputs_; }
    // What starting a review of `tile` calls: the list's own action, else the drawer's.
    void startReview(const FlashcardShelfTile& tile) const;

private:
    Inputs inputs_;
};

} // namespace sorvel
