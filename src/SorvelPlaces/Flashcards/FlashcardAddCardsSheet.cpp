/*
 * Builds a two-page sheet on which the learner picks how to add flashcards, and reports the pick
 * through a callback. The first page lists the ways; the second lists files for image occlusion
 * and is built only when there are several to choose from. Each final pick goes out through
 * onChoose_, while moving between the pages reports nothing. The file list is taken at
 * construction and decides both whether the occlusion row exists and whether its second page is
 * needed. A separate filter works out which of a set's files qualify for that list.
 */
#include "SorvelPlaces/Flashcards/FlashcardAddCardsSheet.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QCoreApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvel {

namespace {

// The default n of -1 means no count, so Qt leaves plural handling out. The comment is part of the
// translation lookup key, so changing it detaches the text from its existing translations.
QString localized(const char* text, const char* comment = nullptr, int n = -1)
{
    return QCoreApplication::translate("Flashcards", text, comment, n);
}

} // namespace

size_t qHash(const FlashcardAddCardsChoice& choice, size_t seed)
{
    // Only the file's id and name are mixed in, so two choices whose files differ in page count
    // alone share a hash and are told apart by equality.
    if (const auto& file = choice.file())
        return qHashMulti(seed, int(choice.kind()), file->id, file->fileName);
    return qHashMulti(seed, int(choice.kind()));
}

