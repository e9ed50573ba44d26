/*
 * Lists the work finished today and reads it in a task that is cancelled when the section hides or
 * goes away. Showing the section, a new refresh token, "Try again" and a return to the foreground
 * all lead to startLoad(), which runs loadFlow(): first the list, then a receipt for each quiz
 * that lacks a final one. Each result is stored in the section and followed by rebuild(), which
 * updates the rows by key. readKey_ holds the key of the last read started; comparing it with
 * loadKey() tells showEvent() whether to read again.
 */
#include "SorvelFeaturePlan/StatusCards/DoneTodaySection.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Repositories/MasteryRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardViews.h"
#include "SorvelMarkdown/Objective/ObjectiveLine.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
namespace Typography = Theme::Typography;
using StatusCardTexts::counted;
using StatusCardTexts::text;

// The load of one section: the list, then the receipts of its quizzes that are not final yet.
void loadFlow(const QPointer<DoneTodaySection>& section, const std::shared_ptr<SubjectPlanRepository>& repository,
              const std::shared_ptr<MasteryRepository>& masteryRepository, const QString& setId,
              const std::function<void(DoneTodaySection&, std::optional<QList<DoneTodayItem>>)>& applyItems,
              const std::function<bool(DoneTodaySection&, const QString&)>& hasFinalReceipt,
              const std::function<void(DoneTodaySection&, const QString&, QuizLoProgress)>& storeReceipt)
{
    // The section may be gone by the time a read returns, so the flow holds it by QPointer and
    // touches it only inside onModel().
    QList<DoneTodayItem> items;
    try {
        // A missing repository is thrown as an error so that it ends like a failed read, with the
        // message and "Try again", instead of looking like a day without work.
        if (!repository)
            throw Error(QStringLiteral("no plan repository"));
        items = repository->fetchDoneToday(setId);
    } catch (const CancellationError&) {
        // Caught ahead of the catch-all, which would otherwise show a cancelled read, such as one
        // cut short by hiding, as a failure.
        throw;
    } catch (...) {
        // The row says so and offers "Try again"; the log says why.
        detail::logBestEffortFailure("plan.doneToday.load", std::current_exception());
        // No value means the read failed; an empty list is a good answer that says nothing was
        // done today.
        onModel(section, [&](DoneTodaySection& s) { applyItems(s, std::nullopt); });
        return;
    }
    // The list is shown before any receipt is asked for, so the rows do not wait for the quiz
    // reads that follow.
    onModel(section, [&](DoneTodaySection& s) { applyItems(s, items); });
    if (!masteryRepository)
        return;
    for (const DoneTodayItem& item : std::as_const(items)) {
        if (!item.quizId)
            continue;
        const QString quizId = *item.quizId;
        // Two items of the same quiz cost one read when the first brings a final receipt: the
        // second finds it stored and is skipped. A pending receipt does not count, so that quiz is
        // asked for again.
        if (onModel(section, [&](DoneTodaySection& s) { return hasFinalReceipt(s, quizId); }))
            continue;
        // A failed read stores nothing, so the next load asks again.
        bestEffort("plan.doneToday.quizProgress.read", [&] {
            QuizLoProgress progress = masteryRepository->fetchQuizLoProgress(setId, quizId);
            onModel(section, [&](DoneTodaySection& s) { storeReceipt(s, quizId, std::move(progress)); });
        });
    }
}

} // namespace

// Sums up the measured objectives only: the others add neither to the count nor to the pages.
// Without a receipt, with one whose projection is pending, or with nothing measured, there is no
// summary and the row keeps its first line alone.
std::optional<QString> DoneTodayTexts::objectivesSummaryText(const std::optional<QuizLoProgress>& progress)
{
    if (!progress || progress->projectionPending)
        return std::nullopt;
    qint64 measured = 0;
    std::optional<qint64> firstPage;
    std::optional<qint64> lastPage;
    for (const QuizLoProgress::Objective& objective : progress->los) {
        if (!objective.masteryMeasured)
            continue;
        // Counted before the pages are looked at, so a measured objective without pages still
        // counts. Objectives on pages 9 to 12 and 4 to 6 give a first page of 4 and a last of 12,
        // whatever their order; the gap between them is not shown.
        ++measured;
        if (objective.pageStart)
            firstPage = firstPage ? std::min(*firstPage, *objective.pageStart) : *objective.pageStart;
        if (objective.pageEnd)
            lastPage = lastPage ? std::max(*lastPage, *objective.pageEnd) : *objective.pageEnd;
    }
    if (measured == 0)
        return std::nullopt;
    // A last page is passed on only together with a first one, as an end without a start makes no
    // range. When no label comes back, the sentence without pages below is used.
    if (const auto pages = ObjectiveLine::pageLabel(firstPage, firstPage ? lastPage : std::nullopt))
        return counted("Assessed %Ln objective from %1. Mastery updated on it.",
                       "Assessed %Ln objectives from %1. Mastery updated on each.", measured)
            .arg(*pages);
    return counted("Assessed %Ln objective. Mastery updated on it.", "Assessed %Ln objectives. Mastery updated on each.",
                   measured);
}

