#pragma once

#include "SorvelFeatureChat/Payload/ChatUiAssessmentProposal.h"

#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class FlowTokensView;
class SorvelButton;
class SorvelKeyedBox;
class ThemedText;

// A proposed practice set or mock exam: its chips, summary and items, then what the learner may
// decide (a pathway while one is needed, the confirmation of a ready preview) and the server's
// receipt. One decision at a time; a failure shows its sentence. The card has no frame of its own.
class AssessmentProposalCard final : public QWidget {
    Q_OBJECT
public:
    // Each runs a decision and calls `done` once on the GUI thread, with the failure or nothing.
    using Done = std::function<void(std::exception_ptr)>;
    struct Inputs {
        ChatUiAssessmentProposal proposal;
        std::function<void(Done done)> onConfirm;
        std::function<void(const QString& pathwayId, Done done)> onPickPathway;
        // No "Open Quizzes" without it.
        std::function<void()> onOpenQuizzes{};
    };

    explicit AssessmentProposalCard(Inputs inputs, QWidget* parent = nullptr);

    void setProposal(const ChatUiAssessmentProposal& proposal);
    bool isBusy() const { return busy_; }
    const std::optional<QString>& localError() const { return localError_; }
    // Only the JSON boolean true counts.
    bool isSuperseded() const;

private:
    void decide(std::function<void(Done)> decision);
    void render();

    Inputs inputs_;
    bool busy_ = false;
    std::optional<QString> localError_;
    QVBoxLayout* layout_;
    ThemedText* title_;
    QWidget* tokensHolder_;
    FlowTokensView* tokens_ = nullptr;
    QList<ChatUiPlanSummaryToken> shownTokens_;
    ThemedText* summary_;
    SorvelKeyedBox* items_;
    ThemedText* more_;
    ThemedText* note_;
    ThemedText* superseded_;
    ThemedText* pathwayMessage_;
    SorvelKeyedBox* pathways_;
    ThemedText* refused_;
    SorvelButton* confirm_;
    ThemedText* confirmNote_;
    ThemedText* receiptRefused_;
    ThemedText* queued_;
    SorvelButton* openQuizzes_;
    ThemedText* error_;
};

} // namespace sorvel
