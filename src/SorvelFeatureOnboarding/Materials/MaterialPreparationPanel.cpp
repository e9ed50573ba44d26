/*
 * Shows the model's batch of picked files and hands every click back to the model. build() creates
 * the fixed parts once, in three blocks: the offers on top, the file card, then errors, transfer
 * buttons and the banner. render() reads the model again and sets texts, rows and visibility on
 * those same parts, while refresh() folds repeated requests into one later render(). The static
 * functions turn model state into card rows. The panel itself remembers just the file being
 * replaced, the open reader page, the bank offer already counted and whether a render is queued.
 */
#include "SorvelFeatureOnboarding/Materials/MaterialPreparationPanel.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/FilePreparation/SorvelFilePreparationCard.h"
#include "SorvelDesignSystem/FilePreparation/SorvelWarmupReadyCard.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Support/UploadFileChooser.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingContainerViewModel.h"
#include "SorvelFeatureOnboarding/Materials/QuestionBankChoiceCard.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// A quiz whose question list is absent counts as 0.
qint64 questionCount(const Quiz& quiz) { return quiz.questions ? quiz.questions->size() : 0; }

// A record's id is the file's hash, so a file without a hash has no record yet. The pointer leads
// into the model's list: use it before that list can change, and do not keep it.
const SetFile* recordOf(const OnboardingContainerViewModel& model, const std::optional<QString>& hash)
{
    if (!hash)
        return nullptr;
    for (const SetFile& file : model.preparationFiles())
        if (file.id == *hash)
            return &file;
    return nullptr;
}

// Unlike recordOf(), which stops at the first record with the hash, this tries the test on further
// ones too, so one that passes is enough. With no record for the hash the answer is false.
bool anyRecord(const OnboardingContainerViewModel& model, const QString& hash, const std::function<bool(const SetFile&)>& test)
{
    return std::any_of(model.preparationFiles().cbegin(), model.preparationFiles().cend(),
                       [&](const SetFile& file) { return file.id == hash && test(file); });
}

bool isReady(const SetFile& file) { return file.ingestState == SetFileIngestState::ready; }

// Callbacks carry an id and look the file up here when they run, since the batch may have changed
// after the row was drawn. Null means the file has left the batch, and callers must check for it.
const OnboardingMaterialFile* batchFile(const OnboardingContainerViewModel& model, const QUuid& id)
{
    for (const OnboardingMaterialFile& file : model.draft().materialBatch())
        if (file.id == id)
            return &file;
    return nullptr;
}

SorvelButton* secondary(const QString& title, const QString& name)
{
    auto* button = new SorvelButton(title, SorvelSecondaryButtonStyle{});
    button->setObjectName(name);
    return button;
}

