#pragma once

#include "SorvelFeatureChat/Payload/ChatUiPlanSummary.h"

#include <QList>
#include <QWidget>

class QGridLayout;

namespace sorvel {

// Summary chips (capsules) in rows that wrap: as many columns of at least 80 points as the width
// allows. "accent" and "muted" chips have their own colours; any other variant the default ones.
class FlowTokensView final : public QWidget {
    Q_OBJECT
public:
    explicit FlowTokensView(QList<ChatUiPlanSummaryToken> tokens, QWidget* parent = nullptr);

    int columnCount() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut(int columns);

    QList<QWidget*> chips_;
    QGridLayout* grid_;
    int columns_ = 0;
};

} // namespace sorvel
