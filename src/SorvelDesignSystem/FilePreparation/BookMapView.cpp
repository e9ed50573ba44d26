#include "SorvelDesignSystem/FilePreparation/BookMapView.h"
#include "SorvelDomain/Foundation/OutsideText.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/FilePreparation/FilePreparationStyle.h"
#include "SorvelDesignSystem/FilePreparation/SorvelObjectivesReport.h"
#include "SorvelDesignSystem/FilePreparation/StageBar.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QTimeZone>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace S = FilePreparationStyle;
using S::TextStyle;
using S::Weight;
using Progress = BookMapProgress::Case;

constexpr std::chrono::seconds readyNowTick{10};

std::shared_ptr<Clock> clock() { return ThemeEnvironment::shared().clock(); }

QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

bool isAlarming(const BookMapProgress& progress)
{
    return progress.kind == Progress::uploadStopped || progress.kind == Progress::failed || progress.kind == Progress::removed;
}

QWidget* statusIcon(const BookMapProgress& progress)
{
    switch (progress.kind) {
    case Progress::sending:
    case Progress::reading:
    case Progress::waiting:
    case Progress::organizing:
        if (ThemeEnvironment::shared().reduceMotion())
            return S::symbol(QStringLiteral("hourglass"), TextStyle::footnote, Weight::semibold, C::tint());
        return new ActivityIndicator(ActivityIndicator::Size::small, C::tint());
    case Progress::stalled: return S::symbol(QStringLiteral("clock"), TextStyle::footnote, Weight::semibold, C::warningText());
    case Progress::waitingToSend: return S::symbol(QStringLiteral("clock"), TextStyle::footnote, Weight::semibold, C::textSecondary());
    case Progress::ready:
        return S::symbol(QStringLiteral("checkmark.circle.fill"), TextStyle::footnote, Weight::semibold, C::tint().opacity(0.7));
    case Progress::skipped:
    case Progress::errata: return S::symbol(QStringLiteral("doc"), TextStyle::footnote, Weight::semibold, C::textSecondary());
    case Progress::uploadStopped:
    case Progress::failed:
    case Progress::removed: break;
    }
    return S::symbol(QStringLiteral("exclamationmark.circle.fill"), TextStyle::footnote, Weight::semibold, C::danger());
}

ThemeColor lineColor(const BookMapProgress& progress, bool inRow)
{
    if (progress.kind == Progress::stalled)
        return C::warningText();
    if (isAlarming(progress))
        return C::dangerText();
    return inRow ? C::textSecondary() : C::textPrimary();
}

SorvelButton* button(const QString& title, SorvelButtonStyle style, const QString& name, std::function<void()> action)
{
    auto* made = new SorvelButton(title, std::move(style));
    made->setObjectName(name);
    // Queued: the action may replace this very view's content.
    QObject::connect(made, &QAbstractButton::clicked, made, [action = std::move(action)] {
        if (action)
            action();
    }, Qt::QueuedConnection);
    return made;
}

} // namespace

BookMapView::BookMapView(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs))
{
    setObjectName(QStringLiteral("bookMap"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    render();
}

BookMapView::~BookMapView()
{
    tick_.cancel();
    flush_.cancel();
}

void BookMapView::setFiles(QList<SorvelFilePreparationFile> files, QString summary, SorvelBookMapActions actions)
{
    in_.files = std::move(files);
    in_.summary = std::move(summary);
    in_.actions = std::move(actions);
    render();
    if (seeded_)
        announceChanges();
}

QMap<QUuid, QString> BookMapView::statusTexts() const
{
    QMap<QUuid, QString> texts;
    for (const SorvelFilePreparationFile& file : in_.files) {
        if (!texts.contains(file.id))
            texts.insert(file.id, S::tr("%1: %2").arg(shownInSentence(file.fileName), file.bookMapProgress().statusLine()));
    }
    return texts;
}

std::optional<QUuid> BookMapView::openFileId() const
{
    const auto has = [&](auto test) -> std::optional<QUuid> {
        for (const SorvelFilePreparationFile& file : in_.files)
            if (test(file))
                return file.id;
        return std::nullopt;
    };
    if (chosen_) {
        if (auto found = has([&](const auto& file) { return file.id == *chosen_; }))
            return found;
    }
    if (auto moving = has([](const auto& file) { return file.firstLook && file.bookMapProgress().isMoving(); }))
        return moving;
    return has([](const auto& file) { return file.firstLook.has_value(); });
}

void BookMapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!seeded_) {
        // What is on screen when the map comes up is not read out.
        announcer_.update(statusTexts(), clock()->now());
        seeded_ = true;
    }
    scheduleTick();
}

