#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"

#include <QDateTime>
#include <QWidget>

namespace sorvel {

class OcclusionFlowViewModel;
class SorvelKeyedBox;
class ThemedText;

// The strip over the review that shows every figure of the run side by side: how much was made
// and how far reading has come, then per figure a capsule per label, a status mark and its page.
// The figure on the board is emphasised; an entry opens its figure when the figure can be opened.
class OcclusionRailView : public QWidget {
    Q_OBJECT
public:
    explicit OcclusionRailView(OcclusionFlowViewModel* viewModel, QWidget* parent = nullptr);

    // The first figure being read ("Reading p. 4 · 12 s"), else "Waiting to read", else the
    // stopped figures ("2 figures not read"), else "All 5 figures read".
    static QString progressText(const OcclusionReviewSession& session, const QDateTime& now);

private:
    void renderEntries();
    void refreshHeader();

    OcclusionFlowViewModel* viewModel_;
    ThemedText* made_ = nullptr;
    ThemedText* progress_ = nullptr;
    // One entry per figure listed, by figure.
    SorvelKeyedBox* entries_ = nullptr;
};

} // namespace sorvel
