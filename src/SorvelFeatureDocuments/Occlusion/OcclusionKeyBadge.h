#pragma once

#include <QWidget>

class QPainter;

namespace sorvel {

// The small capsule that shows a keyboard key ("J", "K") on a join button; figures paint it with
// `paint` over their marks.
class OcclusionKeyBadge : public QWidget {
    Q_OBJECT
public:
    explicit OcclusionKeyBadge(const QString& key, QWidget* parent = nullptr);

    const QString& key() const { return key_; }
    QSize sizeHint() const override;
    // The badge with its top-left corner at `topLeft`.
    static void paint(QPainter& painter, const QPointF& topLeft, const QString& key);
    static QSizeF badgeSize(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString key_;
};

} // namespace sorvel
