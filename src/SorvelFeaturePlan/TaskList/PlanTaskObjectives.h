#pragma once

#include "SorvelDomain/Foundation/Binding.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelFeaturePlan/TaskList/PlanObjectives.h"

#include <QAbstractButton>
#include <QWidget>
#include <optional>

class QProgressBar;

namespace sorvel {

class SymbolView;
class ThemedText;

// The one-line button that names a task's objectives and opens or closes their panel. The host
// owns the expanded flag; the button flips it and announces the change.
class PlanTaskObjectivesButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Label {
        QString text;
        bool emphasised = false;
        bool operator==(const Label&) const = default;
    };

    PlanTaskObjectivesButton(PlanTaskObjectivesState state, std::optional<QString> sectionLabel,
                             Binding<bool> isExpanded, QWidget* parent = nullptr);

    static Label label(const PlanTaskObjectivesState& state, const std::optional<QString>& sectionLabel);
    // Another state of the same task's objectives, shown in place (off while they load).
    void setState(const PlanTaskObjectivesState& state, const std::optional<QString>& sectionLabel);
    bool isExpanded() const { return expanded_.get(); }
    ThemedText* labelText() const { return text_; }
    SymbolView* chevron() const { return chevron_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Binding<bool> expanded_;
    ThemedText* text_ = nullptr;
    SymbolView* chevron_ = nullptr;
};

// The expanded objectives of a task: the objectives themselves, how far finding them has come, or
// why there are none. Empty while they load.
class PlanTaskObjectivesPanel : public QWidget {
    Q_OBJECT
public:
    PlanTaskObjectivesPanel(const SubjectPlanTask& task, PlanTaskObjectivesState state,
                            std::optional<QString> sectionLabel, QWidget* parent = nullptr);

    // The message over the progress of a span whose objectives are still being found.
    static QString pendingMessage(const SpanObjectives::Entry& entry);
    // (value, total) of that progress.
    static std::pair<qint64, qint64> pendingProgress(const SpanObjectives::Entry& entry);
    static QString noneMessage(const PlanTaskKind& kind);
    // The label of the section line under that message; nothing leaves the line out.
    static std::optional<QString> noneSectionLabel(const SpanObjectives::Entry& entry,
                                                   const std::optional<QString>& sectionLabel);

    QProgressBar* progressBar() const { return progress_; }
    bool barIsPending() const { return barPending_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QProgressBar* progress_ = nullptr;
    bool barPending_ = false;
};

} // namespace sorvel
