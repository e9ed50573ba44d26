#pragma once

#include <QWidget>
#include <optional>

namespace sorvel {

class SorvelProgressBar;
class ThemedText;

// The lead block of a plan peek: a bold title, an optional wrapping detail under it and an optional
// progress bar last, across the full width.
class PlanPeekLead : public QWidget {
    Q_OBJECT
public:
    PlanPeekLead(const QString& title, const std::optional<QString>& detail, SorvelProgressBar* progress,
                 QWidget* parent = nullptr);

    ThemedText* titleText() const { return title_; }
    ThemedText* detailText() const { return detail_; }
    SorvelProgressBar* progressBar() const { return progress_; }

private:
    ThemedText* title_ = nullptr;
    ThemedText* detail_ = nullptr;
    SorvelProgressBar* progress_ = nullptr;
};

} // namespace sorvel
