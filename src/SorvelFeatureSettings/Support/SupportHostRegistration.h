#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace sorvel {

class SupportViewModel;

// Counts a widget as one host of the support conversation while it is shown (and not while its
// window is only minimised), so the conversation is read while something of it is on screen.
class SupportHostRegistration : public QObject {
    Q_OBJECT
public:
    SupportHostRegistration(SupportViewModel& viewModel, QWidget* host);
    ~SupportHostRegistration() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHosting(bool hosting);

    QPointer<SupportViewModel> viewModel_;
    bool hosting_ = false;
};

} // namespace sorvel
