#pragma once

#include "SorvelDesignSystem/Lists/SorvelKeyedPiece.h"

#include <QSet>
#include <QWidget>
#include <optional>

namespace sorvel {

// Pages keyed by text, one shown at a time: a screen's pages (the phases of a flow, each made once)
// or its pushed screens (with `setShowsLast`, the newest shown, the one under it once it goes). A
// keyed piece (SorvelKeyedPiece.h): a page is made when it is first shown and kept while its key
// stays, brought up to date by `update`. The keyboard goes by the keyed rows' one rule: on the page
// that is no longer shown (another one shown, or it went) it goes to the shown page's main control
// (its marked landing, else its first control), ringed as it was, else to the stop the owner names;
// anywhere else it stays. Hidden pages are never made to find where it goes. The stack shows and
// hides its pages; their owner does not.
class SorvelKeyedStack : public QWidget, public SorvelKeyedPiece {
    Q_OBJECT
public:
    explicit SorvelKeyedStack(QWidget* parent = nullptr);

    // Shows the page of `key`, made now when it is not yet; nothing for a key it does not hold.
    void setCurrentKey(const QString& key);
    // The page shown is always the last key's (pushed screens).
    void setShowsLast(bool shows);
    // The key shown; when it goes, the key in its place (the next page, else the one before).
    const std::optional<QString>& currentKey() const { return current_; }
    QWidget* currentPage() const { return current_ ? rowWidget(*current_) : nullptr; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(const QString& key);

protected:
    void placeRows(const Change& change) override;
    QWidget* rowAt(qsizetype index, bool make) override;
    void aboutToChangeRows() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool showsLast_ = false;
    // The pages the stack hid as another one showed (an owner may hide one itself).
    QSet<const QWidget*> putAway_;
    std::optional<QString> current_;
    QList<QString> keysBefore_;
};

} // namespace sorvel