void BookMapView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    tick_.cancel();
}

void BookMapView::announceChanges()
{
    for (const QString& text : announcer_.update(statusTexts(), clock()->now()))
        Announcer::shared().announce(text);
    scheduleFlush();
}

void BookMapView::scheduleFlush()
{
    const std::optional<QDateTime> due = announcer_.nextDue();
    if (due == flushDue_ && flush_.isValid() && !flush_.isFinished())
        return;
    flush_.cancel();
    flushDue_ = due;
    if (!due)
        return;
    const auto wait = std::chrono::milliseconds(std::max<qint64>(0, clock()->now().msecsTo(*due)));
    flush_ = runTask(
        this, [source = clock(), wait] { source->sleep(wait); },
        [this] {
            const QDateTime at = std::max(*flushDue_, clock()->now());
            flushDue_.reset();
            for (const QString& text : announcer_.flush(at))
                Announcer::shared().announce(text);
            scheduleFlush();
        },
        "bookMap.announce.wait");
}

void BookMapView::scheduleTick()
{
    if (!isVisible() || (tick_.isValid() && !tick_.isFinished()))
        return;
    tick_ = runTask(
        this, [source = clock()] { source->sleep(readyNowTick); },
        [this] {
            render();
            scheduleTick();
        },
        "bookMap.tick.wait");
}

QWidget* BookMapView::objectivesOf(const SorvelFilePreparationFile& file)
{
    if (!in_.objectives)
        return nullptr;
    if (!objectives_.contains(file.id)) {
        auto* report = new SorvelObjectivesReport(this);
        reports_.insert(file.id, report);
        objectives_.insert(file.id, in_.objectives(file, *report));
    }
    return objectives_.value(file.id);
}

void BookMapView::render()
{
    for (QWidget* view : std::as_const(objectives_)) {
        if (view)
            view->setParent(this), view->hide();
    }
    discardWidget(content_);
    content_ = new QWidget;
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);
    const QList<BookMapMilestone> milestones = in_.actions.milestones(in_.files, clock()->now());
    if (in_.actions.showsReadyNow(in_.files, milestones))
        stack->addWidget(sorvelPanel(readyNowPanel(milestones), 16));
    QWidget* files = in_.files.size() == 1 ? singleFile(in_.files.first()) : fileList();
    stack->addWidget(sorvelPanel(files, 16));
    layout_->addWidget(content_);
    // Shown at once: added to a shown layout it would wait for the next turn, and the view (and the
    // list around it) would measure nothing meanwhile.
    content_->show();
}

