#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

class QWidget;

namespace sorvel {

class PreferencesStore;
class SupportLauncherButton;
class SupportViewModel;

// The support launcher floating over a host's whole area: made when first wanted, kept clear of the
// bottom controls the screens beneath mark (12 points from the bottom when none is marked) and of
// the scroll bars it would rest on, and placed again whenever the host changes size, a marked
// control moves or a scroll bar shows or goes.
class SupportLauncherOverlay : public QObject {
    Q_OBJECT
public:
    // `content` is what the screens are shown in; `honoursImmersive`: a screen that marks itself
    // immersive hides the launcher.
    SupportLauncherOverlay(QWidget* host, QWidget* content, bool honoursImmersive, std::function<void()> action);

    // Shows the launcher over `viewModel` when `wanted` (and no immersive screen hides it), else hides it.
    void refresh(bool wanted, SupportViewModel* viewModel, std::shared_ptr<PreferencesStore> preferences);
    // Places the shown launcher again (the host's screens changed).
    void relayout();
    SupportLauncherButton* button() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchPlacement(QWidget* anchor);
    void watch(QWidget* widget);
    // The right edge of the area the bubble rests in: the host's, or the leading side of a scroll
    // bar it would cover.
    qreal clearTrailingEdge();

    QWidget* host_;
    QPointer<QWidget> content_;
    bool honoursImmersive_;
    std::function<void()> action_;
    QPointer<SupportLauncherButton> button_;
    bool wanted_ = false;
    bool relayoutQueued_ = false;
    QSet<const QObject*> watched_;
};

} // namespace sorvel