// The banner of what blocks the next step: a lock, the title and the detail on a muted plate.
class DecisionBanner : public QWidget {
public:
    DecisionBanner()
    {
        setObjectName(QStringLiteral("onboarding.materials.decision"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(10);
        row->addWidget(new SymbolView(QStringLiteral("lock"), onboardingFont(TextStyle::subheadline), C::textSecondary()), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        title_ = onboardingLabel(QString(), TextStyle::subheadline, Weight::bold, C::textPrimary());
        detail_ = onboardingLabel(QString(), TextStyle::footnote, Weight::regular, C::textSecondary());
        texts->addWidget(title_);
        texts->addWidget(detail_);
        row->addLayout(texts, 1);
    }

    void setTexts(const QString& title, const QString& detail)
    {
        // One name for the whole banner, so a screen reader gets the title and the detail
        // together.
        setAccessibleName(title + QLatin1Char(' ') + detail);
        title_->setText(title);
        detail_->setText(detail);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(rect(), 14), C::surfaceMuted().current());
    }

private:
    ThemedText* title_;
    ThemedText* detail_;
};

// Returns the part and hands its layout out through the reference. The part has no parent yet, so
// the caller must add it to a layout before it is shown.
QWidget* column(QVBoxLayout*& layout)
{
    auto* part = new QWidget;
    layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    return part;
}

} // namespace

MaterialPreparationPanel::MaterialPreparationPanel(OnboardingContainerViewModel* viewModel, QWidget* parent)
    : QWidget(parent), model_(viewModel)
{
    setObjectName(QStringLiteral("onboarding.materials.panel"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(24);
    // render() uses the parts without null checks, so build() has to come first.
    build();
    render();
}

// The order of the checks matters. A ready record wins over everything after it: with a ready
// record and an ingest entry still saying "failed", the answer is false.
bool MaterialPreparationPanel::canRetryIndexing(const OnboardingContainerViewModel& model, const QString& fileHash)
{
    if (anyRecord(model, fileHash, [](const SetFile& file) { return isReady(file) || file.hasNoStudyContent(); }))
        return false;
    // A failed index status is enough by itself, even with no record for the hash. An entry with
    // another status decides nothing, and the records are asked next.
    if (const auto ingest = model.preparationIngest().constFind(fileHash);
        ingest != model.preparationIngest().cend() && ingest->indexStatus == QStringLiteral("failed"))
        return true;
    return anyRecord(model, fileHash, [](const SetFile& file) { return file.ingestState == SetFileIngestState::failed; });
}

SorvelFilePreparationFile MaterialPreparationPanel::preparationFile(const OnboardingContainerViewModel& model,
                                                                    const OnboardingMaterialFile& file)
{
    // Null until the file has a hash and a record with it; the two flags taken from the record
    // below are then false.
    const SetFile* record = recordOf(model, file.fileHash);
    SorvelFilePreparationFile row;
    row.id = file.id;
    row.fileName = file.fileName;
    row.status = model.materialRowStatus(file);
    if (const auto error = model.materialErrors().constFind(file.id); error != model.materialErrors().cend())
        row.error = *error;
    // The hash is tested first because the last call dereferences it.
    row.canRetryIndexing = file.fileHash && !model.isRemovedFromSubject(file) && canRetryIndexing(model, *file.fileHash);
    row.firstLook = model.firstLook(file);
    if (const auto quiz = model.warmupQuizForFile(file))
        row.firstQuiz = SorvelFirstQuiz::fromQuiz(*quiz);
    row.skipsQuickQuiz = record && record->skipsQuickQuiz();
    row.excludedFromPlan = record && record->isExcludedFromPlan();
    return row;
}

QList<SorvelFilePreparationFile> MaterialPreparationPanel::fileRows(const OnboardingContainerViewModel& model)
{
    QList<SorvelFilePreparationFile> rows;
    for (const OnboardingMaterialFile& file : model.draft().materialBatch())
        rows << preparationFile(model, file);
    return rows;
}

// Being ready silences a failure and a recorded error, but not a file that is no study material:
// such a file keeps its accessory even when ready, so that it can be removed.
bool MaterialPreparationPanel::wantsAccessory(const OnboardingContainerViewModel& model, const SorvelFilePreparationFile& row)
{
    const MaterialPreparationStatus& status = row.status;
    return (status.failed && !status.fileReady) || !status.studySource
        || (model.materialErrors().contains(row.id) && !status.fileReady);
}

void MaterialPreparationPanel::refresh()
{
    // The exchange sets the flag and tells whether it was set already, so three calls before the
    // event loop runs give one render.
    if (std::exchange(renderQueued_, true))
        return;
    // The panel is the timer's context object, so a queued render is dropped if the panel is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before rendering, so that a refresh() asked for during render() queues another
        // pass and is not lost.
        renderQueued_ = false;
        render();
    });
}

// The two flags from the model are read now and stay as they are in the returned value. render()
// therefore asks for a new set each time it hands rows to the card.
SorvelBookMapActions MaterialPreparationPanel::bookMapActions()
{
    SorvelBookMapActions actions;
    actions.addsToExistingPlan = false;
    actions.quizzesHidden = model_->warmupLater();
    actions.planServed = model_->planServed();
    actions.openReader = [this](const QUuid& id, qint64 page) { openReader(id, page); };
    actions.startQuiz = [this](const QUuid& id) { startQuiz(id); };
    actions.later = [this] { model_->setWarmupLater(true); };
    return actions;
}

void MaterialPreparationPanel::build()
{
    // Placed before they are shown: a widget without a parent that is shown flashes up as a window
    // of its own and takes the keyboard from the learner's window.
    QVBoxLayout* topColumn = nullptr;
    top_ = column(topColumn);
    layout_->addWidget(top_);
    bank_ = new QuestionBankChoiceCard({});
    topColumn->addWidget(bank_);
    warmup_ = new SorvelKeyedSlot;
    topColumn->addWidget(warmup_);

    // The card starts with no files; the render() that follows in the constructor gives it the
    // first rows. Its callbacks capture the panel, whose layout makes the card a child of the
    // panel.
    card_ = new SorvelFilePreparationCard({
        .files = {},
        .transferRate = model_->materialTransferRate(),
        .showsOutputs = false,
        .onRetryIndexing = [this](const QUuid& id) {
            if (const OnboardingMaterialFile* file = batchFile(*model_, id))
                model_->retryPreparation(*file);
        },
        .accessory = [this](const SorvelFilePreparationFile& row) { return rowAccessory(row); },
        .objectives = [this](const SorvelFilePreparationFile& row, SorvelObjectivesReport& report) {
            return objectivesPreview(row, report);
        },
        .bookMap = bookMapActions(),
    });
    layout_->addWidget(card_);

    QVBoxLayout* bottomColumn = nullptr;
    bottom_ = column(bottomColumn);
    layout_->addWidget(bottom_);
    preparationError_ = onboardingLabel(QString(), TextStyle::footnote, Weight::regular, C::destructive(),
                                        QStringLiteral("onboarding.materials.preparationError"));
    bottomColumn->addWidget(preparationError_);
    retryStatus_ = secondary(onboardingText("Retry preparation status"), QStringLiteral("onboarding.materials.retryStatus"));
    // Asks for the preparation state again; it sends no file, which is what the upload retry below
    // does.
    connect(retryStatus_, &QAbstractButton::clicked, this, [this] { model_->refreshPreparation(); });
    bottomColumn->addWidget(retryStatus_, 0, Qt::AlignLeading);
    cancelTransfer_ = secondary(onboardingText("Cancel transfer"), QStringLiteral("onboarding.materials.cancelTransfer"));
    connect(cancelTransfer_, &QAbstractButton::clicked, this, [this] { model_->cancelMaterialTransfer(); });
    bottomColumn->addWidget(cancelTransfer_, 0, Qt::AlignLeading);
    retryUpload_ = secondary(onboardingText("Retry upload"), QStringLiteral("onboarding.materials.retryUpload"));
    connect(retryUpload_, &QAbstractButton::clicked, this, [this] { model_->transferMaterials(); });
    bottomColumn->addWidget(retryUpload_, 0, Qt::AlignLeading);
    decision_ = new DecisionBanner;
    bottomColumn->addWidget(decision_);
}

void MaterialPreparationPanel::render()
{
    const OnboardingContainerViewModel& model = *model_;
    // Built once: each part is set as it stands, so the keyboard stays on the control it is on.
    const auto pending = model.pendingQuestionBankFile();
    if (pending) {
        bank_->setInputs({
            .fileHash = pending->fileHash,
            .fileName = pending->fileName,
            .questionBank = pending->questionBank,
            .saveError = model.questionBankSaveError(),
            .choose = [this](SetFileQuestionBank::Mode mode, const QString& hash) { model_->chooseQuestionBank(mode, hash); },
        });
        // The offer counts as shown once per file.
        if (offeredBank_ != pending->fileHash) {
            // Stored before the model is told, so a render running inside that call would not
            // count the offer twice.
            offeredBank_ = pending->fileHash;
            model_->markQuestionBankOfferSeen(pending->fileHash);
        }
    } else {
        // With no pending file the memory is cleared. Renders with file A, A, none, A mark the
        // offer seen twice: at the first A and at the last.
        offeredBank_.reset();
    }
    bank_->setVisible(pending.has_value());

    const std::optional<Quiz>& quiz = model.warmupQuiz();
    // The quiz is offered until the learner puts it off or the model has a first look to show.
    const bool offersWarmup = quiz && !model.warmupLater() && !model.hasFirstLook();
    // One card per quiz offered: another quiz (or its count read again) is another card, and the
    // keyboard on the card that goes goes to the one in its place.
    if (offersWarmup)
        warmup_->show();
    warmup_->setPart(
        offersWarmup ? quiz : std::nullopt,
        [](const Quiz& offered) -> QString {
            // The key holds all that the card prints from the quiz. If the same quiz goes from 5
            // to 8 questions the key changes, and a new card replaces the one with the old count.
            return offered.id + u'\n' + offered.name.value_or(QString()) + u'\n' + QString::number(questionCount(offered));
        },
        [this](const Quiz& offered) {
            // The start action holds its own copy of the quiz, so it opens the one this card
            // describes even if the model has since taken another.
            auto* card = new SorvelWarmupReadyCard({
                .headline = onboardingText("Your first quiz is ready"),
                .title = offered.name.value_or(QString()),
                .message = onboardingText("%1 questions from what we have read so far. We keep reading your files while you answer.")
                               .arg(questionCount(offered)),
                .onStart = [this, offered] { model_->setPresentedWarmup(offered); },
                .onLater = [this] { model_->setWarmupLater(true); },
                .laterHint = onboardingText("It stays in your subject's Quizzes tab."),
            });
            card->setObjectName(QStringLiteral("onboarding.materials.warmup"));
            return card;
        });
    warmup_->setVisible(offersWarmup);
    // Hidden as a whole when both parts are: an empty but visible column would still cost the
    // outer layout its 24 of spacing.
    top_->setVisible(pending || offersWarmup);

    // Rows are made anew from the model on each render, together with the transfer rate and the
    // book-map flags.
    card_->setFiles(fileRows(model), model.materialTransferRate(), bookMapActions());

    const auto& error = model.preparationError();
    preparationError_->setText(error.value_or(QString()));
    preparationError_->setVisible(error.has_value());
    retryStatus_->setVisible(error.has_value());
    const auto& batch = model.draft().materialBatch();
    // A missing hash is read as not sent yet. With two hashed files and one without, this is true,
    // and the upload retry shows once no transfer is running.
    const bool unsent = std::any_of(batch.begin(), batch.end(), [](const OnboardingMaterialFile& file) { return !file.fileHash; });
    cancelTransfer_->setVisible(model.isUploadingMaterials());
    // Cancel needs a running transfer and retry needs none, so the two are never shown together.
    retryUpload_->setVisible(!model.isUploadingMaterials() && unsent);
    const auto decision = model.batchDecisionStatus();
    // Both texts are dereferenced below, so a decision with only one of them shows no banner.
    const bool decides = decision.title && decision.detail;
    if (decides)
        static_cast<DecisionBanner*>(decision_)->setTexts(*decision.title, *decision.detail);
    decision_->setVisible(decides);
    // Has to cover the condition of each part in this block, since a part inside a hidden parent
    // stays out of sight whatever its own setting.
    bottom_->setVisible(error || model.isUploadingMaterials() || unsent || decides);
    // The step around takes the panel's new height now: until it does, the card fills the room a
    // part that went had taken, and its rows stretch and shrink back a few paints later.
    settleLayoutsAbove(this);
}

// Builds a new box of controls on each call, or returns null for a row that needs none. The box
// has no parent here, so the caller has to place it.
QWidget* MaterialPreparationPanel::rowAccessory(const SorvelFilePreparationFile& row)
{
    if (!wantsAccessory(*model_, row))
        return nullptr;
    const bool removing = model_->materialSession().removing.contains(row.id);
    // Replace and Remove are both off during a transfer and while this file is being removed, so
    // neither can be asked for twice.
    const bool enabled = !model_->isUploadingMaterials() && !removing;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Copied for the click handlers, because the row is a reference that may be gone by the time
    // of a click.
    const QUuid id = row.id;
    // A file that is not study material gets no Replace button, only Remove.
    if (row.status.studySource) {
        auto* replace = secondary(onboardingText("Replace PDF"), QStringLiteral("onboarding.materials.replace"));
        replace->setEnabled(enabled);
        // The local button hides the method of the same name, hence the explicit this->.
        connect(replace, &QAbstractButton::clicked, this, [this, id] { this->replace(id); });
        column->addWidget(replace, 0, Qt::AlignLeading);
    }
    auto* removeRow = new QHBoxLayout;
    removeRow->setSpacing(10);
    auto* remove = secondary(onboardingText("Remove from batch"), QStringLiteral("onboarding.materials.remove"));
    remove->setEnabled(enabled);
    connect(remove, &QAbstractButton::clicked, this, [this, id] { model_->removeMaterial(id); });
    removeRow->addWidget(remove);
    if (removing)
        removeRow->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary()));
    removeRow->addStretch(1);
    column->addLayout(removeRow);
    return box;
}

