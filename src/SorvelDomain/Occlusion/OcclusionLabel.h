#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Occlusion/OcclusionGeometry.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// One box read on a figure.
struct OcclusionPiece {
    // The detected mask's id, "dropped:<n>", or the id of a joined or drawn label.
    QString id;
    OcclusionBox box;
    // Trimmed.
    QString text;
    // The detection's source, "ocr" when it gave none, "user" for hidden and drawn pieces.
    QString source;

    bool operator==(const OcclusionPiece&) const = default;
};

// A candidate text of a figure under review, made of one or more pieces. Only `state`, `text` and
// `asked` change after it is made.
struct OcclusionLabel {
    enum class Lane { clean, doubt, unchecked, hidden, drawn };
    enum class State { cover, open, visible };

    QString id;
    QList<OcclusionPiece> pieces;
    // As first read (or typed, or joined); fixing the label never changes it.
    QString read;
    // The answer the card uses.
    QString text;
    Lane lane = Lane::clean;
    // The detection's reason; empty when it gave none.
    QString reason;
    State state = State::open;
    bool asked = false;
    bool fragment = false;
    bool prose = false;
    bool joined = false;

    // A label of one piece from a detected mask.
    static OcclusionLabel fromMask(const OcclusionMask& mask, Lane lane, State state);
    // A hidden, open label from the text the detection dropped at `index` of its list.
    static OcclusionLabel fromDropped(const OcclusionDroppedText& dropped, qsizetype index);
    // With a code, only "not-a-label" and "prose" say so; without one, the reason's words do.
    static bool isProse(const std::optional<QString>& code, const QString& reason);

    // Waiting in the figure's check queue: open, and doubtful, unchecked or asked about.
    bool inQueue() const;
    // The queue's one-line note on why the label is asked about.
    QString joinedNote() const;
    QList<QString> pieceIds() const;
    QList<OcclusionBox> boxes() const;

    bool operator==(const OcclusionLabel&) const = default;
};
SORVEL_ENUM_STRINGS(OcclusionLabel::Lane, {OcclusionLabel::Lane::clean, "clean"},
                    {OcclusionLabel::Lane::doubt, "doubt"}, {OcclusionLabel::Lane::unchecked, "unchecked"},
                    {OcclusionLabel::Lane::hidden, "hidden"}, {OcclusionLabel::Lane::drawn, "drawn"})

size_t qHash(const OcclusionPiece& piece, size_t seed = 0);
size_t qHash(const OcclusionLabel& label, size_t seed = 0);

} // namespace sorvel
