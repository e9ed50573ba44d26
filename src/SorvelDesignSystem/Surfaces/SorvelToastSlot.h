#pragma once

#include <QWidget>

class QHBoxLayout;

namespace sorvel {

// The room a screen keeps for its toasts and notices: a strip one toast high that the screen lays
// out where they show (under its last controls, above a bottom bar), empty until one comes. What it
// holds lies side by side, centred, on one line each, no wider than the strip; coming and going it
// moves nothing and covers nothing, since the room is the strip's whether or not anything shows.
// A widget of another module finds the strip of a screen by its name, `objectName`.
class SorvelToastSlot : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* objectName = "sorvel.toastSlot";

    explicit SorvelToastSlot(QWidget* parent = nullptr);

    // Puts `toast` in the strip (owned from then on) after what is there; it shows while it is
    // not hidden, and goes when deleted.
    void add(QWidget* toast);
    // Room kept around what it holds (inside the strip's height).
    void setMargins(const QMargins& margins);
    // The strip's height at the text size in force, without its margins.
    static int stripHeight();

    QSize sizeHint() const override;

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit(QWidget* toast);
    void placeInTabChain(QWidget* toast);
    void keepHeight();

    QHBoxLayout* row_;
};

} // namespace sorvel
