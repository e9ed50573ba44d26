#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureContracts/Chat/SubjectChatOpening.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace sorvel {

class Clock;
class PreferencesStore;
class RandomSource;
class UrlFetching;
struct PdfExcerptHandoff;

// The sheets a quiz screen raises over its host: a question's help ("Ask AI", the subject's tutor
// chat prefilled with the question and its source pages, reopening the conversation made for the
// same question) and a question's source pages (the PDF viewer at the target page). An excerpt the learner sends on from the viewer reaches `onExcerptHandoff` once
// the PDF sheet has gone, exactly once. The requests live here, on the host's behalf; the help
// conversations and their unsent text in the subject's chat drafts, which outlive the quiz screen.
class QuizSupportSheets : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        ChatFeatureDependencies chatDependencies{};
        DocumentsFeatureDependencies documentsDependencies{};
        QString setId{};
        // May be empty: the excerpt is dropped.
        std::function<void(const SubjectTabPayload& payload)> onExcerptHandoff{};
        std::shared_ptr<Clock> clock{};
        std::shared_ptr<RandomSource> random{};
        std::shared_ptr<UrlFetching> fetcher{};
        // The help chats' ledger of decisions on suggested changes.
        std::shared_ptr<PreferencesStore> preferences{};
        // The subject's chat drafts, kept by the session; none keeps them for these sheets alone.
        std::shared_ptr<SubjectChatDrafts> drafts{};
    };

    // The sheets open over `host`'s window.
    QuizSupportSheets(Inputs inputs, QWidget* host);

    const std::optional<QuizQuestionHelpRequest>& activeHelpRequest() const { return activeHelpRequest_; }
    const std::optional<QuizPdfSourceRequest>& activePdfSourceRequest() const { return activePdfSourceRequest_; }
    // The chat conversation of each help request already asked, by the request's identity.
    QHash<QString, QString> helpConversationIds() const;
    QWidget* helpSheet() const;
    QWidget* pdfSourceSheet() const;

    // A different request replaces the open sheet; the same one leaves it.
    void setActiveHelpRequest(const std::optional<QuizQuestionHelpRequest>& request);
    void setActivePdfSourceRequest(const std::optional<QuizPdfSourceRequest>& request);

    // The payload a viewer's excerpt becomes: its file, page and seed text, and whether to teach.
    static SubjectTabPayload excerptPayload(const PdfExcerptHandoff& handoff);
    // The 0-based page a source request opens at.
    static qint64 pageIndex(const QuizPdfSourceRequest& request);

private:
    void pdfSheetGone();

    Inputs inputs_;
    QPointer<QWidget> host_;
    std::optional<QuizQuestionHelpRequest> activeHelpRequest_;
    std::optional<QuizPdfSourceRequest> activePdfSourceRequest_;
    std::optional<SubjectTabPayload> excerptAfterDismiss_;
    // Last: the sheets go before what they read.
    SorvelHeldSheet helpSheet_;
    SorvelHeldSheet pdfSheet_;
};

} // namespace sorvel
