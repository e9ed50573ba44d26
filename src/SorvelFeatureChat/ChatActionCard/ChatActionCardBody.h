#pragma once

#include "SorvelFeatureChat/ChatActionCard/ChatActionCardPresentation.h"

#include <QWidget>
#include <functional>

namespace sorvel {

// The details of a suggested change: its title, lines, items, and the prompt with one row per
// option. Options can be tapped only when `onChoice` is given and the option is available.
class ChatActionCardBody final : public QWidget {
    Q_OBJECT
public:
    ChatActionCardBody(const ChatActionCardPresentation::Details& details, std::function<void(const QString&)> onChoice,
                       QWidget* parent = nullptr);

private:
    QWidget* optionRow(const ChatActionCardPresentation::Details::Option& option,
                       const std::function<void(const QString&)>& onChoice);
};

} // namespace sorvel
