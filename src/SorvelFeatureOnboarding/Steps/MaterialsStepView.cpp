/*
 * Builds every part of the materials step once, in the constructor, and from then on only shows,
 * hides and refills them. refresh() reads the draft, asks contentFor() which of the four parts
 * fits, and updates that part along with the two error lines at the bottom. The learner's actions
 * either edit the draft or hand files to the preparation model. Refusals and chooser failures come
 * back through callbacks into setImportError(), which stores the message and ends in refresh().
 */
#include "SorvelFeatureOnboarding/Steps/MaterialsStepView.h"

#include "SorvelDesignSystem/Lists/ScrollPlaceKeeper.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Support/UploadFileChooser.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingContainerViewModel.h"
#include "SorvelFeatureOnboarding/Materials/MaterialPreparationPanel.h"
#include "SorvelFeatureOnboarding/Pickers/StudyOptionPickerView.h"
#include "SorvelFeatureOnboarding/Steps/CurriculumMatchSection.h"
#include "SorvelFeatureOnboarding/Steps/OnboardingGoalDateView.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// The inset card of the step: padded 16 on a muted rounded plate.
class InsetCard : public QWidget {
public:
    explicit InsetCard(int spacing)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(spacing);
    }
    // The cast holds because the constructor installs a QVBoxLayout and nothing here replaces it.
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }

protected:
    // The colour is asked for at each paint rather than stored, so a repaint picks up the colour
    // that is current then.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(rect(), 14), C::surfaceMuted().current());
    }
};

// Order counts: [A, B] and [B, A] are different lists, so a mere reordering by the picker is still
// written to the draft.
bool sameSelections(const QList<OnboardingStudySelection>& left, const QList<OnboardingStudySelection>& right)
{
    return left == right;
}
} // namespace

