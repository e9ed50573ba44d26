#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QHBoxLayout;

namespace sorvel {

// The two sentences of a settings model, in a strip its screen keeps for them where they are in
// view however far down the column the action that brought them was (Account Settings under its
// scrolling column; Chat Settings at the head of it, brought into view as they show): the success
// callout beside the critical one, each only while its text is present, shown as the model wrote
// them on one line (the whole sentence in its tooltip). The strip is as high whether or not a
// sentence shows, so nothing moves as they come and go.
class SettingsMessages : public QWidget {
    Q_OBJECT
public:
    // The callouts are named "<prefix>.status" and "<prefix>.error".
    explicit SettingsMessages(QString prefix, QWidget* parent = nullptr);

    void show(const std::optional<QString>& status, const std::optional<QString>& error);
    // Room kept around the callouts, inside the strip's height.
    void setMargins(const QMargins& margins);

private:
    void keepHeight();

    QString prefix_;
    QHBoxLayout* row_;
    std::optional<QString> shownStatus_;
    std::optional<QString> shownError_;
    bool shownOnce_ = false;
};

} // namespace sorvel
