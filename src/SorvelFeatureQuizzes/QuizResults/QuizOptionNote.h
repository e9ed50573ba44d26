#pragma once

#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace sorvel {

// Draws a note tucked under its option's card: "Why this is right" or "Why this is wrong" in the
// tone's colour over the reason, with a bar of that colour at the leading edge. Empty, and no
// height, without a note.
class QuizOptionReasonNote : public QWidget {
    Q_OBJECT
public:
    explicit QuizOptionReasonNote(std::optional<QuizOptionNote> note, QWidget* parent = nullptr);
    const std::optional<QuizOptionNote>& note() const { return note_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QuizOptionNote> note_;
};

} // namespace sorvel
