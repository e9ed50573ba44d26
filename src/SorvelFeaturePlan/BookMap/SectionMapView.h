#pragma once

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/BookMap/SectionMapDecor.h"

#include <QPointer>
#include <QTimeZone>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QStackedLayout;
class QVBoxLayout;

namespace sorvel {

class SorvelButton;
class SorvelKeyedSlot;

// The sheet of one opened section: title, file, state, pages and time, note, today's mark, the
// read and quiz actions and the extra controls the plan screen adds.
class SectionMapSheet : public QWidget {
    Q_OBJECT
public:
    SectionMapSheet(const SectionMapSelection& selection, const QString& stateLine, bool inToday, bool quizBusy,
                    const std::optional<QString>& note, QWidget* actions,
                    std::function<void(const SectionMapViewModel::SheetAction&)> onAction, QWidget* parent = nullptr);

    // The same section as it reads now: its texts, marks and buttons change where they stand.
    void update(const SectionMapSelection& selection, const QString& stateLine, bool inToday, bool quizBusy,
                const std::optional<QString>& note);
    const SectionMapSelection& selection() const { return selection_; }
    // The holds and focus actions, once known (a read that answers after the sheet opened).
    // Takes `actions` (its panels in its layout, owned) when it holds more panels than the sheet
    // shows, in their place; else deletes it.
    void setActions(QWidget* actions);

    // "%1 · ~%2 min": the page label and the minutes rounded, at least 1.
    static QString pagesAndTime(const CoverageUnit& unit);

private:
    static int actionPanels(const QWidget* actions);
    SectionMapSelection selection_;
    std::function<void(const SectionMapViewModel::SheetAction&)> onAction_;
    QLabel* title_;
    QLabel* file_;
    QLabel* state_;
    QLabel* pages_;
    QVBoxLayout* header_;
    QLabel* note_ = nullptr;
    QLabel* inToday_ = nullptr;
    QWidget* actions_ = nullptr;
    SorvelButton* read_;
    SorvelButton* quiz_;
    QProgressBar* progress_;
    QHBoxLayout* buttons_;
};

// The Book map screen of one subject: the browser in each load phase, and the sheet of the
// section opened in it.
class SectionMapView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QList<SubjectPlanTask> tasks{};
        QTimeZone timeZone{QTimeZone::utc()};
        std::optional<qint64> generation{};
        SectionMapViewModel::StartTask onStartTask{};
        SectionMapDecor decor{};
        bool plannerOn = false;
    };

    SectionMapView(SectionMapViewModel* model, Inputs inputs, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    void setCovered(bool covered);
    // The open section sheet's host, or null: a sheet inside the window, over a scrim that a click
    // or Escape closes it from.
    SorvelSheetHost* sheetHost() const { return sheetHost_.get(); }
    // Opens a browser row as a click does.
    void openSection(const BookMapFile& file, const BookMapRow& row);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The phase's part: the browser, its loading, its refusal or its empty note.
    void showContent();
    void updateSelectionFromPhase();
    void syncSheet();
    void closeSheet();

    QPointer<SectionMapViewModel> model_;
    Inputs inputs_;
    bool covered_ = false;
    bool loadedOnce_ = false;
    QVBoxLayout* layout_;
    SorvelKeyedSlot* content_ = nullptr;
    // The open section's sheet (while its host stands).
    QPointer<SectionMapSheet> sheet_;
    // Last: the sheet lives on the window and goes first with this screen, without its dismissal.
    SorvelHeldSheet sheetHost_;
};

} // namespace sorvel
