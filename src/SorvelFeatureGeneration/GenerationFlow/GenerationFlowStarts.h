#pragma once

#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowPart.h"

#include <QString>

namespace sorvel {

class PendingGenerationsStore;
enum class PendingGenerationKind;
struct GenerationFlowStartRecord;

// The starts of a generation sheet: a request of the chosen tool over the scope and the options,
// sent through the bundle's generation repository by the session's pending store, which runs the job
// and shows its row from the start to its result or its error, after the sheet has closed too; a
// question import is tracked by the store. One at a time. Keeps GenerationFlowStartRecord.
class GenerationFlowStarts : public GenerationFlowPart {
    Q_OBJECT
public:
    GenerationFlowStarts(const GenerationFlowContext& context, GenerationFlowStartRecord& record);

    bool canSubmit() const;
    // A start while one is running is ignored.
    void submitFlashcards();
    void submitQuiz();
    void submitStudyGuide();

private:
    bool beginStart();
    // The inputs' store, else the session's from the bundle; none in a tool.
    PendingGenerationsStore* store() const;
    template <class Request, class Start>
    void start(Request request, Start startCall, PendingGenerationKind kind, const QString& success);

    GenerationFlowStartRecord& record_;
};

} // namespace sorvel
