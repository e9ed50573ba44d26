#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QScrollArea;
class QWidget;

namespace sorvel {

// Keeps the learner's place in a scroll area whose content changes height above what is shown (a
// card redrawn at a poll, rows made anew): the widget at the top of the view stays where it is on
// screen. The place is the first section that begins in view (else what begins in view inside a
// long one), taken again whenever the view is scrolled by anything but the keeper; when that widget goes with a page built anew, the new
// page's widget of the nearest name around it takes the place. At the very top nothing is held, so
// new content above is seen. A child of the scroll area; one per scroll area.
class ScrollPlaceKeeper : public QObject {
    Q_OBJECT
public:
    explicit ScrollPlaceKeeper(QScrollArea* scroll);
    static ScrollPlaceKeeper* install(QScrollArea* scroll) { return new ScrollPlaceKeeper(scroll); }

    QWidget* anchor() const { return anchor_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takePlace();
    void hold(QWidget* anchor, int top);
    void takeNamedPlace();
    void watch(bool on);
    void keepPlace();
    void applyWanted();
    int anchorTop() const;

    QScrollArea* scroll_;
    QPointer<QWidget> anchor_;
    // The anchor's going, watched for the anchor held now only.
    QMetaObject::Connection anchorGone_;
    // The anchor and the widgets between it and the content, whose moves move it.
    QList<QPointer<QWidget>> watched_;
    int offset_ = 0;
    QString named_;
    int namedOffset_ = 0;
    int anchorTop_ = 0;
    std::optional<int> wanted_;
    bool adjusting_ = false;
    bool rangeChanging_ = false;
};

} // namespace sorvel
