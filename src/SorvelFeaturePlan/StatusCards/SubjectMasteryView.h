#pragma once

#include "SorvelFeaturePlan/StatusCards/SubjectMasteryViewModel.h"

#include <QWidget>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace sorvel {

// The learning-objectives screen of one subject: the status line, progress while documents are
// still read, an explanatory sentence and every objectives module. Follows publication while it is
// shown (see SubjectMasteryViewModel) and stops when hidden.
class SubjectMasteryView : public QWidget {
    Q_OBJECT
public:
    SubjectMasteryView(PlanFeatureDependencies dependencies, QString setId,
                       std::shared_ptr<Clock> clock, QWidget* parent = nullptr);

    SubjectMasteryViewModel* viewModel() const { return viewModel_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    void makeOverviewPage();
    void rebuild();

    SubjectMasteryViewModel* viewModel_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* blank_ = nullptr;
    QWidget* loading_ = nullptr;
    QScrollArea* overview_ = nullptr;
    QVBoxLayout* overviewColumn_ = nullptr;
    QWidget* overviewBody_ = nullptr;
    QWidget* error_ = nullptr;
    QString errorShown_;
};

} // namespace sorvel
