#pragma once

#include "SorvelDesignSystem/Buttons/SorvelMenuButton.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelFeaturePlan/BookMap/SectionMapGroups.h"
#include "SorvelFeaturePlan/Focus/FocusEditorModel.h"
#include "SorvelFeaturePlan/Focus/FocusEditorSheet.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace sorvel {

class FocusesViewModel;
class SorvelButton;
class SorvelKeyedBox;

// The focus chips of a subject and the line forecasting each focus at the plan's pace. A chip
// sets the editor target of the view model; the screen presents the editor for it.
class FocusBar : public QWidget {
    Q_OBJECT
public:
    FocusBar(FocusesViewModel* focuses, std::optional<SubjectPlanSnapshot::CoverageProjection> projection,
             FocusCalendar calendar, QWidget* parent = nullptr);

    void setProjection(std::optional<SubjectPlanSnapshot::CoverageProjection> projection);
    // A new plan's forecast and days, shown in place.
    void setContext(std::optional<SubjectPlanSnapshot::CoverageProjection> projection, FocusCalendar calendar);
    // Whether the bar is drawn at all.
    bool isShown() const;

private:
    void makeContent();
    void rebuild();

    QPointer<FocusesViewModel> focuses_;
    std::optional<SubjectPlanSnapshot::CoverageProjection> projection_;
    FocusCalendar calendar_;
    // Made the first time the bar shows, then updated in place.
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QHBoxLayout* chips_ = nullptr;
    QLabel* everything_ = nullptr;
    SorvelKeyedBox* chipRow_ = nullptr;
    SorvelButton* add_ = nullptr;
    QLabel* pace_ = nullptr;
};

// "Add to focus" on a selected Book map section: the focuses that do not hold it yet and
// "New focus…", which opens the focus editor with the section picked.
class FocusMapActions : public QWidget {
    Q_OBJECT
public:
    FocusMapActions(FocusesViewModel* focuses, SectionMapSelection selection, QString sourceId,
                    QList<CoverageUnitsFile> files, FocusCalendar calendar, QHash<QString, QString> fileNames,
                    QWidget* parent = nullptr);

    // The plan source id under which the actions are offered for a selection, or none when they
    // are not: focuses offered and read, the plan loaded, and the file a source in the plan.
    static std::optional<QString> offeredSourceId(const FocusesViewModel& focuses, bool planLoaded,
                                                  const SectionMapSelection& selection,
                                                  const QList<CoverageUnitsFile>& files);

    SorvelMenuButton* menuButton() const { return button_; }
    const std::optional<QString>& message() const { return message_; }
    FocusEditorSheet* editorSheet() const { return editor_; }
    void addToFocus(const QString& focusId);
    void startNewFocus();

private:
    void refresh();

    QPointer<FocusesViewModel> focuses_;
    SectionMapSelection selection_;
    QString sourceId_;
    QList<CoverageUnitsFile> files_;
    FocusCalendar calendar_;
    QHash<QString, QString> fileNames_;
    std::optional<QString> message_;
    SorvelMenuButton* button_;
    QLabel* messageLine_;
    QPointer<FocusEditorSheet> editor_;
};

} // namespace sorvel
