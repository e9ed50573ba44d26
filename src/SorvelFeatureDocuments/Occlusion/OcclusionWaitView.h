#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewFigure.h"

#include <QDateTime>
#include <QWidget>

namespace sorvel {

class OcclusionFlowViewModel;
class ThemedText;

// Stands in for the board while the figure the review reached waits to be read or is read; the
// seconds count up with the view model's clock.
class OcclusionWaitView : public QWidget {
    Q_OBJECT
public:
    OcclusionWaitView(OcclusionFlowViewModel* viewModel, QString figureId, QWidget* parent = nullptr);

    // "Reading Heart · p. 3 · 12 s" (whole seconds, 0 below one) or "Waiting to read Heart · p. 3".
    static QString statusLine(const OcclusionReviewFigure& figure, const QDateTime& now);

private:
    void refresh();

    OcclusionFlowViewModel* viewModel_;
    QString figureId_;
    ThemedText* status_ = nullptr;
};

} // namespace sorvel
