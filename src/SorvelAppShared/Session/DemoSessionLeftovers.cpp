/*
 * Gives a demo session its own preferences and folder, and wipes what a demo left in the places
 * live sessions use. clear() goes through the preferences, the caches and the upload lists in
 * turn, and passes over a place the environment does not name.
 */
#include "SorvelAppShared/Session/DemoSessionLeftovers.h"

#include "SorvelData/Assembly/SorvelDataAssembly.h"
#include "SorvelData/Repositories/OnboardingRepositories.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingStagingFolder.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationCache.h"

#include <QDir>
#include <QRegularExpression>

namespace sorvel::DemoSessionLeftovers {

namespace {
const QString demoUid = QStringLiteral("demo");
} // namespace

std::shared_ptr<UserDefaultsStore> sessionPreferences()
{
    return std::make_shared<UserDefaultsStore>(SorvelDataAssembly::demoSessionDefaults(QStringLiteral("demo-session.json")));
}

std::optional<QString> sessionFolder(const QString& cachesRoot)
{
    // An empty root would make QDir resolve against the working directory, and clear() would then
    // delete a folder there.
    if (cachesRoot.isEmpty())
        return std::nullopt;
    return QDir(cachesRoot).filePath(QStringLiteral("demo-session"));
}

bool isDemoKey(const QString& key)
{
    // Whole parts are compared: "quiz.demo.progress" and "draft:demo" match, "demonstration.seen"
    // does not.
    return key.split(QRegularExpression(QStringLiteral("[.:]"))).contains(demoUid);
}

void clear(const SessionScope::Environment& places)
{
    // The staged copies go before the keys, because the stored draft that names them is itself
    // read from these preferences.
    if (const std::shared_ptr<UserDefaultsStore> preferences = places.preferences ? places.preferences() : nullptr) {
        // The copies a stored draft names lie in the folder live accounts stage in too: only those go.
        bestEffort("demo.leftovers.staged", [&] {
            UserDefaultsOnboardingDraftRepository drafts(*preferences, demoUid, Clock::system());
            if (const std::optional<OnboardingDraft> draft = drafts.loadDraft(); draft && !places.onboardingStagingRoot.isEmpty())
                for (const OnboardingMaterialFile& file : draft->materialBatch())
                    OnboardingStagingFolder::deleteStagedCopy(places.onboardingStagingRoot, file.localURL);
        });
        QStringList keys;
        for (const QString& key : preferences->keysWithPrefix(QString()))
            if (isDemoKey(key))
                keys << key;
        if (!keys.isEmpty())
            preferences->defaults()->removeKeys(keys);
    }
    // The narration cache lies under the same root, so the one check for a root covers both
    // folders.
    if (const std::optional<QString> folder = sessionFolder(places.cachesRoot)) {
        QDir(*folder).removeRecursively();
        QDir(ReadingNarrationCache::userDirectory(places.cachesRoot, demoUid)).removeRecursively();
    }
    if (places.uploadSessionsRoot)
        QDir(QDir(*places.uploadSessionsRoot).filePath(demoUid)).removeRecursively();
}

} // namespace sorvel::DemoSessionLeftovers
