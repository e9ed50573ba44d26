#pragma once

#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListItem.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QPainter;

namespace sorvel {

struct FlashcardStateChange;

// One card of the card list: its question (and on request its answer) as markdown, its status with
// the date it carries, its tags, and either its own actions (open, edit, actions menu) or a
// selection mark. It is painted by the list that holds it rather than built from widgets, so a
// search that brings twenty new cards on screen lays out twenty texts and nothing more. It keeps
// no state: every tap goes out through a callback, one change per tap.
class FlashcardBrowseRow : public QObject, public SorvelLazyRowList::PaintedRow {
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

    // What a point of the row reaches. `content` is the card itself: opening it while browsing,
    // toggling it while selecting.
    enum class Part { none, content, edit, actions };

    // How the list draws the row at the moment.
    struct Look {
        Part pressed = Part::none;
    };

    explicit FlashcardBrowseRow(Inputs inputs, QObject* parent = nullptr);
    ~FlashcardBrowseRow() override;

    const Inputs& inputs() const { return inputs_; }
    // Takes `next` when it shows the same card the same way, so that only the time and the callbacks
    // change, and says whether it did; otherwise nothing changes and a new row must replace this one.
    bool refresh(Inputs next);
    // "Done · next Mar 4", "Buried until Mar 4", "Due now", ...
    static QString statusText(const FlashcardListItem& item, const QDateTime& now, const QTimeZone& zone);

    // Geometry in the row's own coordinates for a row `width` wide; the layout is kept for the
    // last width asked.
    int heightForWidth(int width) const override;
    // Empty for a part the row does not show.
    QRect partRect(Part part, int width) const;
    Part partAt(const QPoint& point, int width) const;
    // The parts the row shows, in reading order.
    QList<Part> parts() const;
    void paint(QPainter& painter, const QRect& rect, const Look& look) const;
    // At rest: nothing pressed, no ring.
    void paint(QPainter& painter, const QRect& rect) const override { paint(painter, rect, Look{}); }
    // Lays the texts out again at the next paint (a formula's image arrived, the fonts changed).
    void invalidate();

    // What a tap on the part does (nothing while the card is being deleted). The actions menu
    // needs a place on screen: see openActions.
    void activate(Part part) const;
    // The card's actions, as its menu button shows them.
    void fillActions(QMenu* menu) const;
    // Pops the actions menu up at `globalPosition`, owned by `parent`; nothing while selecting or
    // deleting.
    void openActions(QWidget* parent, const QPoint& globalPosition) const;

    QString accessibleName(Part part) const;
    // The status line as it reads: status, then tags; "Deleting..." while so.
    QString accessibleDescription() const;
    // The spinner its list stands over the row while the card is deleted; it goes with the row.
    QWidget* deletingMark() const { return deletingMark_; }
    void setDeletingMark(QWidget* mark);

private:
    struct Geometry;
    const Geometry& geometry(int width) const;

    Inputs inputs_;
    bool editable_ = false;
    QString status_;
    mutable std::unique_ptr<Geometry> geometry_;
    QPointer<QWidget> deletingMark_;
};

} // namespace sorvel
