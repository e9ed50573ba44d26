#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class ThemedText;

// Speaks `text` to assistive technologies, at high priority.
void postAccessibilityAnnouncement(const QString& text);

// The frame of a card in the chat transcript: a rounded, bordered panel holding the card's content
// with its error line under it, one accessibility container under the card's spoken name. A change
// of the status or the error to a new text is announced; the first values and clearing are not.
class ChatCardShell final : public QWidget {
    Q_OBJECT
public:
    ChatCardShell(const QString& label, QWidget* content, QWidget* parent = nullptr);

    void setStatus(const std::optional<QString>& status);
    void setError(const std::optional<QString>& error);
    // Carried for the card; it draws the same either way.
    void setBusy(bool busy) { busy_ = busy; }
    bool isBusy() const { return busy_; }
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
    ThemedText* errorLine_;
    std::optional<QString> status_;
    std::optional<QString> error_;
    // The first value of each is the one the card appeared with: not announced.
    bool statusSet_ = false;
    bool errorSet_ = false;
    bool busy_ = false;
};

} // namespace sorvel
