#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowPart.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowChoices.h"

#include <QUuid>

namespace sorvel {

struct GenerationFlowScopeRecord;
struct GenerationRequestScope;

// What of the chosen file the next start works on: the whole file, typed pages, one of its sections
// (loaded per file, the newest load alone answering) or a concept; updateScope makes the scope a
// start sends. Keeps GenerationFlowScopeRecord, filled from the prefilled request at first.
class GenerationFlowScoping : public GenerationFlowPart {
    Q_OBJECT
public:
    using ScopeChoice = GenerationFlowChoices::ScopeChoice;
    using Scope = GenerationFlowChoices::Scope;

    GenerationFlowScoping(const GenerationFlowContext& context, GenerationFlowScopeRecord& record);
    ~GenerationFlowScoping() override;

    // Nothing unless the pages scope is chosen; an empty list for text that names no valid page.
    std::optional<QList<qint64>> parsedPageIndices() const;
    std::optional<QString> chapterLoadKey() const;
    QList<ScopeChoice> availableScopeChoices() const;
    // The scope of a request, with the typed pages when `withPages`; only once there is a scope.
    GenerationRequestScope requestScope(bool withPages) const;

    void setScopeChoice(ScopeChoice choice);
    void setSelectedChapterId(const std::optional<QString>& id);
    void setSemanticQuery(const QString& text);
    void setPageSelectionText(const QString& text);
    void loadChapters();
    void cancelChapterLoad();
    void updateScope();

private:
    GenerationFlowScopeRecord& record_;
    QUuid chapterLoadToken_ = QUuid::createUuid();
    TaskHandle chapterLoad_;
};

} // namespace sorvel