// in_.preparation is used without a null check here, in refresh() and in the file handling, so the
// host must set it and keep it alive as long as the view is in use. The repositories are taken
// from its dependencies.
MaterialsStepView::MaterialsStepView(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs))
{
    setObjectName(QStringLiteral("onboarding.materials"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Kept in scroll_ as well, because showError() scrolls the page long after construction.
    auto* scroll = scroll_ = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The files' rows change height at each poll of their preparation.
    ScrollPlaceKeeper::install(scroll);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    header_ = new QWidget;
    auto* headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(6);
    headerColumn->addWidget(onboardingLabel(onboardingText("Your study materials"), TextStyle::title, Weight::bold, C::textPrimary()));
    headerColumn->addWidget(onboardingLabel(onboardingText("Upload your files or choose prepared study materials."), TextStyle::subheadline,
                                            Weight::regular, C::textSecondary()));
    column->addWidget(header_);

    // The choice: the PDFs, no material yet, or the catalogue.
    choice_ = new QWidget;
    auto* choiceColumn = new QVBoxLayout(choice_);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    choiceColumn->setSpacing(24);
    tile_ = new SorvelFileChooserTile(onboardingText("Choose PDFs"), onboardingText("Add every file you use · PDF up to 500 MB each"),
                                      [this] { choosePdfs(); });
    tile_->setObjectName(QStringLiteral("onboarding.materials.choose"));
    choiceColumn->addWidget(tile_);
    // Said before anything is chosen: what becomes of a PDF that is not read as sent.
    if (const auto& uploads = in_.preparation->dependencies().uploadsRepository)
        if (const std::optional<QString> note = uploads->pdfUploadNote()) {
            auto* line = onboardingLabel(*note, TextStyle::footnote, Weight::regular, C::textSecondary());
            line->setObjectName(QStringLiteral("onboarding.materials.pdfNote"));
            choiceColumn->addWidget(line);
        }
    // A secondary button across the column, its label at the leading edge like the tile's above it.
    auto* noPdf = new SorvelButton(onboardingText("No PDF yet"), [](const SorvelButton& button) {
        ButtonLook look = buttonLook(SorvelSecondaryButtonStyle{}, button);
        look.fullWidth = true;
        return look;
    });
    noPdf->setObjectName(QStringLiteral("onboarding.materials.noPdf"));
    noPdf->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(noPdf, &QAbstractButton::clicked, this, &MaterialsStepView::startWithoutMaterials);
    choiceColumn->addWidget(noPdf);
    // The picker works on the draft's selections through this binding. A write that equals what
    // the draft holds stops early, so applyStudyOptionSelections(), which also takes the current
    // time and zone, runs only for a real change.
    picker_ = new StudyOptionPickerView(
        Binding<QList<OnboardingStudySelection>>{
            [this] { return in_.context.read().studyOptionSelections; },
            [this](const QList<OnboardingStudySelection>& selections) {
                if (sameSelections(selections, in_.context.read().studyOptionSelections))
                    return;
                in_.context.edit([&](OnboardingDraft& draft) {
                    draft.applyStudyOptionSelections(selections, in_.context.now(), in_.context.zone);
                });
            },
        },
        in_.preparation->dependencies().onboardingRepository, in_.onCatalogAvailabilityChanged);
    choiceColumn->addWidget(picker_);
    column->addWidget(choice_);

    // Starting without materials.
    auto* without = new InsetCard(16);
    withoutMaterials_ = without;
    withoutMaterials_->setObjectName(QStringLiteral("onboarding.materials.withoutMaterials"));
    without->column()->addWidget(onboardingLabel(onboardingText("Start without materials"), TextStyle::body, Weight::semibold, C::textPrimary()));
    without->column()->addWidget(onboardingLabel(
        onboardingText("This creates an empty subject. It does not attach a public curriculum or any study files."), TextStyle::footnote,
        Weight::regular, C::textSecondary()));
    subjectName_ = new QLineEdit;
    subjectName_->setObjectName(QStringLiteral("onboarding.materials.subjectName"));
    subjectName_->setPlaceholderText(onboardingText("Subject or exam name"));
    subjectName_->setAccessibleName(onboardingText("Subject or exam name"));
    // textEdited fires for the learner's typing but not for setText(), so refresh() can fill the
    // field without writing back into the draft. The typed text goes to two places, the subject
    // name and the exam type, and the track is set with them; haveAPdf() takes all three back.
    connect(subjectName_, &QLineEdit::textEdited, this, [this](const QString& text) {
        in_.context.edit([&](OnboardingDraft& draft) { draft.noMaterialsSubjectName = text; });
        in_.context.edit([](OnboardingDraft& draft) { draft.studyTrack = OnboardingStudyTrack::professional_exam; });
        in_.context.edit([&](OnboardingDraft& draft) { draft.professionalExamType = text; });
    });
    without->column()->addWidget(sorvelFieldStyle(subjectName_));
    // This date view and the one under the imported details work on the same draft, so both show
    // the same goal date; only the part around them differs.
    withoutMaterialsDate_ = new OnboardingGoalDateView(in_.context, onboardingText("When is your exam?"));
    without->column()->addWidget(withoutMaterialsDate_);
    auto* havePdf = new SorvelButton(onboardingText("I have a PDF"), SorvelTextButtonStyle{});
    havePdf->setObjectName(QStringLiteral("onboarding.materials.havePdf"));
    connect(havePdf, &QAbstractButton::clicked, this, &MaterialsStepView::haveAPdf);
    without->column()->addWidget(havePdf, 0, Qt::AlignLeading);
    column->addWidget(withoutMaterials_);

    // PDF details imported before.
    details_ = new QWidget;
    auto* detailsColumn = new QVBoxLayout(details_);
    detailsColumn->setContentsMargins(0, 0, 0, 0);
    detailsColumn->setSpacing(24);
    auto* card = new InsetCard(10);
    auto* imported = new QHBoxLayout;
    imported->setSpacing(10);
    imported->addWidget(new SymbolView(QStringLiteral("checkmark.circle.fill"), onboardingFont(TextStyle::callout), C::success()));
    imported->addWidget(onboardingLabel(onboardingText("PDF details imported"), TextStyle::callout, Weight::semibold, C::textPrimary()), 1);
    card->column()->addLayout(imported);
    // Left empty here: refresh() fills it with one line per file name and rebuilds it when the
    // names change.
    detailNames_ = new QVBoxLayout;
    detailNames_->setSpacing(10);
    card->column()->addLayout(detailNames_);
    card->column()->addWidget(onboardingLabel(onboardingText("Your PDFs are attached to your subject."), TextStyle::footnote, Weight::regular,
                                              C::textSecondary()));
    detailsColumn->addWidget(card);
    detailsDate_ = new OnboardingGoalDateView(in_.context, onboardingText("When is your exam?"));
    detailsColumn->addWidget(detailsDate_);
    // The section gets the host's working callback directly, so its searches and confirmations are
    // reported without passing through this view.
    curriculum_ = new CurriculumMatchSection({.context = in_.context,
                                              .repository = in_.preparation->dependencies().onboardingRepository,
                                              .onWorkingChanged = in_.onWorkingChanged});
    detailsColumn->addWidget(curriculum_);
    column->addWidget(details_);

    panel_ = new MaterialPreparationPanel(in_.preparation);
    column->addWidget(panel_);

    preparationError_ = onboardingLabel({}, TextStyle::footnote, Weight::regular, C::destructive(), QStringLiteral("onboarding.materials.preparationErrorLine"));
    column->addWidget(preparationError_);
    importErrorText_ = onboardingLabel({}, TextStyle::footnote, Weight::regular, C::destructive(), QStringLiteral("onboarding.materials.importError"));
    column->addWidget(importErrorText_);
    column->addStretch(1);
    // The scroll area takes ownership of the page. Qt wants the page's layout in place before this
    // call, which is why it comes after the column is filled.
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Must stay last: refresh() touches nearly every widget pointer, and those have no value until
    // the lines above set them.
    refresh();
}

// The order of the tests is the precedence. A draft with files in its batch gives the panel even
// if noMaterialsYet is also true, and noMaterialsYet wins over materials recorded earlier. Only a
// draft with none of the three falls through to the choice.
MaterialsStepView::Content MaterialsStepView::contentFor(const OnboardingDraft& draft)
{
    if (!draft.materialBatch().isEmpty())
        return Content::panel;
    if (draft.noMaterialsYet)
        return Content::withoutMaterials;
    if (draft.hasMaterials())
        return Content::pdfDetails;
    return Content::choice;
}

void MaterialsStepView::refresh()
{
    // One reading serves the whole pass, so the parts shown and the values in them come from the
    // same state of the draft.
    const OnboardingDraft draft = in_.context.read();
    const Content was = shown_;
    shown_ = contentFor(draft);
    // The part that comes in place of the one the keyboard was in takes it (the chosen PDFs'
    // panel after "Choose PDFs"), so a keyboard learner goes on without a click.
    QWidget* focused = QApplication::focusWidget();
    // Worked out before any part is hidden, since hiding the part with the keyboard focus moves
    // that focus away. Three things must hold: the view is on screen, which rules out the
    // constructor's call, the part really changes, and the focus is either nowhere or inside this
    // view. A learner typing elsewhere in the window keeps their place.
    const bool landHere = isVisible() && was != shown_ && (!focused || isAncestorOf(focused));
    header_->setVisible(draft.materialBatch().isEmpty());
    choice_->setVisible(shown_ == Content::choice);
    tile_->setEnabled(!in_.preparation->isUploadingMaterials());
    // The picker and the panel are refreshed only while they show; the date views and the
    // curriculum section below are refreshed even when hidden.
    if (shown_ == Content::choice)
        picker_->refresh();
    withoutMaterials_->setVisible(shown_ == Content::withoutMaterials);
    const QString name = draft.noMaterialsSubjectName.value_or(QString());
    // Setting the text moves the cursor to the end, so it is done only when the text differs.
    // While the learner types, the draft already holds the same text and the cursor stays put. A
    // missing name counts as an empty field.
    if (subjectName_->text() != name)
        subjectName_->setText(name);
    withoutMaterialsDate_->refresh();
    details_->setVisible(shown_ == Content::pdfDetails);
    // The labels are rebuilt only when the list of names differs from the one last shown, so
    // repeated refreshes leave them alone.
    if (draft.materialFileNames != shownNames_) {
        shownNames_ = draft.materialFileNames;
        // takeAt(0) hands over the first item until it returns null. Deleting a layout item does
        // not delete its widget, so both are deleted, the widget first, because it is reached
        // through the item.
        while (QLayoutItem* item = detailNames_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString& fileName : shownNames_) {
            auto* line = onboardingLabel(fileName, TextStyle::footnote, Weight::regular, C::textSecondary());
            // One line per file: a long name does not wrap, so the card grows by the number of
            // files and not by the length of their names.
            line->setWrap(false);
            line->setMaximumLines(1);
            detailNames_->addWidget(line);
        }
    }
    detailsDate_->refresh();
    curriculum_->refresh();
    panel_->setVisible(shown_ == Content::panel);
    if (shown_ == Content::panel)
        panel_->refresh();
    const auto& preparationError = in_.preparation->preparationError();
    // The preparation error shows here only while the batch is empty. With files in the batch this
    // line stays hidden, even if the model still holds an error.
    showError(preparationError_, preparationError && draft.materialBatch().isEmpty() ? preparationError : std::nullopt);
    showError(importErrorText_, importError_);
    if (landHere) {
        QWidget* part = shown_ == Content::panel ? static_cast<QWidget*>(panel_)
                        : shown_ == Content::withoutMaterials ? withoutMaterials_
                        : shown_ == Content::pdfDetails ? details_ : choice_;
        // After the layout, when the part's controls are shown.
        QTimer::singleShot(0, part, [part] { KeyboardConventions::landIn(part, KeyboardConventions::firstTabStop(part)); });
    }
}

void MaterialsStepView::showError(ThemedText* line, const std::optional<QString>& error)
{
    // Tested before the line is changed below. isHidden() asks about the line's own flag, not
    // whether it is on screen, so a message already set does not count as new just because a
    // parent is hidden. Each refresh() comes through here: the same text a second time does not
    // scroll the page again, while a different text does.
    const bool arrives = error && (line->isHidden() || line->text() != *error);
    line->setVisible(error.has_value());
    line->setText(error.value_or(QString()));
    // A failure comes under the step's last part, which may lie below the fold: the page moves to
    // it, so the learner who acted above reads why nothing came. The keyboard stays where they
    // acted (Choose PDFs, to choose again), and their next key brings it into view.
    if (arrives)
        QTimer::singleShot(0, line, [scroll = QPointer(scroll_), line] {
            if (scroll && line->isVisible()) {
                scroll->ensureWidgetVisible(line, 0, 24);
                KeyboardConventions::holdWhereItShows(scroll);
            }
        });
}

// The single way to change importError_. No value clears the message, and the refresh() that
// follows brings the error line up to date in both cases.
void MaterialsStepView::setImportError(std::optional<QString> error)
{
    importError_ = std::move(error);
    refresh();
}

void MaterialsStepView::choosePdfs()
{
    // The tile is disabled during an upload, but haveAPdf() comes here too and does not pass
    // through the tile, so the check is repeated.
    if (in_.preparation->isUploadingMaterials())
        return;
    UploadFileChooser::shared().choose(
        this, UploadSourceKind::pdf,
        [self = QPointer(this)](const QList<QUrl>& files) {
            if (!self)
                return;
            QStringList paths;
            for (const QUrl& file : files)
                paths << file.toLocalFile();
            self->picked(paths);
        },
        [self = QPointer(this)](const QString& description) {
            if (self)
                self->setImportError(description);
        });
}

// The previous message is cleared before the import starts, so an old refusal does not stand
// beside new files. The answer may arrive later, when the view may be gone, and an answer without
// a refusal leaves the line hidden.
void MaterialsStepView::picked(const QStringList& paths)
{
    setImportError(std::nullopt);
    in_.preparation->importPicked(paths, [self = QPointer(this)](const std::optional<QString>& refusal) {
        if (self)
            self->setImportError(refusal);
    });
}

// The draft is edited first, because setImportError() also runs refresh(), which then picks the
// part from the edited draft and drops any message left from an earlier import.
void MaterialsStepView::startWithoutMaterials()
{
    in_.context.edit([&](OnboardingDraft& draft) { draft.startWithoutMaterials(in_.context.now(), in_.context.zone); });
    setImportError(std::nullopt);
}

// Takes back what the path without materials may have written: the name, track and exam type from
// the text field, and the goal and review dates from the date view. The chooser opens afterwards,
// so the draft stays cleared even if the learner cancels it.
void MaterialsStepView::haveAPdf()
{
    const auto& c = in_.context;
    c.edit([](OnboardingDraft& d) { d.publicCurriculumVertical.reset(); });
    c.edit([](OnboardingDraft& d) { d.noMaterialsYet = false; });
    c.edit([](OnboardingDraft& d) { d.noMaterialsSubjectName.reset(); });
    c.edit([](OnboardingDraft& d) { d.studyTrack.reset(); });
    c.edit([](OnboardingDraft& d) { d.professionalExamType.reset(); });
    // The exams are emptied through the draft's own setter, which is given the current time and
    // zone, whereas the fields around it are reset directly.
    c.edit([&](OnboardingDraft& d) { d.setUpcomingExams({}, c.now(), c.zone); });
    c.edit([](OnboardingDraft& d) { d.identityGoalDate.reset(); });
    c.edit([](OnboardingDraft& d) { d.reviewStartDate.reset(); });
    c.edit([](OnboardingDraft& d) { d.readingScheduleConfirmed = false; });
    c.edit([](OnboardingDraft& d) { d.pureLearningMode = false; });
    choosePdfs();
}

} // namespace sorvel

#include "moc_MaterialsStepView.cpp"