QWidget* BookMapView::readyNowPanel(const QList<BookMapMilestone>& milestones)
{
    const SorvelBookMapActions& actions = in_.actions;
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("readyNow"));
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    stack->addWidget(S::label(S::tr("Ready now"), TextStyle::headline, Weight::bold, C::textPrimary()));

    if (!actions.quizzesHidden) {
        QList<SorvelFilePreparationFile> quizFiles;
        for (const SorvelFilePreparationFile& file : in_.files)
            if (file.firstQuiz)
                quizFiles.append(file);
        const auto start = [startQuiz = actions.startQuiz](const QUuid& id) {
            return [startQuiz, id] {
                if (startQuiz)
                    startQuiz(id);
            };
        };
        if (in_.files.size() == 1 && in_.files.first().firstQuiz) {
            const SorvelFilePreparationFile& file = in_.files.first();
            auto* card = new QVBoxLayout;
            card->setSpacing(10);
            auto* headline = new QHBoxLayout;
            headline->setSpacing(6);
            headline->addWidget(S::symbol(QStringLiteral("circle.fill"), TextStyle::caption, Weight::regular, C::accentText()));
            headline->addWidget(S::label(S::tr("Your first quiz is ready"), TextStyle::caption, Weight::regular, C::accentText()), 1);
            card->addLayout(headline);
            card->addWidget(S::label(file.firstQuiz->title, TextStyle::headline, Weight::semibold, C::textPrimary(),
                                     QStringLiteral("readyNow.title")));
            card->addWidget(S::label(QCoreApplication::translate("FilePreparation", "%Ln questions", nullptr, pluralCount(file.firstQuiz->questionCount)), TextStyle::footnote,
                                     Weight::regular, C::textSecondary()));
            auto* go = button(S::tr("Start quiz"), SorvelPrimaryButtonStyle{}, QStringLiteral("readyNow.start"), start(file.id));
            go->setSymbol(QStringLiteral("play.fill"));
            card->addWidget(go);
            stack->addLayout(card);
        } else if (!quizFiles.isEmpty()) {
            auto* list = new QVBoxLayout;
            list->setSpacing(0);
            auto* header = new QHBoxLayout;
            header->setContentsMargins(0, 0, 0, 6);
            header->addWidget(S::label(S::tr("First quizzes"), TextStyle::caption, Weight::bold, C::textSecondary()));
            header->addStretch(1);
            header->addWidget(S::label(QCoreApplication::translate("FilePreparation", "%Ln ready", nullptr, pluralCount(quizFiles.size())), TextStyle::caption, Weight::regular,
                                       C::textSecondary()));
            list->addLayout(header);
            for (const SorvelFilePreparationFile& file : std::as_const(quizFiles)) {
                list->addWidget(S::divider());
                auto* row = new QHBoxLayout;
                row->setContentsMargins(0, 6, 0, 6);
                row->setSpacing(10);
                auto* texts = new QVBoxLayout;
                texts->setSpacing(2);
                texts->addWidget(S::label(file.fileName, TextStyle::footnote, Weight::semibold, C::textPrimary()));
                texts->addWidget(S::label(file.firstQuiz->title + QStringLiteral(" · ") +
                                              QCoreApplication::translate("FilePreparation", "%Ln questions", nullptr, pluralCount(file.firstQuiz->questionCount)),
                                          TextStyle::caption, Weight::regular, C::textSecondary()));
                row->addLayout(texts, 1);
                row->addWidget(button(S::tr("Start"), SorvelSecondaryButtonStyle{}, QStringLiteral("readyNow.start"), start(file.id)));
                list->addLayout(row);
            }
            stack->addLayout(list);
        } else if (const std::optional<QString> hint = actions.firstQuizHint(in_.files, milestones)) {
            stack->addWidget(S::label(*hint, TextStyle::footnote, Weight::regular, C::textSecondary(), QStringLiteral("readyNow.hint")));
        }
        if (actions.later && (!quizFiles.isEmpty()))
            stack->addWidget(button(S::tr("Later"), SorvelGhostButtonStyle{}, QStringLiteral("readyNow.later"), actions.later));
    }
    if (actions.showsPlan(in_.files)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(S::label(S::tr("Your plan"), TextStyle::footnote, Weight::semibold, C::textPrimary()));
        row->addStretch(1);
        if (actions.openPlan && actions.addsToExistingPlan)
            row->addWidget(button(S::tr("Today's plan"), SorvelTextButtonStyle{}, QStringLiteral("readyNow.plan"), actions.openPlan));
        else
            row->addWidget(S::label(S::tr("Ready. Continue setup to see it."), TextStyle::footnote, Weight::regular, C::textSecondary()));
        stack->addLayout(row);
    }
    const auto milestoneRow = [](const BookMapMilestone& milestone) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("readyNow.milestone.%1").arg(int(milestone.kind)));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        const QString title = BookMapMilestone::title(milestone.kind);
        const QString detail = milestone.timing.text();
        line->addWidget(S::label(title, TextStyle::footnote, Weight::semibold, C::textPrimary()));
        line->addWidget(S::label(detail, TextStyle::footnote, Weight::regular,
                                 milestone.isOpenEnded() ? C::warningText() : C::textSecondary()),
                        1);
        row->setAccessibleName(title + QLatin1Char(' ') + detail);
        return row;
    };
    if (!milestones.isEmpty()) {
        auto* next = new QVBoxLayout;
        next->setSpacing(4);
        next->addWidget(S::label(QCoreApplication::translate("FilePreparation", "Next", "bookMap.next"), TextStyle::caption, Weight::bold,
                                 C::textSecondary()));
        next->addWidget(milestoneRow(milestones.first()));
        stack->addLayout(next);
    }
    if (milestones.size() >= 2) {
        auto* after = new QVBoxLayout;
        after->setSpacing(4);
        after->addWidget(S::label(S::tr("After that"), TextStyle::caption, Weight::bold, C::textSecondary()));
        for (qsizetype i = 1; i < milestones.size(); ++i)
            after->addWidget(milestoneRow(milestones[i]));
        stack->addLayout(after);
    }
    return panel;
}

