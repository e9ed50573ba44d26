#pragma once

#include "SorvelDomain/Progress/SubjectLoOverview.h"
#include "SorvelMarkdown/Views/MarkdownTheme.h"

#include <QWidget>
#include <optional>

class QLabel;

namespace sorvel {

class InlineTextView;

// One row of a learning-objective list: the sentence with its command word set off, and in a
// narrow column the page span and, on request, the mastery.
class ObjectiveLine : public QWidget {
    Q_OBJECT

public:
    ObjectiveLine(SubjectLoOverview::Objective objective, bool showMastery, MarkdownTheme theme, QWidget* parent = nullptr);

    // "p. 5" or "pp. 5–7" for zero-based pages; nothing without a first page.
    static std::optional<QString> pageLabel(std::optional<qint64> pageStart, std::optional<qint64> pageEnd);
    QString masteryText() const;
    const SubjectLoOverview::Objective& objective() const { return objective_; }

    InlineTextView* sentence() const { return sentence_; }
    QLabel* pageLabelView() const { return pageLabel_; }
    QLabel* masteryView() const { return mastery_; }

private:
    SubjectLoOverview::Objective objective_;
    InlineTextView* sentence_;
    QLabel* pageLabel_ = nullptr;
    QLabel* mastery_ = nullptr;
};

} // namespace sorvel
