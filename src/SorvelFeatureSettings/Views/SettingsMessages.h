#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace sorvel {

// The two sentences of a settings model at the top of its screen: the success callout above the
// critical one, each only while its text is present, shown as the model wrote them. A new sentence
// is scrolled into view in the scroll area that holds the callouts.
class SettingsMessages : public QWidget {
    Q_OBJECT
public:
    // The callouts are named "<prefix>.status" and "<prefix>.error".
    explicit SettingsMessages(QString prefix, QWidget* parent = nullptr);

    void show(const std::optional<QString>& status, const std::optional<QString>& error);

private:
    void revealOnceLaidOut();

    QString prefix_;
    QVBoxLayout* column_;
    std::optional<QString> shownStatus_;
    std::optional<QString> shownError_;
    bool shownOnce_ = false;
};

} // namespace sorvel
