#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace sorvel {

class SupportViewModel;

// Counts a widget as one host of the support conversation while it is shown (and not while its
// window is only minimised), so the conversation is read while something of it is on screen. The
// conversation screen also counts as a viewer: registered after it became a host, unregistered
// before it stops being one.
class SupportHostRegistration : public QObject {
    Q_OBJECT
public:
    enum class Kind { host, conversation };

    SupportHostRegistration(SupportViewModel& viewModel, QWidget* host, Kind kind = Kind::host);
    ~SupportHostRegistration() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHosting(bool hosting);

    QPointer<SupportViewModel> viewModel_;
    Kind kind_;
    bool hosting_ = false;
};

} // namespace sorvel
