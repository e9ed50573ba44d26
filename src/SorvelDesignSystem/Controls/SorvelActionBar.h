#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace sorvel {

class SorvelButton;
class SorvelGlassSurfaceModifier;
class ThemedText;

// The floating bar with the learner's next step: a summary (icon tile, title, meta line) and one
// prominent start button, with optional accessory content under the summary. At accessibility
// text sizes it stacks the summary above the button, drops the tile and the drawn meta line, and
// scrolls the accessory in an area capped so the bar keeps to about a third of the height above
// its bottom edge.
class SorvelActionBar : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<QString> icon;
        QString title;
        std::optional<QString> meta;
        QString actionTitle;
        std::optional<QString> actionAccessibilityLabel;
        bool actionBelow = false;
        std::optional<QString> openIdentifier;
        QString actionIdentifier;
        std::function<void()> onOpen;
        std::function<void()> onAction;
        QWidget* accessory = nullptr;
    };

    explicit SorvelActionBar(Inputs inputs, QWidget* parent = nullptr);

    // min(max(barBottom / 3 - rowHeight - actionHeight, 44), accessoryHeight).
    static qreal accessoryAreaHeight(qreal barBottom, qreal rowHeight, qreal actionHeight, qreal accessoryHeight);
    // The title, then ", " and the meta text when there is one (at every text size).
    QString spokenSummary() const;

    QWidget* panel() const;
    QWidget* summary() const { return summary_; }
    SorvelButton* startButton() const { return start_; }
    QWidget* iconTile() const { return iconTile_; }
    ThemedText* metaText() const { return meta_; }
    // Made with an accessory, else at the first accessibility text size; null before.
    QScrollArea* accessoryArea() const { return scroll_; }
    bool isStacked() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void makeAccessoryArea();
    void relayout();
    void measure();
    QRect panelRect(int width) const;
    bool startStretches() const;

    Inputs inputs_;
    SorvelGlassSurfaceModifier* panel_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* stack_ = nullptr;
    QBoxLayout* row_ = nullptr;
    QWidget* summary_ = nullptr;
    QWidget* iconTile_ = nullptr;
    ThemedText* title_ = nullptr;
    ThemedText* meta_ = nullptr;
    SorvelButton* start_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* scrollContent_ = nullptr;
    qreal barBottom_ = 0;
    qreal rowHeight_ = 0;
    qreal accessoryHeight_ = 0;
    qreal actionHeight_ = 0;
};

} // namespace sorvel
