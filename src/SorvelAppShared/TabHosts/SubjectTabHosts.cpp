#include "SorvelAppShared/TabHosts/SubjectTabHosts.h"

#include "SorvelAppShared/TabHosts/FlashcardsTabView.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QString localized(const char* text) { return QCoreApplication::translate("SubjectPlaces", text); }

QWidget* titledPage(const QString& name, const QString& title, const QString& symbol, const QList<QWidget*>& actions = {})
{
    auto* page = new SorvelEmptyState(title, std::nullopt, symbol, actions);
    page->setObjectName(name);
    return page;
}

} // namespace

QWidget* makeHomeTabHost(const SubjectHomeTabContext&, const SubjectWorkspaceDependencies&, UploadSessions&)
{
    return titledPage(QStringLiteral("subject.place.home"), localized("Plan"), QStringLiteral("house"));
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
