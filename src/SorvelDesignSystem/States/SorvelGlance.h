#pragma once

#include "SorvelDesignSystem/Theme/ThemeColor.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class ThemedText;

// A thin rounded bar showing a fraction (clamped to 0...1) in one of three tones; decoration only.
class SorvelProgressBar : public QWidget {
    Q_OBJECT
public:
    enum class Tone { brand, done, mastery };

    SorvelProgressBar(double value, Tone tone, QWidget* parent = nullptr);
    double value() const { return value_; }
    void setValue(double value);
    Tone tone() const { return tone_; }
    void setTone(Tone tone);
    // The track's colour where the bar lies on the page itself rather than on a card (the muted
    // surface all but vanishes on the background).
    void setTrackColor(ThemeColor color);
    // The fill's width inside a track of `trackWidth`; none for NaN.
    static qreal fillWidth(double value, qreal trackWidth);

    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_;
    Tone tone_;
    std::optional<ThemeColor> track_;
};

struct SorvelGlanceProgress {
    double value = 0;
    SorvelProgressBar::Tone tone = SorvelProgressBar::Tone::brand;
};

// The usual content of a glance tile: a large figure, an optional bar and optional small print at
// the bottom.
class SorvelGlanceValue : public QWidget {
    Q_OBJECT
public:
    SorvelGlanceValue(const QString& value, const std::optional<QString>& sub,
                      const std::optional<SorvelGlanceProgress>& progress, QWidget* parent = nullptr);
    // The figure, bar and small print shown now; a part left out takes no room.
    void set(const QString& value, const std::optional<QString>& sub, const std::optional<SorvelGlanceProgress>& progress);
    ThemedText* valueText() const { return value_; }
    // None while the part is left out.
    SorvelProgressBar* progressBar() const { return showsProgress_ ? bar_ : nullptr; }
    ThemedText* subText() const { return showsSub_ ? sub_ : nullptr; }

private:
    ThemedText* value_ = nullptr;
    QVBoxLayout* padded_ = nullptr;
    SorvelProgressBar* bar_ = nullptr;
    ThemedText* sub_ = nullptr;
    bool showsProgress_ = false;
    bool showsSub_ = false;
};

// A small card summarising one figure; a click anywhere on it, or on its expand button, runs the
// action once. The expand button's identifier is the tile's followed by ".open".
class SorvelGlanceTile : public QWidget {
    Q_OBJECT
public:
    SorvelGlanceTile(const QString& label, const QString& identifier, std::function<void()> action, QWidget* content,
                     QWidget* parent = nullptr);
    SorvelGlanceTile(const QString& label, const QString& value, const std::optional<QString>& sub,
                     const std::optional<SorvelGlanceProgress>& progress, const QString& identifier,
                     std::function<void()> action, QWidget* parent = nullptr);

    QAbstractButton* expandButton() const { return expand_; }
    // The usual content's figure, bar and small print (a tile made with content of its own has none).
    SorvelGlanceValue* value() const { return value_; }
    void setValue(const QString& value, const std::optional<QString>& sub, const std::optional<SorvelGlanceProgress>& progress);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> action_;
    SorvelGlanceValue* value_ = nullptr;
    QAbstractButton* expand_ = nullptr;
    QWidget* expandSlot_ = nullptr;
    bool pressed_ = false;
};

} // namespace sorvel
