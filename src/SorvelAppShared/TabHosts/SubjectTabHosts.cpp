#include "SorvelAppShared/TabHosts/SubjectTabHosts.h"

#include "SorvelAppShared/TabHosts/FlashcardsTabView.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelData/Rest/TransportUrlFetcher.h"
#include "SorvelFeaturePlan/Narration/NarrationMediaControls.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationCache.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace sorvel {

namespace {

QString localized(const char* text) { return QCoreApplication::translate("SubjectPlaces", text); }

QWidget* titledPage(const QString& name, const QString& title, const QString& symbol, const QList<QWidget*>& actions = {})
{
    auto* page = new SorvelEmptyState(title, std::nullopt, symbol, actions);
    page->setObjectName(name);
    return page;
}

// The plan's way of opening another place of the subject: a place word and what to open there.
PlanHomeViewModel::OpenTab planOpenTab(SubjectSelectTab select)
{
    if (!select)
        return {};
    return [select = std::move(select)](const QString& destination, const std::optional<QString>& fileHash,
                                        std::optional<qint64> page, const std::optional<QString>& quizId,
                                        const std::optional<QString>& planTaskId, const std::optional<QString>& chatDraft,
                                        std::optional<qint64> observedProgressResetGeneration,
                                        const std::optional<PlanQuizLaunchRequest>& planLaunch) {
        const std::optional<SubjectTab> tab = fromRaw<SubjectTab>(destination);
        if (!tab)
            return;
        SubjectTabPayload payload;
        payload.fileHash = fileHash;
        payload.page = page;
        payload.quizId = quizId;
        payload.planTaskId = planTaskId;
        payload.chatDraft = chatDraft;
        payload.observedProgressResetGeneration = observedProgressResetGeneration;
        payload.planLaunch = planLaunch;
        select(*tab, payload == SubjectTabPayload{} ? std::nullopt : std::optional<SubjectTabPayload>(payload));
    };
}

// The reading screens opened over the plan keep their narrations in the signed-in user's own cache
// folder, fetched over the app's HTTP transport, and offer them on the desktop's media controls.
PlanHomeViewPlatform planHomePlatform(const PlanFeatureDependencies& dependencies)
{
    PlanHomeViewPlatform platform;
    platform.reading.mediaControls = NarrationMediaControls::desktop();
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!caches.isEmpty())
        platform.reading.narrationCache = std::make_shared<ReadingNarrationCache>(
            ReadingNarrationCache::userDirectory(caches, dependencies.userId.value_or(QStringLiteral("anonymous"))),
            std::make_shared<TransportUrlFetcher>());
    return platform;
}

} // namespace

QWidget* makeHomeTabHost(const SubjectHomeTabContext& context, const SubjectWorkspaceDependencies& dependencies,
                         UploadSessions&)
{
    return new PlanHomeView(dependencies.planDependencies, context.setId, context.onOpenQuizResults, context.focusOnly,
                            context.payload, context.onConsumePayload, planOpenTab(context.onSelectTab),
                            context.onPlanUpdated, context.planRefreshToken, context.subjectActions,
                            dependencies.documentsDependencies, {}, {}, PlanHomePresentation::tab,
                            planHomePlatform(dependencies.planDependencies));
}

QWidget* makeDocumentsTabHost(const SubjectDocumentsTabContext& context, const SubjectWorkspaceDependencies&,
                              UploadSessions&)
{
    if (context.opensAssistant)
        return titledPage(QStringLiteral("subject.place.documents.assistant"), localized("Tutor"), QStringLiteral("sparkles"));
    return titledPage(QStringLiteral("subject.place.documents"), localized("Documents"), QStringLiteral("doc.text"));
}

QWidget* makeFlashcardsTabHost(const SubjectFlashcardsTabContext& context, const SubjectWorkspaceDependencies& dependencies,
                               UploadSessions&)
{
    return new FlashcardsTabView(context, dependencies.flashcardsDependencies, dependencies.planDependencies);
}

QWidget* makeQuizzesTabHost(const SubjectQuizzesTabContext&, const SubjectWorkspaceDependencies&, UploadSessions&)
{
    return titledPage(QStringLiteral("subject.place.quizzes"), localized("Quiz"), QStringLiteral("list.clipboard"));
}

QWidget* makeSettingsTabHost(const SubjectSettingsTabContext& context, const SubjectWorkspaceDependencies&)
{
    auto* done = new SorvelButton(localized("Done"), SorvelPrimaryButtonStyle{});
    done->setObjectName(QStringLiteral("subject.settings.done"));
    QObject::connect(done, &QAbstractButton::clicked, done, [onDone = context.onDone] {
        if (onDone)
            onDone();
    });
    return titledPage(QStringLiteral("subject.place.settings"), localized("Subject settings"), QStringLiteral("gearshape"), {done});
}

QWidget* makeChatTabHost(const SubjectChatContext&, const SubjectWorkspaceDependencies&, UploadSessions&, LibraryTreeProvider)
{
    return titledPage(QStringLiteral("subject.place.chat"), localized("Tutor"), QStringLiteral("sparkles"));
}

} // namespace sorvel
