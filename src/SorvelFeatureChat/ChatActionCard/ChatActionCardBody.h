#pragma once

#include "SorvelFeatureChat/ChatActionCard/ChatActionCardPresentation.h"

#include <QWidget>
#include <functional>

namespace sorvel {

class ChatPanel;
class SorvelKeyedBox;
class ThemedText;

// The details of a suggested change: its title, lines, items, and the prompt with one row per
// option. Made once; `set` brings every part up to date in place, so an option the learner is on
// stays the same control across a pick or a new revision. Options can be tapped only while
// `onChoice` is given and the option is available.
class ChatActionCardBody final : public QWidget {
    Q_OBJECT
public:
    explicit ChatActionCardBody(QWidget* parent = nullptr);

    void set(const ChatActionCardPresentation::Details& details, std::function<void(const QString&)> onChoice);

private:
    ChatActionCardPresentation::Details details_;
    std::function<void(const QString&)> onChoice_;
    ThemedText* title_;
    SorvelKeyedBox* lines_;
    ChatPanel* items_;
    SorvelKeyedBox* itemRows_;
    ThemedText* prompt_;
    SorvelKeyedBox* options_;
};

} // namespace sorvel