// Returns null, for no preview, when the file has left the batch or has no hash, when no set has
// been uploaded to, or when no preview factory was supplied. The tests come before the
// dereferences below.
QWidget* MaterialPreparationPanel::objectivesPreview(const SorvelFilePreparationFile& row, SorvelObjectivesReport& report)
{
    const OnboardingMaterialFile* file = batchFile(*model_, row.id);
    const auto& setId = model_->draft().firstUploadedSetId();
    const OnboardingFeatureDependencies& dependencies = model_->dependencies();
    if (!file || !file->fileHash || !setId || !dependencies.objectivesPreview)
        return nullptr;
    // Readiness is fixed at this moment and does not follow later changes by itself. The report is
    // passed by address, so it must live as long as the preview uses it.
    return dependencies.objectivesPreview({
        .setId = *setId,
        .fileHash = *file->fileHash,
        .fileReady = anyRecord(*model_, *file->fileHash, isReady),
        .repository = dependencies.uploadsRepository,
        .objectiveBrowser = dependencies.objectiveBrowser,
        .pdfViewer = dependencies.pdfViewer,
        .clock = model_->services().clock,
        .report = &report,
    });
}

void MaterialPreparationPanel::openReader(const QUuid& id, qint64 pageIndex)
{
    const PdfViewerFactory& pdfViewer = model_->dependencies().pdfViewer;
    const OnboardingMaterialFile* file = batchFile(*model_, id);
    // Without a viewer factory, or for a file gone or not yet hashed, the request does nothing and
    // reader_ stays as it was.
    if (!pdfViewer || !file || !file->fileHash)
        return;
    // Kept as a member so that readerPage() can tell which page is open. A file with no ready
    // record is opened as still processing.
    reader_ = SorvelBookPage{.fileHash = *file->fileHash,
                             .pageIndex = pageIndex,
                             .processing = !anyRecord(*model_, *file->fileHash, isReady)};
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("onboarding.materials.reader"));
    auto* column = new QVBoxLayout(sheet);
    if (const auto& setId = model_->draft().firstUploadedSetId())
        if (QWidget* view = pdfViewer(*setId, reader_->fileHash, reader_->pageIndex, reader_->processing))
            column->addWidget(view, 1);
    // The callback forgets the page. It goes through a QPointer because it may run after the panel
    // is destroyed.
    SorvelSheetHost::present(this, sheet, [self = QPointer(this)] {
        if (self)
            self->reader_.reset();
    });
}

