#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptHandoff.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReactions.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionView.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionViewModel.h"

#include <QObject>
#include <QPointer>
#include <optional>

namespace sorvel {

class SorvelSheetHost;
struct PlanActivityResult;

// The two readings that cover the plan home: a plan task's (while the plan's `readingTask` is set)
// and a Book map section's (while the map's `reading` is set), each as a sheet over the screen,
// only when the screen has the documents bundle. Closing a sheet ends its reading; what the
// reading reports back (a completion, the next task, an excerpt, a section's save) reaches the plan.
class PlanHomeReadingSessions : public QObject {
    Q_OBJECT
public:
    // `services`: the reading screen's clock, narration cache (in the user's own cache folder) and
    // players, given by the host.
    PlanHomeReadingSessions(PlanHomeModels models, std::optional<DocumentsFeatureDependencies> documents,
                            ReadingSessionServices services, QWidget* anchor, QObject* parent = nullptr);

    // Today's planned minutes: the plain-language estimate when the plan has one, else today's
    // recommended minutes; none without a plan.
    static std::optional<qint64> todayPlannedMinutes(const std::optional<SubjectPlanSnapshot>& snapshot);

    // What the reading screen of a plan task reports to.
    PdfStudySessionView::Opener taskOpener(const SubjectPlanTask& task);
    // A section read reports its dismissal and its excerpts.
    PdfStudySessionView::Opener sectionOpener();
    // The section read's save: the plan applied, the Book map reloaded and, when the answer has no
    // plan or its projection is still pending, the plan read again.
    void sectionReadSaved(const PlanActivityResult& result);
    // An excerpt sent from a task's reading (the reading stays) or a section's (it ends first).
    void sendTaskExcerpt(const PdfExcerptHandoff& handoff);
    void sendSectionExcerpt(const PdfExcerptHandoff& handoff);

    SorvelSheetHost* taskSheet() const;
    SorvelSheetHost* sectionSheet() const;
    PdfStudySessionView* taskSession() const { return taskSession_; }
    PdfStudySessionView* sectionSession() const { return sectionSession_; }

private:
    void sync();

    PlanHomeModels models_;
    std::optional<DocumentsFeatureDependencies> documents_;
    ReadingSessionServices services_;
    QPointer<QWidget> anchor_;
    QPointer<PdfStudySessionView> taskSession_;
    QPointer<PdfStudySessionView> sectionSession_;
    // Last: the sheets go first as the screen goes, without ending anything.
    SorvelHeldSheet taskSheet_;
    SorvelHeldSheet sectionSheet_;
};

} // namespace sorvel
