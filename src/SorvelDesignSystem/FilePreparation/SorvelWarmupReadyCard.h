#pragma once

#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

// A quick quiz ready while the files are still being prepared: headline, title, message, "Start quick
// quiz" ("readyNow.start") and, when the caller allows, "Later" ("readyNow.later") with its hint.
// Texts are the caller's, shown verbatim.
class SorvelWarmupReadyCard : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString headline{};
        QString title{};
        QString message{};
        std::function<void()> onStart{};
        // No "Later" button (and no hint) when absent.
        std::function<void()> onLater{};
        std::optional<QString> laterHint{};
    };

    explicit SorvelWarmupReadyCard(Content content, QWidget* parent = nullptr);
};

// The large dashed tile that starts choosing a file to upload; the whole tile is the click target.
class SorvelFileChooserTile : public QWidget {
    Q_OBJECT
public:
    SorvelFileChooserTile(const QString& title, const QString& subtitle, std::function<void()> action, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::function<void()> action_;
};

} // namespace sorvel
