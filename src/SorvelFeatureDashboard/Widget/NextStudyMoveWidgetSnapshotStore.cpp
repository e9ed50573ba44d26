/*
 * Stores or removes one serialized snapshot in a preferences store, then asks for the widget's
 * timelines to be reloaded. write and clear both choose the store through resolveSuite and finish
 * with reload, in that order.
 */
#include "SorvelFeatureDashboard/Widget/NextStudyMoveWidgetSnapshotStore.h"

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelFeatureContracts/Clients/WidgetTimelines.h"
#include "SorvelFeatureDashboard/Widget/NextStudyMoveWidgetSnapshot.h"

namespace sorvel {

NextStudyMoveWidgetSnapshotStore::NextStudyMoveWidgetSnapshotStore(std::shared_ptr<PreferencesStore> suite,
                                                                   std::shared_ptr<PreferencesStore> standard,
                                                                   std::shared_ptr<WidgetTimelines> timelines)
    : suite_(std::move(suite)), standard_(std::move(standard)), timelines_(std::move(timelines))
{
}

// Returns a borrowed pointer that the members keep alive, or null when neither store was given. It
// runs for each change, so the choice is not cached.
const PreferencesStore* NextStudyMoveWidgetSnapshotStore::resolveSuite() const
{
    if (suite_)
        return suite_.get();
    Log::error(QStringLiteral("nextStudyMove.snapshot.suiteMissing"),
               {{QStringLiteral("detail"),
                 QStringLiteral("shared preferences missing; falling back to the standard preferences \u2014 the widget "
                                "cannot read these writes")}});
    return standard_.get();
}

void NextStudyMoveWidgetSnapshotStore::reload() const
{
    // The timelines are optional; without them the stored bytes change and no reload is requested.
    if (timelines_)
        timelines_->reloadTimelines(widgetKind);
}

void NextStudyMoveWidgetSnapshotStore::write(const NextStudyMoveWidgetSnapshot& snapshot) const
{
    QByteArray bytes;
    try {
        bytes = json::toCompactJson(snapshot.toJson());
    } catch (const Error&) {
        // The stored snapshot stays, and the widget has nothing new to read.
        return;
    }
    // With no store at all this step is skipped, and the reload is still requested.
    if (const PreferencesStore* suite = resolveSuite())
        suite->setData(PreferenceKey{key}, bytes);
    // Comes after the store has been changed, so that a widget reading in response finds the new
    // bytes.
    reload();
}

void NextStudyMoveWidgetSnapshotStore::clear() const
{
    if (const PreferencesStore* suite = resolveSuite())
        suite->remove(PreferenceKey{key});
    reload();
}

} // namespace sorvel