// listPage() reads files_, so the list has to be stored before the body runs.
FlashcardAddCardsSheet::FlashcardAddCardsSheet(QList<SetFile> occlusionFiles,
                                               std::function<void(const FlashcardAddCardsChoice&)> onChoose, QWidget* parent)
    : QWidget(parent), files_(std::move(occlusionFiles)), onChoose_(std::move(onChoose))
{
    setObjectName(QStringLiteral("flashcards.addCards.sheet"));
    pages_ = new QStackedWidget;
    list_ = listPage();
    // The first widget added to a QStackedWidget becomes the current one, so the sheet opens on
    // the list.
    pages_->addWidget(list_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
}

QWidget* FlashcardAddCardsSheet::listPage()
{
    auto* group = new SorvelRowGroup;
    // Makes the handler for a row that needs no further question. The choice is captured by value
    // because the handler runs long after listPage() has returned, and an empty onChoose_ is
    // skipped since calling an empty std::function throws.
    const auto choose = [this](FlashcardAddCardsChoice choice) {
        return [this, choice] {
            if (onChoose_)
                onChoose_(choice);
        };
    };
    group->addRow(new SorvelListRow({
        .icon = SorvelRowIcon::symbol(QStringLiteral("square.and.pencil")),
        .title = localized("New Card"),
        .meta = localized("Write the question and answer yourself.", "Add cards sheet: under New Card"),
        .showsChevron = true,
        .identifier = QStringLiteral("flashcards.addCards.newCard"),
        .onOpen = choose(FlashcardAddCardsChoice::newCard()),
    }));
    group->addRow(new SorvelListRow({
        .icon = SorvelRowIcon::symbol(QStringLiteral("sparkles")),
        .title = localized("Choose pages to generate"),
        .meta = localized("Choose the pages to cover; the cards land here, grouped by page, as they are made."),
        .showsChevron = true,
        .identifier = QStringLiteral("flashcards.addCards.generate"),
        .onOpen = choose(FlashcardAddCardsChoice::generate()),
    }));
    // Without files the row is left out, so its handler can rely on files_.first() and the file
    // page has at least two rows.
    if (!files_.isEmpty()) {
        group->addRow(new SorvelListRow({
            .icon = SorvelRowIcon::symbol(QStringLiteral("rectangle.dashed")),
            .title = localized("Image occlusion cards"),
            .meta = localized("Pick the figures you want cards for."),
            .showsChevron = true,
            .identifier = QStringLiteral("flashcards.addCards.occlusion"),
            .onOpen =
                [this] {
                    // One file leaves nothing to ask: it is reported at once. With three files the
                    // click opens a page of three rows instead.
                    if (files_.size() == 1) {
                        if (onChoose_)
                            onChoose_(FlashcardAddCardsChoice::occlusion(files_.first()));
                        return;
                    }
                    // Built on the first visit and kept in the stack, so going back and forth
                    // neither adds a second page nor rebuilds the rows.
                    if (!filePage_) {
                        filePage_ = filePage();
                        pages_->addWidget(filePage_);
                    }
                    pages_->setCurrentWidget(filePage_);
                },
        }));
    }
    group->addRow(new SorvelListRow({
        .icon = SorvelRowIcon::symbol(QStringLiteral("square.and.arrow.down")),
        .title = localized("Import Anki"),
        .meta = localized(".apkg files"),
        .showsChevron = true,
        .identifier = QStringLiteral("flashcards.addCards.importAnki"),
        .onOpen = choose(FlashcardAddCardsChoice::importAnki()),
    }));
    // One choice among rows: a single Tab stop that the arrows walk.
    KeyboardConventions::makeRowsOneTabStop(group);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(group);
    column->addStretch(1);
    return page;
}

QWidget* FlashcardAddCardsSheet::filePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("flashcards.addCards.files"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* back = new SorvelButton(localized("Image occlusion cards"), SorvelTextButtonStyle{});
    back->setSymbol(QStringLiteral("chevron.left"));
    back->setObjectName(QStringLiteral("flashcards.addCards.files.back"));
    connect(back, &QAbstractButton::clicked, this, &FlashcardAddCardsSheet::showList);
    column->addWidget(back, 0, Qt::AlignLeft);
    auto* group = new SorvelRowGroup;
    sorvelSetRowGroupFill(page, SorvelRowGroupFill::muted);
    for (const SetFile& file : std::as_const(files_)) {
        std::optional<QString> meta;
        // A file with no known page count gets no meta text rather than a count of zero.
        if (file.pageCount)
            meta = QCoreApplication::translate("Flashcards", "%Ln pages", nullptr, pluralCount(*file.pageCount));
        // The identifier ends in the file's id, so two files with the same name still have
        // distinct rows.
        group->addRow(new SorvelListRow({
            .icon = SorvelRowIcon::symbol(QStringLiteral("doc.text")),
            .title = file.fileName,
            .meta = meta,
            .showsChevron = true,
            .identifier = QStringLiteral("flashcards.addCards.occlusion.") + file.id,
            .onOpen =
                [this, file] {
                    if (onChoose_)
                        onChoose_(FlashcardAddCardsChoice::occlusion(file));
                },
        }));
    }
    KeyboardConventions::makeRowsOneTabStop(group);
    column->addWidget(group);
    column->addStretch(1);
    return page;
}

// Stays false for a single file, as the file page is then never built.
bool FlashcardAddCardsSheet::isChoosingOcclusionFile() const { return filePage_ && pages_->currentWidget() == filePage_; }

void FlashcardAddCardsSheet::showList() { pages_->setCurrentWidget(list_); }

// Keeps the files that can be offered for occlusion, in their given order. Of a ready PDF, a deck,
// a failed PDF and one still processing, only the first remains, and the sheet then skips its file
// page.
QList<SetFile> FlashcardAddCardsSheet::occlusionFiles(const QList<SetFile>& files,
                                                      const std::optional<DocumentsFeatureDependencies>& documents,
                                                      const QString& setId)
{
    // With no occlusion repository nothing is offered, whatever the files are.
    if (!documents || !documents->imageOcclusionRepository)
        return {};
    QList<SetFile> offered;
    for (const SetFile& file : files) {
        if (!file.isPdf() || file.isDeck() || file.ingestState == SetFileIngestState::failed)
            continue;
        // The status depends on whether the file is being read right now, so the result holds for
        // the moment of the call. A file without a status is still offered; only one whose index
        // is processing is held back.
        const auto status = file.ingestStatus(documents->isReadingFile(setId, file.id));
        if (status && status->indexState == SetFileIngestState::processing)
            continue;
        offered << file;
    }
    return offered;
}

} // namespace sorvel

#include "moc_FlashcardAddCardsSheet.cpp"
