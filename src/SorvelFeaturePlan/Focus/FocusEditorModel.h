#pragma once

#include "SorvelDomain/Progress/StudyFocuses.h"
#include "SorvelFeaturePlan/BookMap/SectionMapGroups.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>
#include <utility>

namespace sorvel {

// The days a focus is judged against.
struct FocusCalendar {
    QString studyDate{};
    std::optional<QString> examDate{};
    QTimeZone timeZone{QTimeZone::utc()};
    bool operator==(const FocusCalendar&) const = default;
};

// What the focus editor opens on: an existing focus, or a new one with sections picked.
struct FocusEditorTarget {
    std::optional<QString> focusId{};
    QStringList unitIds{};

    QString id() const;
    bool operator==(const FocusEditorTarget&) const = default;
};

struct FocusEditorDraft {
    QString title{};
    std::optional<QString> finishBy{};
    StudyFocusOrder order = StudyFocusOrder::book;
    QSet<QString> selected{};
    // Files in the order they were first picked since the editor opened.
    QStringList fileOrder{};
    QSet<QString> openFiles{};
    // The learner changed the picked files or sections.
    bool picked = false;
    bool operator==(const FocusEditorDraft&) const = default;
};

// The editor's rules: pure functions over values.
namespace FocusEditorModel {

enum class FileCheck { empty, partial, full };

inline constexpr qsizetype maximumFocuses = 8;
inline constexpr qsizetype maximumTitleUnits = 60;

// The longest prefix of whole characters (grapheme clusters) of at most 60 UTF-16 units.
QString clampTitle(const QString& name);
std::optional<QSet<QString>> studyableSourceIds(const QList<StudyFocusSource>& sources);
std::optional<QString> groupSourceId(const SectionMapGroup& group, const QList<StudyFocusSource>& sources);
// (kept groups, dropped count).
std::pair<QList<SectionMapGroup>, qsizetype> groupsInPlan(const QList<SectionMapGroup>& groups,
                                                          const QList<StudyFocusSource>& sources);
FileCheck fileCheck(const SectionMapGroup& group, const QSet<QString>& selected);
QList<StudyFocusMember> members(const QList<SectionMapGroup>& groups, const QSet<QString>& selected,
                                const QList<StudyFocusSource>& sources, const QStringList& fileOrder);
QSet<QString> selection(const QList<SectionMapGroup>& groups, const QList<StudyFocusMember>& members,
                        const QList<StudyFocusSource>& sources);
// Nothing when a member of the source already covers the section's first page.
std::optional<QList<StudyFocusMember>> adding(const CoverageUnit& unit, const QString& sourceId,
                                              const QList<StudyFocusMember>& members);

struct Write {
    QList<StudyFocusInput> inputs;
    StudyFocusInput input;
};
Write inputs(const FocusEditorDraft& draft, const std::optional<StudyFocus>& editing, const QList<StudyFocus>& focuses,
             const QList<SectionMapGroup>& groups, const QList<StudyFocusSource>& sources);
QList<StudyFocusInput> removing(const QString& focusId, const QList<StudyFocus>& focuses);

// The draft the editor opens with.
FocusEditorDraft seed(const std::optional<StudyFocus>& editing, const FocusEditorTarget& target,
                      const QList<SectionMapGroup>& groupsInPlan, const QList<StudyFocusSource>& sources);

// Draft edits.
FocusEditorDraft togglingFile(FocusEditorDraft draft, const SectionMapGroup& group);
FocusEditorDraft pickingSections(FocusEditorDraft draft, const SectionMapGroup& group, const QSet<QString>& picked);
FocusEditorDraft togglingOpen(FocusEditorDraft draft, const QString& fileHash);

// The first failing check's code, or nothing.
std::optional<QString> saveCheck(const Write& write, const std::optional<StudyFocus>& editing,
                                 const FocusCalendar& calendar);

// Finish-by bounds.
QString defaultFinishBy(const FocusCalendar& calendar);
// (lower, upper) instants; upper is the lower one when it would come first.
std::pair<QDateTime, QDateTime> dateRange(const FocusCalendar& calendar, const QDateTime& now);

} // namespace FocusEditorModel

} // namespace sorvel
