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
class ThemedText;
struct FlashcardStateChange;

// One card of the card list: its question (and on request its answer) as markdown, its status with
// the date it carries, its tags, and either its own actions (open, edit, bury, suspend, delete) or a
// selection mark. It keeps no state: every tap goes out through a callback, one change per tap.
class FlashcardBrowseRow : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        FlashcardListItem item{};
        // Absent while browsing; while selecting, whether this card is selected.
        std::optional<bool> isSelected{};
        bool showsAnswer = false;
        bool showsTags = true;
        bool showsDivider = true;
        // Present on the first row of a page group: the group's page (absent: "No page").
        std::optional<std::optional<qint64>> pageHeader{};
        bool deleting = false;
        QDateTime now{};
        QTimeZone zone{};
        // `editing` when the edit button asked for it.
        std::function<void(bool editing)> onOpen{};
        std::function<void()> onToggle{};
        std::function<void(const FlashcardStateChange&)> onChange{};
        std::function<void()> onPickSuspendDate{};
        std::function<void()> onDelete{};
    };

    explicit FlashcardBrowseRow(Inputs inputs, QWidget* parent = nullptr);

    const Inputs& inputs() const { return inputs_; }
    // Takes `next` when it shows the same card the same way, so that only the time and the callbacks
    // change, and says whether it did; otherwise nothing changes and a new row must replace this one.
    bool refresh(Inputs next);
    // "Done · next Mar 4", "Buried until Mar 4", "Due now", ...
    static QString statusText(const FlashcardListItem& item, const QDateTime& now, const QTimeZone& zone);
    // The card's actions, as its menu button shows them.
    void fillActions(QMenu* menu) const;
    void openActions();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Inputs inputs_;
    SorvelButton* actions_ = nullptr;
    ThemedText* status_ = nullptr;
    QWidget* deletingMark_ = nullptr;
};

} // namespace sorvel