void BookMapView::addStatusBlock(QVBoxLayout* into, const SorvelFilePreparationFile& file)
{
    const BookMapProgress progress = file.bookMapProgress();
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(statusIcon(progress));
    row->addWidget(S::label(progress.statusLine(), TextStyle::footnote, Weight::semibold, lineColor(progress, false),
                            QStringLiteral("bookMap.status")),
                   1);
    into->addLayout(row);
    if (progress.kind != Progress::errata && !progress.isHalted()) {
        auto* bar = new StageBar({.fraction = file.status.bookMapFraction(progress), .finalizing = progress.kind == Progress::ready});
        bar->setAccessibleName(S::tr("Preparing %1").arg(shownInSentence(file.fileName)));
        bar->setAccessibleDescription(progress.statusLine());
        into->addWidget(bar);
    }
    if (progress.isStalled()) {
        into->addWidget(button(S::tr("Retry"), SorvelSecondaryButtonStyle{}, QStringLiteral("bookMap.retry"),
                               [retry = in_.onRetryIndexing, id = file.id] {
                                   if (retry)
                                       retry(id);
                               }),
                        0, Qt::AlignLeft);
        if (file.error)
            into->addWidget(S::label(*file.error, TextStyle::footnote, Weight::regular, C::dangerText()));
    }
}

void BookMapView::addFailureBlock(QVBoxLayout* into, const SorvelFilePreparationFile& file)
{
    if (!file.bookMapProgress().isHalted())
        return;
    if (const auto note = file.failureNote())
        into->addWidget(S::label(note->text, TextStyle::footnote, Weight::regular, note->isError ? C::dangerText() : C::textSecondary(),
                                 QStringLiteral("bookMap.failureNote")));
    if (file.canRetryIndexing)
        into->addWidget(button(S::tr("Retry processing"), SorvelSecondaryButtonStyle{}, QStringLiteral("bookMap.retryProcessing"),
                               [retry = in_.onRetryIndexing, id = file.id] {
                                   if (retry)
                                       retry(id);
                               }),
                        0, Qt::AlignLeft);
}

