#pragma once

#include "SorvelFeatureFlashcards/CardList/FlashcardListItem.h"

#include <QDateTime>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;

namespace sorvel {

class SorvelButton;
struct FlashcardStateChange;

// The bar under the card list. Browsing: the filter sheet, the review of the listed cards and the
// options menu the list fills. Selecting: review, bury, suspend and a menu with unbury, unsuspend,
// move and delete for the selected cards. It keeps no state; the list does the work. Its buttons
// are made once: new inputs set their titles and which are on and shown.
class FlashcardBrowseBar : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        // Absent while browsing.
        std::optional<qint64> selectedCount{};
        qint64 reviewCount = 0;
        bool canReview = false;
        qint64 filterCount = 0;
        QList<FlashcardListItem> selection{};
        QDateTime now{};
        QTimeZone zone{};
        std::function<void()> onFilter{};
        std::function<void()> onReview{};
        std::function<void(const FlashcardStateChange&)> onChange{};
        std::function<void()> onPickSuspendDate{};
        std::function<void()> onDelete{};
        // Absent when moving is not available.
        std::function<void()> onMoveSelection{};
        std::function<void(QMenu*)> options{};
    };

    explicit FlashcardBrowseBar(Inputs inputs, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);

    static QString filterTitle(qint64 count);
    static QString reviewTitle(qint64 count);
    // Every selected card is buried or suspended (an empty selection counts).
    static bool isSetAside(const QList<FlashcardListItem>& selection);
    void fillMoreActions(QMenu* menu) const;
    void fillBury(QMenu* menu) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SorvelButton* iconButton(const QString& name, const QString& symbol, const QString& label);
    void refresh();

    Inputs inputs_;
    SorvelButton* filter_;
    SorvelButton* review_;
    SorvelButton* options_;
    SorvelButton* bury_;
    SorvelButton* suspend_;
    SorvelButton* more_;
};

} // namespace sorvel
