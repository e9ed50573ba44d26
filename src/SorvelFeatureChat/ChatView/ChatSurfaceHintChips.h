#pragma once

#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

// One chip under an answer that opens another place of the subject.
struct ChatSurfaceHintChip {
    ChatSurfaceHint hint;
    QString label;
    SubjectTab tab = SubjectTab::home;
    QString identifier;

    bool operator==(const ChatSurfaceHintChip&) const = default;
};

class SorvelKeyedBox;

// The tutor's hints as chips, in its order, each hint once; hints of no known place give none.
// New hints set the chips in place, keyed by the place they open.
class ChatSurfaceHintChips final : public QWidget {
    Q_OBJECT
public:
    ChatSurfaceHintChips(const std::optional<QList<ChatSurfaceHint>>& hints, std::function<void(SubjectTab)> onOpen,
                         QWidget* parent = nullptr);

    void setHints(const std::optional<QList<ChatSurfaceHint>>& hints);
    static QList<ChatSurfaceHintChip> chips(const std::optional<QList<ChatSurfaceHint>>& hints);

private:
    std::function<void(SubjectTab)> onOpen_;
    SorvelKeyedBox* chips_;
};

} // namespace sorvel