// Joins source, pages and minutes with " · ". The minutes are always there, so the line is never
// empty, while the other two drop out when absent.
QString DoneTodayTexts::metaFirstLine(const DoneTodayItem& item, const QList<SubjectPlanTask>& tasks)
{
    QStringList parts;
    if (item.sourceLabel)
        parts.append(*item.sourceLabel);
    if (item.pageRange)
        parts.append(*item.pageRange);
    // A task still in the plan gives its recommended minutes. For work whose task is no longer
    // among them, the effort points stand in.
    const auto task = std::find_if(tasks.begin(), tasks.end(),
                                   [&](const SubjectPlanTask& candidate) { return candidate.matchesTaskId(item.taskId); });
    qint64 minutes = 0;
    if (task != tasks.end()) {
        minutes = task->recommendedMinutes;
    } else {
        // Ten minutes a point, rounded to the nearest: 2.5 points give 25 min, and 0.25 gives 3,
        // since std::round takes halves away from zero.
        const double scaled = std::round(item.effortPoints * 10.0);
        // Converting a double that is not finite or does not fit into qint64 is undefined, so NaN
        // and infinity become 0 and the rest is clamped first. The finite check has to come first,
        // because a NaN passes through the clamp unchanged.
        minutes = std::isfinite(scaled) ? qint64(std::clamp(scaled, -9.0e15, 9.0e15)) : 0;
    }
    parts.append(counted("%Ln min", "%Ln min", minutes));
    return parts.join(QStringLiteral(" · "));
}

// Starts no read: the first showEvent() does that. With no items and no error yet, the rebuild()
// at the end makes nothing, so a new section takes no room.
DoneTodaySection::DoneTodaySection(std::shared_ptr<SubjectPlanRepository> repository,
                                   std::shared_ptr<MasteryRepository> masteryRepository, QString setId,
                                   OpenQuizResults onOpenQuizResults, QString refreshToken, bool inSheet,
                                   QList<SubjectPlanTask> tasks, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)), masteryRepository_(std::move(masteryRepository)),
      setId_(std::move(setId)), onOpenQuizResults_(std::move(onOpenQuizResults)),
      refreshToken_(std::move(refreshToken)), inSheet_(inSheet), tasks_(std::move(tasks))
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // The cast gives null without a GUI application; the section then works without the reload on
    // return.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Coming back to the foreground reloads; the application's first activation does not.
        wasActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                return;
            // A section made before the application is active only notes the first activation and
            // reloads from the second on. One made while it is active reloads at the next
            // activation.
            if (wasActive_)
                reload();
            wasActive_ = true;
        });
    }
    rebuild();
}

// A read may still be running; cancelling it saves the receipts nobody will see.
DoneTodaySection::~DoneTodaySection()
{
    loadTask_.cancel();
}

// Names what a read was for: set "s1" with token "d2" gives "s1:d2:0", and "s1:d2:1" after a
// reload(). The key is compared but never taken apart, and it is never empty because of its
// colons.
QString DoneTodaySection::loadKey() const
{
    return setId_ + QLatin1Char(':') + refreshToken_ + QLatin1Char(':') + QString::number(reload_);
}

// While hidden, only the token is kept. The key then differs from readKey_, so the next
// showEvent() reads.
void DoneTodaySection::setRefreshToken(const QString& refreshToken)
{
    if (refreshToken == refreshToken_)
        return;
    refreshToken_ = refreshToken;
    if (isVisible())
        startLoad();
}

// Tasks affect only the minutes shown, so the rows are redrawn from what is held, with no new
// read.
void DoneTodaySection::setTasks(QList<SubjectPlanTask> tasks)
{
    if (tasks == tasks_)
        return;
    tasks_ = std::move(tasks);
    rebuild();
}

