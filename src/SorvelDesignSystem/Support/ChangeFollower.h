#pragma once

#include "SorvelDomain/Core/SorvelDomainEventCenter.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace sorvel {

// Keeps a view that shows figures derived from the learner's data current with the change road: a
// change that touches what the view shows (as `touches` says) marks it stale, and a stale view
// refreshes while it is visible (once for all the changes of one turn of the event loop), else the
// next time it shows; the refresh is told every area the changes since the last one touched. A view
// that reads what it shows through its follower alone starts it unread: its first showing is then its
// first read (told every area), and it reads nowhere else. Lives as a child of the view; without a
// road it follows nothing (an unread one still reads when first shown).
class ChangeFollower : public QObject {
public:
    using Touches = std::function<bool(const SorvelDomainEvent&)>;
    using Refresh = std::function<void(SorvelDomainEvent::Areas touched)>;
    enum class Start { read, unread };

    ChangeFollower(QWidget* view, const std::shared_ptr<SorvelDomainEventCenter>& road, Touches touches, Refresh refresh,
                   Start start = Start::read);
    ChangeFollower(QWidget* view, const std::shared_ptr<SorvelDomainEventCenter>& road, Touches touches,
                   std::function<void()> refresh, Start start = Start::read);

    // A change of these areas of this subject.
    static Touches areasOf(SorvelDomainEvent::Areas areas, QString subjectId);
    // A change of these areas of any subject.
    static Touches areas(SorvelDomainEvent::Areas areas);

    bool isStale() const { return bool(touched_); }
    // How many times it has refreshed the view.
    int refreshes() const { return refreshes_; }

    // Every area, as an unread view's first refresh is told.
    static inline const SorvelDomainEvent::Areas everyArea = SorvelDomainEvent::Areas::fromInt(~0u);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshIfShown();
    void scheduleRefresh();

    QPointer<QWidget> view_;
    Touches touches_;
    Refresh refresh_;
    SorvelDomainEvent::Areas touched_{};
    bool refreshScheduled_ = false;
    int refreshes_ = 0;
};

} // namespace sorvel