void BookMapView::addChaptersLine(QVBoxLayout* into, const SorvelFilePreparationFile& file)
{
    const BookMapProgress progress = file.bookMapProgress();
    const BookMapContents contents = BookMapContents::make(file.firstLook, progress);
    const auto open = [reader = in_.actions.openReader, id = file.id](qint64 page) {
        return [reader, id, page] {
            if (reader)
                reader(id, page);
        };
    };
    switch (contents.kind) {
    case BookMapContents::Case::afterSending:
        into->addWidget(S::label(S::tr("Chapters show once it is sent and we open it."), TextStyle::footnote, Weight::regular,
                                 C::textSecondary(), QStringLiteral("bookMap.chapters")));
        break;
    case BookMapContents::Case::afterContentsPage:
        into->addWidget(S::label(S::tr("Chapters show once we read its contents page."), TextStyle::footnote, Weight::regular,
                                 C::textSecondary(), QStringLiteral("bookMap.chapters")));
        break;
    case BookMapContents::Case::nothing: break;
    case BookMapContents::Case::rows: {
        auto* header = new QHBoxLayout;
        header->addWidget(S::label(S::tr("Chapters from your contents"), TextStyle::caption, Weight::bold, C::textSecondary()));
        header->addStretch(1);
        if (file.firstLook) {
            if (const auto page = file.firstLook->firstContentsPage())
                header->addWidget(button(S::tr("Open contents"), SorvelTextButtonStyle{}, QStringLiteral("bookMap.openContents"), open(*page)));
        }
        into->addLayout(header);
        if (const std::optional<BookMap> map = file.bookMap()) {
            // Browse: the least-form browser opens rows only in that mode (its wait mode is still).
            auto* browser = new SorvelBookMapBrowser(
                *map, SorvelBookMapMode::browse, QStringLiteral("bookMap.open.") + idText(file.id), QTimeZone::systemTimeZone(), std::nullopt,
                [reader = in_.actions.openReader, id = file.id](const BookMapFile&, const BookMapRow& row) {
                    if (reader && row.pageStart)
                        reader(id, *row.pageStart);
                });
            into->addWidget(browser);
        }
        break;
    }
    }
    if (file.firstQuiz && file.firstQuiz->pages && !progress.isHalted()) {
        const auto [first, last] = *file.firstQuiz->pages;
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        const QString pages = first == last ? S::tr("Your first quiz covers PDF p. %1").arg(first + 1)
                                            : S::tr("Your first quiz covers PDF pp. %1–%2").arg(first + 1).arg(last + 1);
        row->addWidget(S::label(pages, TextStyle::footnote, Weight::regular, C::textPrimary(), QStringLiteral("bookMap.quizPages")), 1);
        row->addWidget(button(QCoreApplication::translate("FilePreparation", "Open", "bookMap.openQuizPages"), SorvelTextButtonStyle{},
                              QStringLiteral("bookMap.openQuizPages"), open(first)));
        into->addLayout(row);
    }
}

void BookMapView::addFileTail(QVBoxLayout* into, const SorvelFilePreparationFile& file, int indent)
{
    auto* failure = new QVBoxLayout;
    failure->setContentsMargins(indent, 0, 0, 0);
    addFailureBlock(failure, file);
    into->addLayout(failure);
    if (in_.accessory) {
        if (QWidget* accessory = in_.accessory(file))
            into->addWidget(accessory);
    }
}