// The counter changes the key even when set and token stay the same. A reload asked for while
// hidden is thus remembered until the next show.
void DoneTodaySection::reload()
{
    ++reload_;
    if (isVisible())
        startLoad();
}

void DoneTodaySection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Read when first shown, and again only for a day changed (or a read cut short) while hidden.
    if (readKey_ != loadKey())
        startLoad();
}

// A read cut short may have brought the list but not all the receipts, so its key is cleared: no
// real key is empty, and the next show reads again. A finished read keeps its key and is not
// repeated.
void DoneTodaySection::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!loadTask_.isFinished()) {
        loadTask_.cancel();
        readKey_.clear();
    }
}

// The key is recorded at the start, so a read that fails keeps it too: showing the section again
// does not retry by itself, unlike "Try again", a new token or a return to the foreground.
void DoneTodaySection::startLoad()
{
    loadTask_.cancel();
    readKey_ = loadKey();
    const auto applyItems = [](DoneTodaySection& s, std::optional<QList<DoneTodayItem>> items) {
        if (items) {
            // A failed read leaves items_ alone, so a list read earlier stays above the error
            // line. The message goes only with the next good read, so it stays in view while a
            // retry runs.
            s.items_ = std::move(*items);
            s.errorMessage_.reset();
        } else {
            s.errorMessage_ = text("Completed tasks could not be loaded.");
        }
        s.rebuild();
    };
    const auto hasFinalReceipt = [](DoneTodaySection& s, const QString& quizId) {
        const auto found = s.receiptByQuizId_.constFind(quizId);
        return found != s.receiptByQuizId_.cend() && !found->projectionPending;
    };
    // Replaces a pending receipt stored earlier. The rebuild puts the summary on the quiz's row as
    // soon as it is there, without waiting for the other quizzes.
    const auto storeReceipt = [](DoneTodaySection& s, const QString& quizId, QuizLoProgress progress) {
        s.receiptByQuizId_.insert(quizId, std::move(progress));
        s.rebuild();
    };
    // The task gets copies of the repositories and the set id, and the three helpers capture
    // nothing, so it never reads the section's members behind its back.
    loadTask_ = runTask(
        this,
        [section = QPointer(this), repository = repository_, masteryRepository = masteryRepository_, setId = setId_,
         applyItems, hasFinalReceipt, storeReceipt] {
            loadFlow(section, repository, masteryRepository, setId, applyItems, hasFinalReceipt, storeReceipt);
        },
        [] {}, "plan.doneToday.load");
}

// Called by rebuild() the first time there is something to show, and not again, since body_ is set
// from then on. The group holds a single row, the keyed box, and the items come and go inside
// that.
void DoneTodaySection::build()
{
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(StatusCardViews::label(text("Done today"), Typography::TextStyle::headline, Colors::textPrimary()));
    group_ = new SorvelRowGroup(inSheet_ ? SorvelRowGroupFill::muted : SorvelRowGroupFill::surface);
    group_->setObjectName(QStringLiteral("plan.doneToday"));
    rows_ = new SorvelKeyedBox(Qt::Vertical, group_);
    group_->setRows({rows_});
    column->addWidget(group_);
    layout_->addWidget(body_);
    // Shown at once: until a layout's own show comes, the list would take no room.
    body_->show();
}

namespace {

// The line saying the list could not be read, with "Try again".
class DoneTodayErrorRow : public QWidget {
public:
    // The message is not taken here: it is set through setMessage(), both when the row is made and
    // when it is kept for a further failure.
    DoneTodayErrorRow(const std::function<void()>& retry, QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("plan.doneToday.error"));
        setMinimumHeight(56);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(16, 0, 8, 0);
        line->setSpacing(12);
        text_ = StatusCardViews::label({}, Typography::TextStyle::footnote, Colors::textSecondary());
        line->addWidget(text_, 1);
        auto* again = new SorvelButton(text("Try again"), SorvelTextButtonStyle{});
        again->setObjectName(QStringLiteral("plan.doneToday.retry"));
        connect(again, &QAbstractButton::clicked, this, retry);
        line->addWidget(again);
    }
    void setMessage(const QString& message) { text_->setText(message); }

private:
    ThemedText* text_;
};

const QString errorKey = QStringLiteral("error");

