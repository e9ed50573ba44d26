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

} // namespace sorvel
