#pragma once

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystemCore/Theme/Appearance.h"
#include "SorvelDomain/Plan/PlanTaskLane.h"

#include <QWidget>
#include <optional>

namespace sorvel {

// A small capsule label for a status word or count, drawn verbatim, in one of six colour styles.
class SorvelBadge : public QWidget {
    Q_OBJECT
public:
    enum class Style { accent, muted, success, caution, critical, info };

    SorvelBadge(const QString& text, Style style, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    Style style() const { return style_; }
    void setStyle(Style style);

    // The style's text, fill and outline colours under a scheme.
    struct Colors {
        QColor text;
        QColor fill;
        QColor stroke;
    };
    static Colors colors(Style style, Theme::ColorScheme scheme);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextBlock block() const;

    QString text_;
    Style style_;
};

// The lane chip of a planned task: a badge for "New", "Review" or "Weak"; nothing for a task
// without a lane or with a lane this build does not know.
class PlanLaneChip : public QWidget {
    Q_OBJECT
public:
    explicit PlanLaneChip(std::optional<PlanTaskLane> lane, QWidget* parent = nullptr);

    // The localised title of a lane; nothing for an unknown lane.
    static std::optional<QString> title(const PlanTaskLane& lane);
    SorvelBadge* badge() const { return badge_; }

    QSize sizeHint() const override;

private:
    SorvelBadge* badge_ = nullptr;
};

} // namespace sorvel
