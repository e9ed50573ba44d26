#pragma once

#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class MotionTimeline;
class PreferencesStore;
class SupportHostRegistration;
class SupportViewModel;
class ThemedShadowEffect;
class WidgetGlide;

// The floating support bubble: a 32-point circle with the unread badge and a dot while the staff is
// online, over an area whose top-left corner is the parent's. The learner drags it to either side
// and any height; where it rests is kept in the preferences, shared by every host. A press that
// does not move more than six points is a tap and calls `action`. While shown it counts as one host
// of the conversation, so the badge stays current.
class SupportLauncherButton : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal bubbleSize = 32;
    static constexpr qreal edgeMargin = 12;
    static constexpr qreal dragThreshold = 6;
    static QString dockSideKey() { return QStringLiteral("sorvel.supportLauncher.dockSide"); }
    static QString dockTopPercentKey() { return QStringLiteral("sorvel.supportLauncher.dockTopPercent"); }

    SupportLauncherButton(SupportViewModel& viewModel, QSizeF containerSize, qreal bottomInset, std::function<void()> action,
                          std::shared_ptr<PreferencesStore> preferences, QWidget* parent = nullptr);
    ~SupportLauncherButton() override;

    // The area changed size or the controls to keep clear of moved.
    void setContainer(QSizeF containerSize, qreal bottomInset);
    QSizeF containerSize() const { return containerSize_; }
    qreal bottomInset() const { return bottomInset_; }

    // Where the bubble's centre rests, from the stored side and height and the area.
    QPointF restingCentre() const;
    // Where the bubble's centre is drawn: the drag location while dragging, else the resting place.
    QPointF displayedCentre() const;
    bool isDragging() const { return isDragging_; }
    std::optional<QString> badgeText() const;
    bool showsPresence() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dragChanged(QPointF translation);
    void dragEnded(QPointF translation);
    qreal clampY(qreal y) const;
    void place(bool animated);
    void refresh();

    QPointer<SupportViewModel> viewModel_;
    QSizeF containerSize_;
    qreal bottomInset_;
    std::function<void()> action_;
    std::shared_ptr<PreferencesStore> preferences_;
    std::optional<QPointF> dragLocation_;
    bool isDragging_ = false;
    std::optional<QPointF> pressAt_;
    SupportHostRegistration* registration_;
    ThemedShadowEffect* shadow_;
    WidgetGlide* glide_;
    // 0 at rest, 1 lifted while dragged.
    MotionTimeline* lift_;
};

} // namespace sorvel
