#pragma once

#include "SorvelDesignSystem/Lists/SorvelKeyedPiece.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace sorvel {

// Pages keyed by text, one shown at a time: a screen's pages (the phases of a flow, each made once)
// or its pushed screens (with `setShowsLast`, the newest shown, the one under it once it goes). A
// keyed piece (SorvelKeyedPiece.h): a page is made when it is first shown and kept while its key
// stays, brought up to date by `update`. The keyboard goes by the keyed rows' one rule: on the page
// that is no longer shown (another one shown, or it went) it goes to the shown page's main control
// (its marked landing, else its first control), ringed as it was, and the page lands it as a page
// that opens does (KeyboardConventions::landIn): one whose landing is not there yet holds it for
// the landing its read brings. With no page shown it goes to the stop the owner names. Anywhere
// else it stays. Hidden pages are never made to find where it goes. The stack shows and hides its
// pages; their owner does not. Pushed screens (`setShowsLast`) remember their opener: the keyboard
// on a page pushed over another one, as it goes, goes back to the control of the page under it
// that had the keyboard as it was pushed, when that control is still there to take it.
class SorvelKeyedStack : public QWidget, public SorvelKeyedPiece {
    Q_OBJECT
public:
    explicit SorvelKeyedStack(QWidget* parent = nullptr);

    // Shows the page of `key`, made now when it is not yet; nothing for a key it does not hold.
    // None shows no page.
    void setCurrentKey(const std::optional<QString>& key);
    // The page of `key`, made now (not shown) when it is not yet; none for a key it does not hold.
    QWidget* ensurePage(const QString& key);
    // The page shown is always the last key's (pushed screens).
    void setShowsLast(bool shows);
    // The key shown; when it goes, the key in its place (the next page, else the one before).
    const std::optional<QString>& currentKey() const { return current_; }
    QWidget* currentPage() const { return current_ ? rowWidget(*current_) : nullptr; }

signals:
    void currentChanged(const QString& key);

protected:
    void placeRows(const Change& change) override;
    QWidget* rowAt(qsizetype index, bool make) override;
    void aboutToChangeRows() override;
    void rowsChanged() override;
    QWidget* successorOf(QWidget* going) override;
    QWidget* mainControlIn(QWidget* row) const override;

private:
    // The pages stand in a column, all but the one shown hidden: as tall as that one.
    QVBoxLayout* layout_;
    bool showsLast_ = false;
    // The pages the stack hid as another one showed (an owner may hide one itself).
    QSet<const QWidget*> putAway_;
    std::optional<QString> current_;
    QList<QString> keysBefore_;
    // The page shown before the change, if it held the keyboard.
    QPointer<QWidget> pageWithTheKeyboard_;
    // Before the change: the key shown and where the keyboard was.
    std::optional<QString> shownBefore_;
    QPointer<QWidget> focusBefore_;
    // Each pushed page's opener, by its key: the control of the page under it that had the
    // keyboard as it was pushed.
    QHash<QString, QPointer<QWidget>> openers_;
    // The opener the keyboard goes back to in this change, its page having gone.
    QPointer<QWidget> returningTo_;
};

} // namespace sorvel
