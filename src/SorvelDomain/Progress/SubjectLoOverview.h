#pragma once

#include <QString>
#include <optional>

namespace sorvel {

// The learning-objective overview of a subject.
struct SubjectLoOverview {
    // One learning objective.
    struct Objective {
        QString text;        // the objective sentence
        QString commandWord; // the word the sentence is built around; may be empty
        double mastery = 0;  // 0 to 1
        bool masteryMeasured = false;
        std::optional<int> pageStart; // zero-based first page of its span
        std::optional<int> pageEnd;   // zero-based last page

        bool operator==(const Objective&) const = default;
    };
};

} // namespace sorvel
