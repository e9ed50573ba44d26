#pragma once

#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class SorvelListRow;

// The row under the day's tasks that opens the subject's book map, with how many sections it has
// and how many are due. `sectionCount` absent means the counts are not known.
class AllSectionsRow : public QWidget {
    Q_OBJECT
public:
    AllSectionsRow(std::optional<qint64> sectionCount, qint64 dueCount, std::function<void()> onOpen,
                   QWidget* parent = nullptr);
    void setCounts(std::optional<qint64> sectionCount, qint64 dueCount);

    // "12 sections · 3 due"; nothing without counts or without sections.
    static std::optional<QString> metaText(std::optional<qint64> sectionCount, qint64 dueCount);
    SorvelListRow* row() const { return row_; }

private:
    SorvelListRow* row_ = nullptr;
};

} // namespace sorvel
