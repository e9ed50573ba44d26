#pragma once

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDomain/Chat/ChatMessage.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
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

// A citation's chip as one button that opens it; it shows one citation, and a keyed list makes it
// again for another.
class CitationButton final : public SorvelButton {
    Q_OBJECT
public:
    CitationButton(const ChatCitation& citation, const std::optional<QString>& fileName, std::function<void()> onOpen,
                   QWidget* parent = nullptr);

    const ChatCitation& citation() const { return citation_; }
    const std::optional<QString>& fileName() const { return fileName_; }

private:
    ChatCitation citation_;
    std::optional<QString> fileName_;
};

// The key of a citation in a keyed list: what it points at (numbered by its place among those alike,
// `SorvelKeyedPiece::numberingRepeats`), so a citation that comes or goes leaves the others' chips
// as they are.
QString citationKey(const ChatCitation& citation);

} // namespace sorvel
