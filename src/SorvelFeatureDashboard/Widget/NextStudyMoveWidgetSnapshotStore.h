#pragma once

#include <QString>
#include <memory>

namespace sorvel {

class PreferencesStore;
class WidgetTimelines;
struct NextStudyMoveWidgetSnapshot;

// Where the next-study-move widget finds its snapshot: the JSON bytes under
// "nextStudyMove.snapshot.v1" in the preferences suite shared with the widget, after each change of
// which the widget host is asked to reload "NextStudyMoveWidget". Holds no state; never fails.
class NextStudyMoveWidgetSnapshotStore {
public:
    static inline const QString key = QStringLiteral("nextStudyMove.snapshot.v1");
    static inline const QString widgetKind = QStringLiteral("NextStudyMoveWidget");

    // `suite`: the shared suite; without one the standard preferences stand in (the widget cannot
    // read those, which is logged at every write and clear).
    NextStudyMoveWidgetSnapshotStore(std::shared_ptr<PreferencesStore> suite, std::shared_ptr<PreferencesStore> standard,
                                     std::shared_ptr<WidgetTimelines> timelines);

    // Replaces the stored snapshot.
    void write(const NextStudyMoveWidgetSnapshot& snapshot) const;
    void clear() const;

private:
    const PreferencesStore* resolveSuite() const;
    void reload() const;

    std::shared_ptr<PreferencesStore> suite_;
    std::shared_ptr<PreferencesStore> standard_;
    std::shared_ptr<WidgetTimelines> timelines_;
};

} // namespace sorvel
