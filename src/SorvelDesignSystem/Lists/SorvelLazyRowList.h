#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace sorvel {

// A scrolling column of widget rows keyed by text, with a header above them. Only the rows near the
// viewport exist as widgets: they are made on demand and dropped once scrolled far away, so a list
// of thousands of rows costs no more than a screenful. Heights of rows not yet made are estimated
// from those that were. The key of the row at the top is the scroll anchor: the place scrolled to
// stays with that row while rows come and go, heights are learnt and the header changes height,
// until the learner scrolls again.
class SorvelLazyRowList : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*(qsizetype index)>;
    // Brings a made row up to date for the key now at `index`; false when it cannot, and a new
    // row is made.
    using Reuse = std::function<bool(QWidget* row, qsizetype index)>;

    explicit SorvelLazyRowList(QWidget* parent = nullptr);

    // Replaces the header (owned from then on).
    void setHeader(QWidget* header);
    // Shows these keys, made by `factory` as they come into view. A made row whose key stays is
    // kept, with its height, when `reuse` brings it up to date; every other made row goes.
    void setRows(QList<QString> keys, Factory factory, Reuse reuse = {});
    const QList<QString>& keys() const { return keys_; }
    // The row of that key while it exists.
    QWidget* rowWidget(const QString& key) const { return live_.value(key); }
    qsizetype liveRowCount() const { return live_.size(); }
    std::optional<QString> topKey() const;
    // Brings the row of that key to the top; nothing for an unknown key.
    void scrollToKey(const QString& key);
    void relayout();

signals:
    void topKeyChanged(const std::optional<QString>& key);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    int rowTop(qsizetype index) const;
    // Where the anchor row stands now, plus the offset scrolled into it (from the top when none).
    int anchoredValue() const;
    void rememberAnchor();
    int measure(QWidget* widget, int width) const;
    void reportTop();
    void showScrollBarNow();

    QWidget* header_ = nullptr;
    QList<QString> keys_;
    Factory factory_;
    std::vector<int> heights_;
    std::vector<int> tops_;
    int estimate_ = 72;
    QHash<QString, QWidget*> live_;
    // The rows in live_ are those of keys_[liveBegin_, liveEnd_).
    qsizetype liveBegin_ = 0;
    qsizetype liveEnd_ = 0;
    std::optional<QString> reportedTop_;
    std::optional<QString> anchorKey_;
    int anchorOffset_ = 0;
    bool laying_ = false;
};

} // namespace sorvel
