#pragma once

#include <QWidget>
#include <optional>

namespace sorvel {

class MotionTimeline;

// The thin progress capsule of the preparation views, 6 px high over the width it is given: a fill
// of the fraction (at least 6 px once above 0) in the tint, dimmed while finalizing, in the danger
// colour when failed (which wins); without a fraction a band 30 % wide slides to the end and back
// every 1.2 s, and rests at the start under reduce motion. Changes of the fraction ease out over
// 0.45 s (at once under reduce motion).
struct StageBarValue {
    std::optional<double> fraction{};
    bool finalizing = false;
    bool failed = false;
    bool operator==(const StageBarValue&) const = default;
};

class StageBar : public QWidget {
    Q_OBJECT
public:
    using Value = StageBarValue;

    explicit StageBar(Value value, QWidget* parent = nullptr);

    const Value& value() const { return value_; }
    void setValue(Value value);
    // The fill's width for a bar `width` wide (0: none), as drawn at rest.
    static qreal fillWidth(std::optional<double> fraction, qreal width);

    QSize sizeHint() const override { return QSize(120, 6); }
    QSize minimumSizeHint() const override { return QSize(12, 6); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void slide();

    Value value_;
    MotionTimeline* shown_;
    MotionTimeline* travel_;
};

} // namespace sorvel
