#pragma once

#include "SorvelDomain/Progress/SubjectLoOverview.h"
#include "SorvelDomain/Quiz/QuizCompletionObjectives.h"

#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class SorvelButton;
class SymbolView;
class ThemedText;

struct QuizObjectivesPanelInputs {
    std::optional<QuizCompletionObjectives> objectives{};
    bool loading = false;
    // Reads the objectives again; without it the panel offers no "Check again".
    std::function<void()> onRetry{};
    std::optional<QString> note{};
    // A note that may come later: its room is kept meanwhile, so that what stands below the panel
    // (the next steps) does not move down under the pointer when it comes.
    std::optional<QString> noteToCome{};
};

// The learning objectives a completed quiz assessed, each with its mastery and the change the quiz
// made, under a header whose summary tells loading, pending, unavailable and failed states. The
// owner reads the objectives and hands them in with `update`; the panel keeps only whether its list
// is open (it starts open; the header toggles it while there are rows).
class QuizResultsObjectivesPanel : public QWidget {
    Q_OBJECT
public:
    struct MasteryChange {
        QString text;
        bool rose = false;
        bool operator==(const MasteryChange&) const = default;
    };

    explicit QuizResultsObjectivesPanel(QuizObjectivesPanelInputs inputs, QWidget* parent = nullptr);

    void update(QuizObjectivesPanelInputs inputs);
    bool isExpanded() const { return expanded_; }
    void toggleExpanded();
    QString summary() const { return summaryText(inputs_.objectives, inputs_.loading, bool(inputs_.onRetry)); }

    static QList<SubjectLoOverview::Objective> objectiveRows(const std::optional<QuizCompletionObjectives>& objectives);
    // "+12%", "-5%", "0%": current against baseline, both measured; nothing otherwise.
    static std::optional<MasteryChange> masteryChange(const std::optional<QuizCompletionObjectives>& objectives,
                                                      const QString& loId);
    static QString summaryText(const std::optional<QuizCompletionObjectives>& objectives, bool loading, bool hasRetry);
    static bool showsRetry(const std::optional<QuizCompletionObjectives>& objectives, bool loading, bool hasRetry);

private:
    class ObjectiveRow;
    void render();

    QuizObjectivesPanelInputs inputs_;
    bool expanded_ = true;
    QVBoxLayout* body_;
    SorvelButton* header_;
    QWidget* indicator_;
    SymbolView* chevron_;
    ThemedText* summary_;
    ThemedText* note_;
    ThemedText* noteRoom_;
    QWidget* rowsBox_;
    QVBoxLayout* rows_;
    QList<ObjectiveRow*> objectiveRows_;
    SorvelButton* retry_;
};

} // namespace sorvel
