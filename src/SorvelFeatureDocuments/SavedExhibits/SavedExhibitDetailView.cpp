/*
 * Builds the screen for one saved exhibit, where its note and tags are edited, its page opened and
 * the exhibit removed. Edits stay local until saved: the note in its editor, the tags in
 * tagsDraft_, which the chips mirror. Saving and removing go through the library's view model,
 * whose changed signal brings back refresh(). That updates the title, source line and enabled
 * states but leaves the note and the draft alone, so a change in the library does not overwrite
 * what the learner is typing.
 */
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitDetailView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitContentView.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitRow.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitsLibraryViewModel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace {

QString docText(const char* source) { return QCoreApplication::translate("Documents", source); }

using namespace Theme::Typography;

ThemedText* heading(const QString& title)
{
    return new ThemedText(title, [] { return headline().font(); }, Theme::Colors::textPrimary());
}

} // namespace

// The id and the tags are read from input_, as the parameter has been moved from by then. This
// relies on input_ being declared before both members, because members are initialised in order of
// declaration.
SavedExhibitDetailView::SavedExhibitDetailView(Input input, SavedExhibitsLibraryViewModel& viewModel, QWidget* parent)
    : QWidget(parent), input_(std::move(input)), viewModel_(viewModel), exhibitId_(input_.exhibit.id()),
      tagsDraft_(input_.exhibit.tags)
{
    setObjectName(QStringLiteral("exhibits.detail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    title_ = new ThemedText(QString(), [] { return Theme::Typography::font(TextStyle::title3, Design::default_, Weight::semibold); },
                            Theme::Colors::textPrimary());
    title_->setObjectName(QStringLiteral("exhibits.detail.title"));
    place_ = new ThemedText(QString(), [] { return subheadline().font(); }, Theme::Colors::textSecondary());
    header->addWidget(title_);
    header->addWidget(place_);
    column->addLayout(header);

    // Gets the exhibit as it was when the screen opened, in the full form rather than the
    // thumbnail.
    auto* content = new SavedExhibitContentView(input_.exhibit, viewModel_, input_.images, false);
    content->setMinimumHeight(180);
    content->setMaximumHeight(420);
    column->addWidget(new SorvelGlassSurfaceModifier(content, SorvelGlassSurfaceStyle{
                                                                  .shape = SorvelShape::roundedRect(14),
                                                                  .tint = std::nullopt,
                                                                  .interactive = false,
                                                                  .fallback = SorvelGlassFallback::color(Theme::Colors::white()),
                                                                  .variant = SorvelGlassVariant::clear,
                                                              }));
    // Created for every exhibit; refresh() shows or hides it by the exhibit's truncated flag.
    truncated_ = new ThemedText(docText("Stored table content is truncated."), [] { return footnote().font(); },
                                Theme::Colors::warningText());
    truncated_->setObjectName(QStringLiteral("exhibits.detail.truncated"));
    column->addWidget(truncated_);

    auto* noteSection = new QVBoxLayout;
    noteSection->setSpacing(10);
    noteSection->addWidget(heading(docText("Note")));
    note_ = new QPlainTextEdit;
    note_->setObjectName(QStringLiteral("exhibits.detail.note"));
    // Set before textChanged is connected further down, so opening the screen does not cut a
    // stored note.
    note_->setPlainText(input_.exhibit.note.value_or(QString()));
    note_->setMinimumHeight(88);
    noteSection->addWidget(note_);
    auto* noteRow = new QHBoxLayout;
    noteRow->addStretch(1);
    saveNote_ = new SorvelButton(docText("Save note"), SorvelSecondaryButtonStyle{});
    saveNote_->setObjectName(QStringLiteral("exhibits.detail.saveNote"));
    noteRow->addWidget(saveNote_);
    noteSection->addLayout(noteRow);
    column->addLayout(noteSection);

    auto* tagSection = new QVBoxLayout;
    tagSection->setSpacing(10);
    tagSection->addWidget(heading(docText("Tags")));
    chips_ = new QWidget;
    chipsLayout_ = new QHBoxLayout(chips_);
    chipsLayout_->setContentsMargins(0, 0, 0, 0);
    chipsLayout_->setSpacing(8);
    tagSection->addWidget(chips_);
    auto* tagRow = new QHBoxLayout;
    tagRow->setSpacing(8);
    tagField_ = new QLineEdit;
    tagField_->setObjectName(QStringLiteral("exhibits.detail.tagField"));
    // The row takes what sorvelFieldStyle returns, while tagField_ stays the way to the text
    // itself.
    tagRow->addWidget(sorvelFieldStyle(tagField_), 1);
    addTag_ = new SorvelButton(docText("Add"), SorvelSecondaryButtonStyle{});
    addTag_->setObjectName(QStringLiteral("exhibits.detail.addTag"));
    saveTags_ = new SorvelButton(docText("Save"), SorvelSecondaryButtonStyle{});
    saveTags_->setObjectName(QStringLiteral("exhibits.detail.saveTags"));
    tagRow->addWidget(addTag_);
    tagRow->addWidget(saveTags_);
    tagSection->addLayout(tagRow);
    column->addLayout(tagSection);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    remove_ = new SorvelButton(docText("Remove"), SorvelSecondaryButtonStyle{});
    remove_->setObjectName(QStringLiteral("exhibits.detail.remove"));
    remove_->setSymbol(QStringLiteral("trash"));
    remove_->setRole(SorvelButton::Role::destructive);
    openPage_ = new SorvelButton(docText("Open page"), SorvelPrimaryButtonStyle{});
    openPage_->setObjectName(QStringLiteral("exhibits.detail.openPage"));
    openPage_->setSymbol(QStringLiteral("book"));
    actions->addWidget(remove_);
    actions->addStretch(1);
    actions->addWidget(openPage_);
    column->addLayout(actions);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        const QString typed = note_->toPlainText();
        const QString kept = SavedExhibitRules::limitedText(typed, SavedExhibitRules::maxNoteLength);
        // Setting the text raises textChanged again, and that nested pass ends once limitedText
        // leaves the text as it is. setPlainText also puts the cursor at the start, so it is moved
        // to the end for typing to go on; the undo history is lost with it.
        if (kept != typed) {
            note_->setPlainText(kept);
            note_->moveCursor(QTextCursor::End);
        }
    });
    connect(saveNote_, &QAbstractButton::clicked, this, [this] {
        // The exhibit is looked up at the click, so the update starts from the library's present
        // version and not from the one the screen opened with.
        viewModel_.updateNote(currentExhibit(), SavedExhibitRules::normalizedNote(note_->toPlainText()));
    });
    // Runs at every keystroke, since whether Add can be pressed depends on the text in the field.
    connect(tagField_, &QLineEdit::textChanged, this, &SavedExhibitDetailView::refresh);
    // Return in the field adds the tag and goes no further (it would press a button of the screen).
    tagField_->installEventFilter(this);
    connect(addTag_, &QAbstractButton::clicked, this, &SavedExhibitDetailView::addTag);
    connect(saveTags_, &QAbstractButton::clicked, this, [this] {
        // Saves the draft only; a tag still being typed in the field is not part of it until
        // added.
        viewModel_.updateTags(currentExhibit(), SavedExhibitRules::normalizedTags(tagsDraft_));
    });
    connect(remove_, &QAbstractButton::clicked, this, [this] {
        // Becomes null when the screen is destroyed, which is how the handler below can tell. The
        // handler uses no member of the screen: the callbacks, the id and the first version of the
        // exhibit are copied into it. The view model is held by plain pointer and has to live
        // until the removal ends.
        const QPointer<SavedExhibitDetailView> self(this);
        // The removal is not the screen's: it finishes, and reports, even after the screen went.
        viewModel_.remove(currentExhibit(), [self, onRemoved = input_.onRemoved, onClose = input_.onClose,
                                             model = &viewModel_, id = exhibitId_, initial = input_.exhibit](bool removed) {
            if (!removed)
                return;
            // The library may no longer hold the exhibit after its removal; the copy from the
            // opening of the screen is then reported.
            const SavedExhibit exhibit = model->exhibit(id).value_or(initial);
            if (onRemoved)
                onRemoved(exhibit);
            // Tested after onRemoved, which may itself have taken the screen down; there is then
            // nothing left to close.
            if (self && onClose)
                onClose();
        });
    });
    connect(openPage_, &QAbstractButton::clicked, this, [this] {
        if (input_.onOpenSource)
            input_.onOpenSource(currentExhibit());
    });
    connect(&viewModel_, &SavedExhibitsLibraryViewModel::changed, this, &SavedExhibitDetailView::refresh);
    // Both are called once by hand, as the title, the source line and the chips are still empty at
    // this point.
    refreshChips();
    refresh();
}

