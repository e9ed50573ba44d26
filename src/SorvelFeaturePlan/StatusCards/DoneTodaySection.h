#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Progress/MasteryRecords.h"
#include "SorvelDomain/Quiz/QuizCompletion.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class SorvelKeyedBox;
class SorvelListRow;
class SorvelRowGroup;
class MasteryRepository;
class SubjectPlanRepository;

namespace DoneTodayTexts {
// "Assessed 3 objectives from pp. 4–9. Mastery updated on each." for a final receipt with
// measured objectives; nothing while the quiz is still being worked in or nothing was measured.
std::optional<QString> objectivesSummaryText(const std::optional<QuizLoProgress>& progress);
// The item's source, pages and minutes joined by " · "; the minutes are the matching plan task's,
// else the item's effort points times 10.
QString metaFirstLine(const DoneTodayItem& item, const QList<SubjectPlanTask>& tasks);
} // namespace DoneTodayTexts

// The tasks finished today in one subject, each with its source, pages and minutes and, for a
// quiz, the objectives it assessed and a "Receipt" button. It loads its own list (and the quiz
// receipts, one request at a time) when shown, when the refresh token changes, when the
// application becomes active again and on "Try again"; a newer load cancels the running one, and
// cancelled work changes nothing. Shows nothing while there is nothing done and no error.
class DoneTodaySection : public QWidget {
    Q_OBJECT
public:
    using OpenQuizResults = std::function<void(const QuizCompletionReference&)>;

    DoneTodaySection(std::shared_ptr<SubjectPlanRepository> repository, std::shared_ptr<MasteryRepository> masteryRepository,
                     QString setId, OpenQuizResults onOpenQuizResults, QString refreshToken, bool inSheet,
                     QList<SubjectPlanTask> tasks, QWidget* parent = nullptr);
    ~DoneTodaySection() override;

    // A new token reloads; the same token does nothing.
    void setRefreshToken(const QString& refreshToken);
    void setTasks(QList<SubjectPlanTask> tasks);
    // "Try again", and the application becoming active again.
    void reload();

    const QList<DoneTodayItem>& items() const { return items_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const QHash<QString, QuizLoProgress>& receiptByQuizId() const { return receiptByQuizId_; }
    QString loadKey() const;
    bool isInSheet() const { return inSheet_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startLoad();
    void build();
    void rebuild();
    QString metaOf(const DoneTodayItem& item) const;
    SorvelListRow* makeRow(const DoneTodayItem& item);
    // Brings the row of `item` up to date; false when it offers other actions and is made again.
    bool updateRow(SorvelListRow& row, const DoneTodayItem& item);

    std::shared_ptr<SubjectPlanRepository> repository_;
    std::shared_ptr<MasteryRepository> masteryRepository_;
    QString setId_;
    OpenQuizResults onOpenQuizResults_;
    QString refreshToken_;
    // The key of the last read started and not cut short.
    QString readKey_;
    bool inSheet_ = false;
    QList<SubjectPlanTask> tasks_;

    QList<DoneTodayItem> items_;
    QHash<QString, QuizLoProgress> receiptByQuizId_;
    std::optional<QString> errorMessage_;
    qint64 reload_ = 0;
    bool wasActive_ = false;
    TaskHandle loadTask_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* body_ = nullptr;
    SorvelRowGroup* group_ = nullptr;
    // The work done, keyed by item, then the error row while the list could not be read.
    SorvelKeyedBox* rows_ = nullptr;
};

} // namespace sorvel