void MaterialPreparationPanel::startQuiz(const QUuid& id)
{
    // Takes the quiz made for this file, looked up at the click, where the warm-up card above
    // starts the quiz it was built with.
    if (const OnboardingMaterialFile* file = batchFile(*model_, id))
        model_->setPresentedWarmup(model_->warmupQuizForFile(*file));
}

void MaterialPreparationPanel::replace(const QUuid& id)
{
    // Set before the chooser opens, because the callbacks below read it to know which file the
    // pick is for.
    replacingId_ = id;
    UploadFileChooser::shared().choose(
        this, UploadSourceKind::pdf,
        [self = QPointer(this)](const QList<QUrl>& files) {
            // Nothing to do if the panel is gone or the id has already been used or cleared.
            if (!self || !self->replacingId_)
                return;
            // Takes the id and clears it in one step, so a second answer finds none and replaces
            // nothing.
            const QUuid replaced = *std::exchange(self->replacingId_, std::nullopt);
            // An empty pick leaves the file alone, with the id already cleared; of several files
            // only the first is used.
            if (!files.isEmpty())
                self->model_->replaceMaterial(replaced, files.first().toLocalFile());
        },
        [self = QPointer(this)](const QString&) {
            // A failed or cancelled pick forgets the replacement and says nothing.
            if (self)
                self->replacingId_.reset();
        });
}

} // namespace sorvel

#include "moc_MaterialPreparationPanel.cpp"
