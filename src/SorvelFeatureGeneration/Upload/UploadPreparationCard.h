#pragma once

#include "SorvelDesignSystem/FilePreparation/FilePreparationRecords.h"

#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class SorvelKeyedBox;
class SorvelKeyedSlot;

class SorvelFilePreparationCard;
class UploadObjectivePreviewView;
class UploadViewModel;
struct UploadItem;

// A subject's uploads as a file preparation card: a row per item with its transfer or preparation
// state and its buttons (cancel a transfer, retry a durable upload, dismiss a result, retry a failed
// study tool), the objectives preview under each PDF, the book map's reader and first quizzes, then
// "Retry failed files" and "Dismiss", and a failed status read. While shown it counts as an upload
// surface, which keeps the preparation monitor running.
class UploadPreparationCard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::shared_ptr<UploadViewModel> viewModel{};
        // Opens a warm-up quiz; without it the book map hides its quizzes.
        std::function<void(const QString& quizId)> onStartWarmup{};
        std::function<void()> onOpenPlan{};
    };

    explicit UploadPreparationCard(Inputs inputs, QWidget* parent = nullptr);
    ~UploadPreparationCard() override;

    QList<SorvelFilePreparationFile> fileRows() const;
    SorvelFilePreparationFile fileRow(const UploadItem& item) const;
    SorvelFilePreparationCard* card() const { return card_; }
    // The page the reader sheet shows, while it is up.
    const std::optional<SorvelBookPage>& reader() const { return reader_; }
    void openReader(const QUuid& itemId, qint64 pageIndex);
    void startQuickQuiz(const QUuid& itemId);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleRender();
    void render();
    QWidget* fileActions(const SorvelFilePreparationFile& file);
    QWidget* objectivesPreview(const SorvelFilePreparationFile& file, SorvelObjectivesReport& report);
    SorvelBookMapActions bookMapActions();

    Inputs in_;
    QVBoxLayout* layout_;
    SorvelFilePreparationCard* card_ = nullptr;
    QWidget* footer_ = nullptr;
    SorvelKeyedBox* footerActions_ = nullptr;
    SorvelKeyedSlot* preparationError_ = nullptr;
    QMap<QUuid, QPointer<UploadObjectivePreviewView>> previews_;
    std::optional<SorvelBookPage> reader_;
    bool counted_ = false;
    bool renderQueued_ = false;
};

} // namespace sorvel
