#pragma once

#include "SorvelDesignSystem/FilePreparation/FilePreparationRecords.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class OnboardingContainerViewModel;
class QuestionBankChoiceCard;
class SorvelButton;
class SorvelFilePreparationCard;
class SorvelKeyedSlot;
class SorvelSheetHost;
class ThemedText;

// The picked PDFs of the first subject through their whole life in onboarding: each file's
// transfer and preparation with its row actions (retry, cancel, replace, remove), the question-bank
// choice, the first warm-up quiz and a banner for what blocks the next step. It decides nothing:
// everything is read from the flow and every action is handed back to it.
class MaterialPreparationPanel : public QWidget {
    Q_OBJECT
public:
    explicit MaterialPreparationPanel(OnboardingContainerViewModel* viewModel, QWidget* parent = nullptr);

    // Reads the flow again; the redraw waits for the event loop, since a click may be in a row.
    void refresh();

    // One row per batch file, in batch order.
    static QList<SorvelFilePreparationFile> fileRows(const OnboardingContainerViewModel& model);
    static SorvelFilePreparationFile preparationFile(const OnboardingContainerViewModel& model, const OnboardingMaterialFile& file);
    // Not once a record is ready or has no study content; else when indexing or ingest failed.
    static bool canRetryIndexing(const OnboardingContainerViewModel& model, const QString& fileHash);
    // Failed and not ready, not study material, or an error recorded for a file not ready.
    static bool wantsAccessory(const OnboardingContainerViewModel& model, const SorvelFilePreparationFile& row);

    SorvelFilePreparationCard* card() const { return card_; }
    const std::optional<SorvelBookPage>& readerPage() const { return reader_; }

private:
    void build();
    void render();
    SorvelBookMapActions bookMapActions();
    QWidget* rowAccessory(const SorvelFilePreparationFile& row);
    QWidget* objectivesPreview(const SorvelFilePreparationFile& row, SorvelObjectivesReport& report);
    void openReader(const QUuid& id, qint64 pageIndex);
    void startQuiz(const QUuid& id);
    void replace(const QUuid& id);

    OnboardingContainerViewModel* model_;
    QVBoxLayout* layout_;
    QWidget* top_ = nullptr;
    QuestionBankChoiceCard* bank_ = nullptr;
    // The warm-up quiz's card, keyed by its quiz.
    SorvelKeyedSlot* warmup_ = nullptr;
    SorvelFilePreparationCard* card_ = nullptr;
    QWidget* bottom_ = nullptr;
    ThemedText* preparationError_ = nullptr;
    SorvelButton* retryStatus_ = nullptr;
    SorvelButton* cancelTransfer_ = nullptr;
    SorvelButton* retryUpload_ = nullptr;
    QWidget* decision_ = nullptr;
    std::optional<QUuid> replacingId_;
    std::optional<SorvelBookPage> reader_;
    std::optional<QString> offeredBank_;
    bool renderQueued_ = false;
};

} // namespace sorvel
