#pragma once

#include <QAbstractButton>

namespace sorvel {

// A button of the viewer's floating tool bar: its symbol over its label (given already localised),
// in the primary text colour, the tertiary one while disabled. The whole rectangle takes clicks.
class ToolbarToggleButton : public QAbstractButton {
    Q_OBJECT
public:
    ToolbarToggleButton(const QString& systemImage, const QString& label, QWidget* parent = nullptr);

    const QString& systemImage() const { return systemImage_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString systemImage_;
};

} // namespace sorvel
