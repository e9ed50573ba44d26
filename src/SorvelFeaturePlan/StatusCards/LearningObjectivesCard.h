#pragma once

#include "SorvelDomain/Progress/SubjectLoOverview.h"
#include "SorvelFeaturePlan/StatusCards/LearningObjectivesCardModel.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace sorvel {

class SorvelBadge;
class SorvelButton;
class SorvelKeyedBox;
class SorvelRowGroup;
class SorvelSegmentedControl;
class ThemedText;

// Which objectives the card lists: those of today's tasks, or every module.
enum class LearningObjectivesFilter { today, all };

// A row of capsule segments, at most 24, the read ones filled; the next one pulses.
class SectionProgressBar : public QWidget {
    Q_OBJECT
public:
    struct Segments {
        int count = 1;
        int filled = 0;
        bool operator==(const Segments&) const = default;
    };

    SectionProgressBar(qint64 done, qint64 total, QWidget* parent = nullptr);
    void setProgress(qint64 done, qint64 total);

    static Segments segments(qint64 done, qint64 total);
    // The segment that pulses, when not every one is filled.
    std::optional<int> pulsingSegment() const;
    QSize sizeHint() const override { return {240, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    qint64 done_;
    qint64 total_;
    Segments segments_;
    int timer_ = 0;
};

// One module in the objectives ledger: its title, how much is assessed, its source and pages; a
// click shows or hides its objectives.
class ModuleLedgerRow : public QWidget {
    Q_OBJECT
public:
    ModuleLedgerRow(SubjectLoOverview::Module module, bool isToday, QWidget* parent = nullptr);

    static QString title(const SubjectLoOverview::Module& module);
    static QString assessedLine(const SubjectLoOverview::Module& module);
    static std::optional<QString> sourceLine(const SubjectLoOverview::Module& module);
    // The module read again: its texts change in place, and it stays open or closed.
    void setModule(SubjectLoOverview::Module module, bool isToday);

    bool isOpen() const { return isOpen_; }
    void toggle();
    SorvelButton* header() const { return header_; }
    // The objectives shown while open.
    QWidget* objectives() const { return objectives_; }

private:
    void openObjectives();
    void closeObjectives();
    void showToday(bool isToday);
    void showObjectives();

    SubjectLoOverview::Module module_;
    bool isOpen_ = false;
    SorvelButton* header_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QHBoxLayout* line_ = nullptr;
    ThemedText* title_ = nullptr;
    ThemedText* assessed_ = nullptr;
    ThemedText* source_ = nullptr;
    SorvelBadge* badge_ = nullptr;
    QWidget* objectives_ = nullptr;
    SorvelKeyedBox* objectiveRows_ = nullptr;
};

// The learning-objectives card of the mastery peek: status, progress while sources are read, the
// Today / All filter, today's objectives or the module ledger, and the way to the full screen.
class LearningObjectivesCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int shortListLength = 8;

    LearningObjectivesCard(LearningObjectivesCardModel model, std::function<void()> openFullScreen,
                           QWidget* parent = nullptr);

    // A new model keeps the filter and the "show all" choice.
    void setModel(LearningObjectivesCardModel model);
    LearningObjectivesFilter filter() const { return filter_; }
    void setFilter(LearningObjectivesFilter filter);
    bool showsTodayObjectives() const;
    QList<SubjectLoOverview::Module> visibleModules() const;
    void showAllSections();

private:
    void build();
    void makeFilter();
    void rebuild();

    LearningObjectivesCardModel model_;
    std::function<void()> openFullScreen_;
    LearningObjectivesFilter filter_ = LearningObjectivesFilter::today;
    bool showAllSections_ = false;
    QVBoxLayout* layout_ = nullptr;
    QWidget* spinner_ = nullptr;
    ThemedText* status_ = nullptr;
    QVBoxLayout* progressSlot_ = nullptr;
    SectionProgressBar* progress_ = nullptr;
    QVBoxLayout* filterSlot_ = nullptr;
    SorvelSegmentedControl* filterControl_ = nullptr;
    SorvelRowGroup* today_ = nullptr;
    SorvelKeyedBox* todayRows_ = nullptr;
    SorvelRowGroup* ledger_ = nullptr;
    SorvelKeyedBox* ledgerRows_ = nullptr;
    SorvelButton* showAll_ = nullptr;
    SorvelButton* link_ = nullptr;
};

} // namespace sorvel
