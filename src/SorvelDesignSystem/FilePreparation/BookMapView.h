#pragma once

#include "SorvelDesignSystem/FilePreparation/FilePreparationRecords.h"
#include "SorvelDesignSystem/FilePreparation/SorvelBookMapAnnouncer.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QMap>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class SorvelObjectivesReport;

// The book-map form of the preparation card, once a file has a first look: a "Ready now" panel (first
// quizzes, the plan, the next milestones, counted down every 10 s on the theme clock) over the file
// panel (one file laid out whole, or a list of which one file at a time is open). A change of a
// file's status line is spoken as "name: line", paced per file; the lines on screen when the view
// comes up are not.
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
    QWidget* readyNowPanel(const QList<BookMapMilestone>& milestones);
    QWidget* singleFile(const SorvelFilePreparationFile& file);
    QWidget* fileList();
    void addStatusBlock(QVBoxLayout* into, const SorvelFilePreparationFile& file);
    void addChaptersLine(QVBoxLayout* into, const SorvelFilePreparationFile& file);
    void addFailureBlock(QVBoxLayout* into, const SorvelFilePreparationFile& file);
    // The failure block (indented) and the caller's accessory that end a file.
    void addFileTail(QVBoxLayout* into, const SorvelFilePreparationFile& file, int indent);
    QWidget* objectivesOf(const SorvelFilePreparationFile& file);
    void announceChanges();
    void scheduleTick();
    void scheduleFlush();

    Inputs in_;
    std::optional<QUuid> chosen_;
    SorvelBookMapAnnouncer announcer_;
    bool seeded_ = false;
    QMap<QUuid, QWidget*> objectives_;
    QMap<QUuid, SorvelObjectivesReport*> reports_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    TaskHandle tick_;
    TaskHandle flush_;
    std::optional<QDateTime> flushDue_;
};

} // namespace sorvel