bool SavedExhibitDetailView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tagField_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addTag();
            // Consumed even when addTag refuses the tag, so the key never reaches the field or the
            // screen around it. Both the main Return key and Enter on the keypad count.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

SavedExhibit SavedExhibitDetailView::currentExhibit() const
{
    // The exhibit the screen was opened with stands in when the library does not hold this id, for
    // example after a removal.
    return viewModel_.exhibit(exhibitId_).value_or(input_.exhibit);
}

void SavedExhibitDetailView::addTag()
{
    // Return and the Add button both end up here, so the limit holds for either way.
    if (tagsDraft_.size() >= SavedExhibitRules::maxTags)
        return;
    const auto tag = SavedExhibitRules::normalizedTag(tagField_->text());
    // Duplicates are compared in normalized form, the form in which the draft gets new tags. A
    // refused text stays in the field to be corrected.
    if (!tag || tagsDraft_.contains(*tag))
        return;
    tagsDraft_.append(*tag);
    tagField_->clear();
    refreshChips();
    refresh();
}

// Rebuilds the whole row from tagsDraft_, so every change of the draft has to be followed by a
// call. Clicking a chip takes its tag out of the draft; the library hears of it only when the tags
// are saved.
void SavedExhibitDetailView::refreshChips()
{
    // takeAt hands the item over to the caller and does not delete its widget, so both are deleted
    // here. The stretch at the end is an item without a widget, for which deleting null does
    // nothing. An empty layout returns null and ends the loop.
    while (QLayoutItem* item = chipsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& tag : tagsDraft_) {
        auto* chip = new SorvelButton(tag, SorvelSecondaryButtonStyle{}, chips_);
        chip->setObjectName(QStringLiteral("exhibits.detail.tag.") + tag);
        chip->setSymbol(QStringLiteral("xmark"));
        connect(chip, &QAbstractButton::clicked, this, [this, tag] {
            tagsDraft_.removeAll(tag);
            refreshChips();
            refresh();
        });
        chipsLayout_->addWidget(chip);
    }
    // Was removed with the chips above, so it is added again; it takes the spare width and keeps
    // the chips together at the start of the row.
    chipsLayout_->addStretch(1);
}

void SavedExhibitDetailView::refresh()
{
    const SavedExhibit exhibit = currentExhibit();
    title_->setText(savedExhibitDisplayTitle(exhibit));
    place_->setText(savedExhibitSourceLine(exhibit));
    truncated_->setVisible(exhibit.truncated);
    // While a change to this exhibit is under way, another save or a removal cannot be started
    // from here. The note and the tag draft can still be edited.
    const bool pending = viewModel_.pendingIds().contains(exhibit.id());
    saveNote_->setEnabled(!pending);
    saveTags_->setEnabled(!pending);
    remove_->setEnabled(!pending);
    // At the limit the field is disabled, and its placeholder says why; removing a chip calls
    // refresh() and opens it again.
    const bool full = tagsDraft_.size() >= SavedExhibitRules::maxTags;
    tagField_->setEnabled(!full);
    tagField_->setPlaceholderText(full ? docText("Maximum tags reached") : docText("Add tag"));
    // Asks the same rule as addTag, so a text that normalizes to no tag cannot be added with the
    // button.
    addTag_->setEnabled(SavedExhibitRules::normalizedTag(tagField_->text()).has_value());
}

} // namespace sorvel