// The prefix keeps item keys apart from the error line's: an item whose id is "error" becomes
// "item:error".
QString keyOf(const DoneTodayItem& item) { return QStringLiteral("item:") + item.id(); }

} // namespace

// The first line comes from the plan and the item, the second from the receipt if its quiz has one
// to sum up. It is worked out afresh each time, so new tasks and new receipts both show.
QString DoneTodaySection::metaOf(const DoneTodayItem& item) const
{
    QString meta = DoneTodayTexts::metaFirstLine(item, tasks_);
    if (item.quizId) {
        const auto receipt = receiptByQuizId_.constFind(*item.quizId);
        if (receipt != receiptByQuizId_.cend())
            if (const auto summary = DoneTodayTexts::objectivesSummaryText(*receipt))
                meta += QLatin1Char('\n') + *summary;
    }
    return meta;
}

// The button needs both a completion to point at and a callback to open it; without either the row
// has no trailing control. The reference is copied into the click, as the item passed in need not
// outlive this call.
SorvelListRow* DoneTodaySection::makeRow(const DoneTodayItem& item)
{
    SorvelButton* receiptButton = nullptr;
    if (const auto reference = item.completionReference(setId_); reference && onOpenQuizResults_) {
        receiptButton = new SorvelButton(text("Receipt"), SorvelTextButtonStyle{});
        receiptButton->setObjectName(QStringLiteral("plan.receipt.") + reference->completionEventId);
        receiptButton->setAccessibleName(text("Receipt for %1").arg(item.title));
        connect(receiptButton, &QAbstractButton::clicked, this, [this, reference = *reference] {
            if (onOpenQuizResults_)
                onOpenQuizResults_(reference);
        });
    }
    auto* row = new SorvelListRow({
        .icon = SorvelRowIcon::symbol(QStringLiteral("checkmark")),
        .title = item.title,
        .meta = metaOf(item),
        .trailing = receiptButton,
    }, rows_);
    row->setObjectName(QStringLiteral("plan.doneToday.item.") + item.id());
    return row;
}

// Gives false when a button would have to appear or go, which cannot be done on a row already
// made. Otherwise title, meta and the button's spoken name are brought up to date, and the button
// keeps its connection.
bool DoneTodaySection::updateRow(SorvelListRow& row, const DoneTodayItem& item)
{
    // The receipt button is made with the row, for the completion the row's key names.
    const bool receipt = item.completionReference(setId_).has_value() && bool(onOpenQuizResults_);
    if (receipt != (row.trailing() != nullptr))
        return false;
    row.setTitle(item.title);
    row.setMeta(metaOf(item));
    if (QWidget* button = row.trailing())
        button->setAccessibleName(text("Receipt for %1").arg(item.title));
    return true;
}

void DoneTodaySection::rebuild()
{
    // Made the first time there is something to show; holding nothing, it takes no room.
    if (!body_) {
        // An empty day needs no widgets at all. Once the body exists this way out is closed, and
        // the visibility at the end decides instead.
        if (items_.isEmpty() && !errorMessage_)
            return;
        build();
    }
    // Rows keyed by the work done: a receipt that came changes its row's line in place, and only
    // rows of work that came or went are made or taken away. Try again that did its work hands
    // its keyboard to the list it brought, by the list's rule.
    // The work done, and the error line last (none) while the list could not be read.
    using Line = std::optional<DoneTodayItem>;
    QList<Line> lines(items_.cbegin(), items_.cend());
    // The empty line stands for the error. At most one is added, so its fixed key stays unique,
    // and it exists only while errorMessage_ is set, which is why the callbacks below may
    // dereference the message.
    if (errorMessage_)
        lines.append(std::nullopt);
    rows_->setRows(
        lines, [](const Line& line) { return line ? keyOf(*line) : errorKey; },
        [this](const Line& line) -> QWidget* {
            if (line)
                return makeRow(*line);
            auto* error = new DoneTodayErrorRow([this] { reload(); }, rows_);
            error->setMessage(*errorMessage_);
            return error;
        },
        SorvelKeyedPiece::updateByType([this](DoneTodayErrorRow& error, const Line&) { error.setMessage(*errorMessage_); },
                                       [this](SorvelListRow& row, const Line& line) { return line && updateRow(row, *line); }));
    // A list that becomes empty hides the body but keeps it for the next item, so the heading
    // never stands over nothing.
    body_->setVisible(!items_.isEmpty() || errorMessage_);
}

} // namespace sorvel

#include "moc_DoneTodaySection.cpp"
