#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace sorvel {

class ThemedText;
class SymbolView;

enum class SorvelCalloutTone { success, caution, critical };

// A full-width inline message: a tone icon, an optional title, the message and optional actions
// (buttons the screen styles itself) under them, on a rounded panel filled by tone.
class SorvelCallout : public QWidget {
    Q_OBJECT
public:
    SorvelCallout(const QString& message, const std::optional<QString>& title, const std::optional<QString>& systemImage,
                  SorvelCalloutTone tone, const QList<QWidget*>& actions = {}, QWidget* parent = nullptr);

    SorvelCalloutTone tone() const { return tone_; }
    SymbolView* icon() const { return icon_; }
    // A new message in place: the actions, and the keyboard on one, stay.
    void setMessage(const QString& message);
    // The tone's fill under the scheme in force.
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SorvelCalloutTone tone_;
    SymbolView* icon_ = nullptr;
    std::optional<QString> title_;
    ThemedText* message_ = nullptr;
};

// The short notice after an action: a pill with the message and, optionally, a trailing action
// pushed to the trailing edge. It only draws; the screen shows, times and removes it.
class SorvelToast : public QWidget {
    Q_OBJECT
public:
    explicit SorvelToast(const QString& message, QWidget* action = nullptr, QWidget* parent = nullptr);
    ThemedText* message() const { return message_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemedText* message_ = nullptr;
    QPointer<QWidget> cameFrom_;
};

} // namespace sorvel
