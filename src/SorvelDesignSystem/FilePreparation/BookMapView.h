#pragma once

#include "SorvelDesignSystem/FilePreparation/FilePreparationRecords.h"
#include "SorvelDesignSystem/FilePreparation/SorvelBookMapAnnouncer.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class SorvelKeyedBox;
class SorvelObjectivesReport;
struct BookMapPart;

// The book-map form of the preparation card, once a file has a first look: a "Ready now" panel (first
// quizzes, the plan, the next milestones, counted down every 10 s on the theme clock) over the file
// panel (one file laid out whole, or a list of which one file at a time is open). A change of a
// file's status line is spoken as "name: line", paced per file; the lines on screen when the view
// comes up are not. Its parts are keyed by what they show: a redraw (a poll, the clock's tick, a
// file opened in the list) keeps every part that shows the same and the keyboard on it.
class BookMapView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QList<SorvelFilePreparationFile> files{};
        QString summary{};
        SorvelBookMapActions actions{};
        std::function<void(const QUuid& file)> onRetryIndexing{};
        SorvelFileAccessory accessory{};
        SorvelFileObjectives objectives{};
    };

    explicit BookMapView(Inputs inputs, QWidget* parent = nullptr);
    ~BookMapView() override;

    void setFiles(QList<SorvelFilePreparationFile> files, QString summary, SorvelBookMapActions actions);
    const QList<SorvelFilePreparationFile>& files() const { return in_.files; }
    // The file open in the list: the learner's choice, else the first with a first look that is
    // still moving, else the first with a first look.
    std::optional<QUuid> openFileId() const;
    // "name: status line" per file; the first of two files with one id wins.
    QMap<QUuid, QString> statusTexts() const;
    const SorvelBookMapAnnouncer& announcer() const { return announcer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    QList<BookMapPart> readyNowParts(const QList<BookMapMilestone>& milestones);
    QList<BookMapPart> singleFileParts(const SorvelFilePreparationFile& file);
    QList<BookMapPart> fileListParts();
    BookMapPart statusPart(const SorvelFilePreparationFile& file);
    // The file's chapters and its first quiz's pages, in a column of `spacing`.
    void addChaptersPart(QList<BookMapPart>& into, const SorvelFilePreparationFile& file, int spacing);
    void addObjectivesPart(QList<BookMapPart>& into, const SorvelFilePreparationFile& file);
    // The failure block (indented) and the caller's accessory that end a file.
    void addFileTail(QList<BookMapPart>& into, const SorvelFilePreparationFile& file, int indent, int spacing);
    QWidget* objectivesOf(const SorvelFilePreparationFile& file);
    void openReader(const QUuid& file, qint64 page) const;
    void retryIndexing(const QUuid& file) const;
    void announceChanges();
    void scheduleTick();
    void scheduleFlush();

    Inputs in_;
    std::optional<QUuid> chosen_;
    SorvelBookMapAnnouncer announcer_;
    bool seeded_ = false;
    // The caller's objectives view of each file, kept while the view lives; the part showing it
    // gives it back here as it goes.
    QMap<QUuid, QPointer<QWidget>> objectives_;
    QMap<QUuid, SorvelObjectivesReport*> reports_;
    // The Ready now panel and the file panel.
    SorvelKeyedBox* parts_ = nullptr;
    TaskHandle tick_;
    TaskHandle flush_;
    std::optional<QDateTime> flushDue_;
};

} // namespace sorvel
