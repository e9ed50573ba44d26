#pragma once

#include "SorvelDomain/Chat/ChatMessage.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace sorvel {

// The pages an answer cites ("p. 4", "p. 4–7"), spoken with the cited file's name when known.
class CitationChip final : public QWidget {
    Q_OBJECT
public:
    CitationChip(const ChatCitation& citation, const std::optional<QString>& fileName, QWidget* parent = nullptr);

    static QString pageLabel(const ChatCitation& citation);
    static QString spokenName(const ChatCitation& citation, const std::optional<QString>& fileName);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace sorvel
