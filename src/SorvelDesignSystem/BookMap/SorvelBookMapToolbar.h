#pragma once

#include "SorvelDomain/Library/BookMap.h"

#include <QList>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLineEdit;

namespace sorvel {

class SorvelButton;
class ThemedText;

// Above the book map: the search box, the filter chips with their counts, and a line with how many
// sections are shown (and picked) beside Expand all and Collapse all. It keeps no state of its own:
// the browser hands it the chip and search text in force and hears the learner's changes.
class SorvelBookMapToolbar : public QWidget {
    Q_OBJECT
public:
    struct State {
        QList<BookMapChip> chips{};
        BookMapCounts counts{};
        BookMapChip chip = BookMapChip::all;
        QString query{};
        bool showsSearch = true;
        std::optional<qint64> shown{};
        std::optional<qint64> pickCount{};
        // Both or neither are offered.
        bool offersExpandAll = false;
        bool offersCollapseAll = false;
        bool operator==(const State&) const = default;
    };

    explicit SorvelBookMapToolbar(QWidget* parent = nullptr);

    void setState(const State& state);
    const State& state() const { return state_; }
    QLineEdit* searchField() const { return search_; }

    // "All" alone; "Due (3)" and the like for the others.
    static QString chipTitle(BookMapChip chip, qint64 count);
    // "<shown> of <all> sections", "<n> selected", both joined with " · ", or nothing.
    static std::optional<QString> countLine(std::optional<qint64> shown, qint64 all, std::optional<qint64> pickCount);
    // "all", "due", "focus", "notStarted", "held".
    static QString chipIdentifier(BookMapChip chip);

signals:
    void chipChosen(BookMapChip chip);
    void queryEdited(const QString& query);
    void expandAllRequested();
    void collapseAllRequested();

private:
    void renderChips();

    State state_{};
    QWidget* searchBox_ = nullptr;
    QLineEdit* search_ = nullptr;
    SorvelButton* clear_ = nullptr;
    QWidget* chipStrip_ = nullptr;
    QHBoxLayout* chipRow_ = nullptr;
    QList<BookMapChip> chipsShown_{};
    QList<SorvelButton*> chipButtons_{};
    ThemedText* count_ = nullptr;
    SorvelButton* expandAll_ = nullptr;
    SorvelButton* collapseAll_ = nullptr;
};

} // namespace sorvel