QWidget* BookMapView::singleFile(const SorvelFilePreparationFile& file)
{
    auto* panel = new QWidget;
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("upload.preparation.file"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    headerRow->addWidget(S::symbol(QStringLiteral("book.closed"), TextStyle::subheadline, Weight::semibold, C::accentText()), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(S::label(file.fileName, TextStyle::subheadline, Weight::semibold, C::textPrimary(), QStringLiteral("bookMap.fileName")));
    if (file.firstLook) {
        if (const auto summary = file.firstLook->summaryLine())
            names->addWidget(S::label(*summary, TextStyle::caption, Weight::regular, C::textSecondary(), QStringLiteral("bookMap.summary")));
    }
    headerRow->addLayout(names, 1);
    stack->addWidget(header);
    if (file.canOpenInReader() && file.firstLook) {
        const SorvelButtonStyle style = file.firstQuiz ? SorvelButtonStyle(SorvelSecondaryButtonStyle{}) : SorvelPrimaryButtonStyle{};
        auto* book = button(S::tr("Open book"), style, QStringLiteral("bookMap.openBook"),
                            [reader = in_.actions.openReader, id = file.id, page = file.firstLook->contentStartPageIndex()] {
                                if (reader)
                                    reader(id, page);
                            });
        book->setSymbol(QStringLiteral("book"));
        stack->addWidget(book);
    }
    auto* status = new QVBoxLayout;
    status->setSpacing(6);
    addStatusBlock(status, file);
    stack->addLayout(status);
    auto* chapters = new QVBoxLayout;
    addChaptersLine(chapters, file);
    stack->addLayout(chapters);
    if (QWidget* objectives = objectivesOf(file)) {
        stack->addWidget(objectives);
        objectives->show();
    }
    addFileTail(stack, file, 0);
    return panel;
}

QWidget* BookMapView::fileList()
{
    auto* panel = new QWidget;
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(S::label(in_.summary, TextStyle::footnote, Weight::semibold, C::textSecondary(), QStringLiteral("bookMap.summary")));
    stack->addWidget(S::label(S::tr("Your files · open one to see its chapters"), TextStyle::caption, Weight::bold, C::textSecondary()));
    const std::optional<QUuid> open = openFileId();
    for (const SorvelFilePreparationFile& file : in_.files) {
        const BookMapProgress progress = file.bookMapProgress();
        const bool isOpen = open == file.id;
        stack->addWidget(S::divider());
        auto* label = new QWidget;
        auto* row = new QHBoxLayout(label);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(statusIcon(progress), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(S::label(file.fileName, TextStyle::footnote, Weight::semibold, C::textPrimary()));
        texts->addWidget(S::label(progress.statusLine(), TextStyle::caption, Weight::regular, lineColor(progress, true)));
        row->addLayout(texts, 1);
        if (file.firstLook && file.firstLook->pageCount)
            row->addWidget(S::label(QCoreApplication::translate("FilePreparation", "%Ln p.", nullptr, pluralCount(*file.firstLook->pageCount)), TextStyle::caption, Weight::regular,
                                    C::textSecondary()));
        row->addWidget(S::symbol(isOpen ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), TextStyle::caption2,
                                 Weight::semibold, C::textSecondary()));
        auto* toggle = button(QString(), SorvelPressedRowButtonStyle{}, QStringLiteral("upload.preparation.file"), [this, id = file.id] {
            chosen_ = id;
            render();
        });
        toggle->setContent(label);
        toggle->setAccessibleName(file.fileName);
        toggle->setAccessibleDescription(isOpen ? S::tr("expanded") : S::tr("collapsed"));
        stack->addWidget(toggle);
        if (isOpen) {
            auto* body = new QVBoxLayout;
            body->setContentsMargins(30, 0, 0, 0);
            body->setSpacing(10);
            addChaptersLine(body, file);
            if (QWidget* objectives = objectivesOf(file)) {
                body->addWidget(objectives);
                objectives->show();
            }
            if (file.canOpenInReader() && file.firstLook)
                body->addWidget(button(S::tr("Open this file"), SorvelSecondaryButtonStyle{}, QStringLiteral("bookMap.openFile"),
                                       [reader = in_.actions.openReader, id = file.id, page = file.firstLook->contentStartPageIndex()] {
                                           if (reader)
                                               reader(id, page);
                                       }),
                                0, Qt::AlignLeft);
            stack->addLayout(body);
        }
        addFileTail(stack, file, 30);
    }
    return panel;
}

} // namespace sorvel

#include "moc_BookMapView.cpp"
