/*
 * Shows the sheet on which a chat attachment is picked, as a stack of scrolling pages under one
 * header. The root page's widgets are built once, and render() then sets them from the view model,
 * at construction and again on each change signal. Showing the sheet for the first time starts the
 * load. A PDF row pushes a scope page onto the stack, while the other rows pick directly; each way
 * of picking ends in choose(), which lets one choice through. The stack and the list of titles
 * grow and shrink together, and the header is refreshed after each step.
 */
#include "SorvelFeatureChat/AttachmentPicker/ChatAttachmentPickerView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureChat/AttachmentPicker/ChatAttachmentPickerViewModel.h"
#include "SorvelFeatureChat/AttachmentPicker/ChatPdfScopePickerView.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

namespace {

// The switch has no default, so a compiler can warn when a new tone is left out. The skipped tone
// leaves the switch to share the secondary colour with values outside the enum.
ThemeColor toneColor(SetFileIngestStatusTone tone)
{
    switch (tone) {
    case SetFileIngestStatusTone::processing:
        return Colors::warning();
    case SetFileIngestStatusTone::ready:
        return Colors::success();
    case SetFileIngestStatusTone::attention:
        return Colors::destructive();
    case SetFileIngestStatusTone::skipped:
        break;
    }
    return Colors::textSecondary();
}

// The scroll area takes ownership of the content and is itself returned without a parent, so the
// caller has to hand it to one; both callers here add it to the stack.
QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    // With the horizontal bar off, the content has to follow the viewport's width, which a
    // resizable widget does; otherwise what sticks out at the side could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    sorvelListBackground(scroll);
    return scroll;
}

} // namespace

// The order matters: the model exists before anything connects to it or renders from it,
// makeRoot() needs rows_, updateHeader() needs the stack, the title and the Back button, and
// render() needs the widgets that makeRoot() creates.
ChatAttachmentPickerView::ChatAttachmentPickerView(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.picker"));
    sorvelScreenStyle(this);
    setMinimumSize(420, 480);
    model_ = new ChatAttachmentPickerViewModel(inputs_.dependencies, inputs_.setId, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new SorvelSheetBar({.doneText = chatTr("Close"),
                                       .doneName = QStringLiteral("chat.picker.close"),
                                       .onDone =
                                           [this] {
                                               // Calling an empty std::function throws, so a sheet
                                               // given no onDismiss ignores the press here.
                                               if (inputs_.onDismiss)
                                                   inputs_.onDismiss();
                                           },
                                       .titleFont =
                                           [] {
                                               return Theme::Typography::font(TextStyle::headline, Theme::Typography::Design::default_,
                                                                              Weight::semibold);
                                           },
                                       .centresTitle = true},
                                      this);
    header->row()->setContentsMargins(12, 10, 12, 10);
    back_ = new SorvelButton(chatTr("Back"), SorvelTextButtonStyle{}, this);
    back_->setSymbol(QStringLiteral("chevron.left"));
    back_->setObjectName(QStringLiteral("chat.picker.back"));
    connect(back_, &QAbstractButton::clicked, this, &ChatAttachmentPickerView::pop);
    header->addLeadingWayOut(back_);
    title_ = header->title();
    // A level's name may be long (a subject, a file): it wraps rather than being cut.
    title_->setMaximumLines(0);
    layout->addWidget(header);

    stack_ = new QStackedWidget(this);
    auto* root = new QWidget;
    rows_ = new QVBoxLayout(root);
    rows_->setContentsMargins(16, 8, 16, 16);
    rows_->setSpacing(10);
    makeRoot();
    stack_->addWidget(scrolling(root));
    layout->addWidget(stack_, 1);
    // The root's title goes in before the first updateHeader(), which reads the last entry of this
    // list and must not find it empty.
    titles_ << chatTr("Add to context");
    updateHeader();

    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, model_, &ChatAttachmentPickerViewModel::load);
    connect(model_, &ChatAttachmentPickerViewModel::changed, this, &ChatAttachmentPickerView::render);
    // No load has been started by this view yet, so this first pass shows the model in its initial
    // state; later passes come from the changed signal.
    render();
}

// Show events come again whenever a hidden sheet is shown, so the flag keeps a return to the
// screen from loading a second time. The refresh shortcut calls the model directly and is not held
// back by it.
void ChatAttachmentPickerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (loaded_)
        return;
    loaded_ = true;
    model_->load();
}

// Counts the root page too, so it is 1 when nothing has been pushed.
int ChatAttachmentPickerView::depth() const { return stack_->count(); }

// Takes the screen over: it goes into a scroll area that the stack owns, and is destroyed with it
// on pop().
void ChatAttachmentPickerView::push(QWidget* screen, const QString& title)
{
    stack_->addWidget(scrolling(screen));
    // Adding a page to a stack that already has one does not show it, so the new last page is made
    // current here: after the first push the count is 2 and the index 1.
    stack_->setCurrentIndex(stack_->count() - 1);
    titles_ << title;
    updateHeader();
}

// The root page is never removed, so a call with only that page left does nothing.
void ChatAttachmentPickerView::pop()
{
    if (stack_->count() <= 1)
        return;
    QWidget* top = stack_->widget(stack_->count() - 1);
    // Removing the current last page makes the one before it current: with pages 0, 1 and 2, page
    // 2 goes and page 1 shows. The stack does not delete what it removes, hence the next step,
    // which waits for the event loop so that a handler still running inside the page can finish.
    stack_->removeWidget(top);
    top->deleteLater();
    titles_.removeLast();
    updateHeader();
}

// Has to run after both the stack and the titles have changed, since it reads the title from one
// and the depth from the other. Back is hidden at a depth of 1, where pop() would do nothing.
void ChatAttachmentPickerView::updateHeader()
{
    title_->setText(titles_.last());
    back_->setVisible(stack_->count() > 1);
}

// Every pick ends here, whether from the root page or from a pushed scope page. onSelect has to be
// set, as it is called unchecked, while onDismiss may be empty.
void ChatAttachmentPickerView::choose(const ChatAttachment& attachment)
{
    // A second choice before the sheet has gone changes nothing.
    if (chosen_)
        return;
    // Set before the callbacks run, so a pick made from within onSelect is already turned away. It
    // is never reset: one view gives at most one choice.
    chosen_ = true;
    inputs_.onSelect(attachment);
    if (inputs_.onDismiss)
        inputs_.onDismiss();
}

namespace {

// Hands back two things: the widget as the result and its layout through the reference, for the
// caller to fill. The widget owns the layout.
QWidget* rowContent(QVBoxLayout*& column)
{
    auto* content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    return content;
}

// The line starts empty; the row's set() gives it text or hides it.
ThemedText* caption(QVBoxLayout* column)
{
    auto* line = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
    column->addWidget(line);
    return line;
}

// One PDF: its name, its reading state, its pages and its analysis, the whole row a button that
// opens the file's scope options; set in place as the file's state moves.
class PdfRow final : public SorvelButton {
public:
    // Builds the labels without any file data, so set() has to run before the row is of use;
    // render() does so as it makes each row.
    explicit PdfRow(std::function<void(const SetFile&)> onOpen)
        : SorvelButton(QString(), chatRowLook([] { return Colors::surface(); }, QMarginsF(12, 8, 12, 8)))
    {
        QVBoxLayout* column = nullptr;
        QWidget* content = rowContent(column);
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        name_ = chatText(QString(), TextStyle::headline, Weight::semibold, Colors::textPrimary());
        line->addWidget(name_, 1);
        status_ = chatText(QString(), TextStyle::caption, Weight::semibold, Colors::textSecondary());
        status_->setWrap(false);
        status_->setObjectName(QStringLiteral("chat.picker.pdf.status"));
        line->addWidget(status_);
        column->addLayout(line);
        pages_ = caption(column);
        analysis_ = caption(column);
        setContent(content);
        // Reads file_ at the moment of the click, so a row that has been set again opens the
        // file's latest state and not the one it was made with.
        connect(this, &QAbstractButton::clicked, this, [this, onOpen = std::move(onOpen)] { onOpen(file_); });
    }

    // Can be called any number of times on the same row. Each optional part is shown or hidden on
    // every call, because a value present last time may be gone now; a hidden label keeps its old
    // text until it is next needed.
    void set(const SetFile& file, const std::optional<SetFileIngestStatus>& status)
    {
        file_ = file;
        setObjectName(QStringLiteral("chat.picker.pdf.") + file.id);
        setText(file.fileName);
        name_->setText(file.fileName);
        status_->setVisible(status.has_value());
        if (status) {
            status_->setText(status->label);
            status_->setColor(toneColor(status->tone));
        }
        pages_->setVisible(file.pageCount.has_value());
        // The count is passed as the plural number, so the translation picks the form and %Ln
        // writes it in the locale's digits.
        if (file.pageCount)
            pages_->setText(QCoreApplication::translate("Chat", "%Ln pages", nullptr, int(*file.pageCount)));
        // The analysis line needs both a status and an analysis mark in it, so a file without a
        // status never reaches the dereference below.
        const bool analysed = status && status->analysis;
        analysis_->setVisible(analysed);
        if (analysed) {
            analysis_->setText(status->analysis->label);
            analysis_->setColor(status->analysis->kind == SetFileAnalysisMarkKind::failed ? Colors::warning()
                                                                                          : Colors::textSecondary());
        }
        // Only a file whose index state is processing cannot be opened. With no status the inner
        // condition is false and the row stays enabled, and a failed analysis does not disable it
        // either.
        setEnabled(!(status && status->indexState == SetFileIngestState::processing));
    }

private:
    SetFile file_;
    ThemedText* name_;
    ThemedText* status_;
    ThemedText* pages_;
    ThemedText* analysis_;
};

// One set document: its title and when it last changed, the whole row a button that picks it.
class NoteRow final : public SorvelButton {
public:
    explicit NoteRow(std::function<void(const SetDocumentListItem&)> onChoose)
        : SorvelButton(QString(), chatRowLook([] { return Colors::surface(); }, QMarginsF(12, 8, 12, 8)))
    {
        QVBoxLayout* column = nullptr;
        QWidget* content = rowContent(column);
        title_ = chatText(QString(), TextStyle::headline, Weight::semibold, Colors::textPrimary());
        column->addWidget(title_);
        updated_ = caption(column);
        setContent(content);
        // As in PdfRow, the stored document is read on the click, so what is picked matches the
        // last set().
        connect(this, &QAbstractButton::clicked, this, [this, onChoose = std::move(onChoose)] { onChoose(document_); });
    }

    void set(const SetDocumentListItem& document)
    {
        document_ = document;
        const QString title = document.displayTitle();
        setObjectName(QStringLiteral("chat.picker.note.") + document.id);
        setText(title);
        title_->setText(title);
        // A document without a change time hides the line, so no "Updated" stands there without a
        // time.
        updated_->setVisible(document.updatedAt.has_value());
        if (document.updatedAt)
            updated_->setText(chatTr("Updated %1").arg(chatConversationTime(*document.updatedAt)));
    }

private:
    SetDocumentListItem document_;
    ThemedText* title_;
    ThemedText* updated_;
};

} // namespace

// Widgets appear from top to bottom in the order they are added, so moving a block here moves it
// on screen. Texts and visibility that depend on the model are left to render().
void ChatAttachmentPickerView::makeRoot()
{
    // Adds the line to the page as well as making it, so the place of each call decides where the
    // line stands.
    const auto note = [this](ThemeColor color, const char* name) {
        auto* line = chatText(QString(), TextStyle::footnote, Weight::regular, std::move(color));
        line->setObjectName(QString::fromLatin1(name));
        rows_->addWidget(line);
        return line;
    };
    loadingLine_ = new QWidget;
    auto* loading = new QHBoxLayout(loadingLine_);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(8);
    loading->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
    auto* text = chatText(chatTr("Loading…"), TextStyle::footnote, Weight::regular, Colors::textSecondary());
    text->setObjectName(QStringLiteral("chat.picker.loading"));
    loading->addWidget(text, 1);
    rows_->addWidget(loadingLine_);
    error_ = note(Colors::dangerText(), "chat.picker.error");
    readiness_ = note(Colors::textSecondary(), "chat.picker.readiness");

    allHeader_ = new SorvelSectionHeader(chatTr("All files"));
    rows_->addWidget(allHeader_);
    all_ = new SorvelButton(chatTr("All files"), SorvelActionRowButtonStyle{});
    all_->setSymbol(QStringLiteral("books.vertical"));
    all_->setObjectName(QStringLiteral("chat.picker.allFiles"));
    connect(all_, &QAbstractButton::clicked, this,
            [this] { choose(ChatAttachment{ChatAttachment::Corpus{QString(), chatTr("All files")}}); });
    rows_->addWidget(all_);

    rows_->addWidget(new SorvelSectionHeader(chatTr("PDFs")));
    noPdfs_ = note(Colors::textSecondary(), "chat.picker.noPdfs");
    noPdfs_->setText(chatTr("No PDFs uploaded yet."));
    // The files and documents by their ids, each set in place; the keyboard on one that goes
    // passes to the one in its place.
    pdfs_ = new SorvelKeyedBox;
    // The box lays out its own rows, so it takes over the page's spacing of 10 to keep the gaps
    // inside it equal to those around it.
    pdfs_->setSpacing(rows_->spacing());
    rows_->addWidget(pdfs_);

    notesHeader_ = new SorvelSectionHeader(chatTr("Notes"));
    rows_->addWidget(notesHeader_);
    noNotes_ = note(Colors::textSecondary(), "chat.picker.noNotes");
    noNotes_->setText(chatTr("No set documents yet."));
    notes_ = new SorvelKeyedBox;
    notes_->setSpacing(rows_->spacing());
    rows_->addWidget(notes_);
    // Takes up the spare height, so a short list stays at the top and is not spread over the page.
    rows_->addStretch(1);
}

// Sets the root page from the model alone, whatever was shown before, so it can run at any time
// after makeRoot(). Pushed pages are not touched, and the root goes on being updated beneath them.
void ChatAttachmentPickerView::render()
{
    const bool loading = model_->isLoading();
    loadingLine_->setVisible(loading);
    // A missing text both clears and hides its line, so an old error does not outlast the state it
    // came from.
    const auto note = [](ThemedText* line, const std::optional<QString>& text) {
        line->setText(text.value_or(QString()));
        line->setVisible(text.has_value());
    };
    note(error_, model_->errorMessage());
    note(readiness_, model_->readinessNote());
    // With 0 or 1 files the row for all of them is left out together with its header; from 2 on
    // both show.
    const bool offersAll = model_->fileCount() >= 2;
    allHeader_->setVisible(offersAll);
    all_->setVisible(offersAll);

    const QList<SetFile>& pdfs = model_->pdfs();
    // While loading, an empty list may only mean that nothing has arrived yet, so the "no PDFs"
    // line waits until loading is over.
    noPdfs_->setVisible(pdfs.isEmpty() && !loading);
    // Shared by new and kept rows, so both work out the status alike: from the file itself and
    // from whether the dependencies report it as being read right now.
    const auto setPdf = [this](PdfRow& row, const SetFile& file) {
        row.set(file, file.ingestStatus(inputs_.dependencies.isReadingFile(inputs_.setId, file.id)));
    };
    // Rows are matched by file id, so the id has to be unique within the list. The first function
    // gives the key, the second makes a row and fills it before returning it, and the last sets a
    // row that is already there.
    setChatRows(
        pdfs_, pdfs, [](const SetFile& file) { return file.id; },
        [this, setPdf](const SetFile& file) {
            auto* row = new PdfRow([this](const SetFile& opened) { openPdf(opened); });
            setPdf(*row, file);
            return row;
        },
        setPdf);

    // With notes turned off, an empty list stands in for the model's documents, so the box gets no
    // rows, and the header and the empty line are hidden by the same flag.
    const QList<SetDocumentListItem> documents = inputs_.showNotes ? model_->documents() : QList<SetDocumentListItem>();
    notesHeader_->setVisible(inputs_.showNotes);
    noNotes_->setVisible(inputs_.showNotes && documents.isEmpty() && !loading);
    setChatRows(
        notes_, documents, [](const SetDocumentListItem& document) { return document.id; },
        [this](const SetDocumentListItem& note) {
            auto* row = new NoteRow([this](const SetDocumentListItem& document) {
                // A document without a file hash is still pickable: the hash becomes an empty
                // string, and the id and title go along as usual.
                choose(ChatAttachment{ChatAttachment::SetDocument{document.fileHash.value_or(QString()), document.id,
                                                                   document.displayTitle()}});
            });
            row->set(note);
            return row;
        },
        [](NoteRow& row, const SetDocumentListItem& note) { row.set(note); });
}

// The page gets its way out through two callbacks. Its selection goes through choose() and so
// falls under the same single-choice rule, and its own push() adds to this stack, so Back leaves
// deeper pages one at a time. Both callbacks hold a plain pointer to this view, which owns the
// page through the stack.
void ChatAttachmentPickerView::openPdf(const SetFile& file)
{
    push(new ChatPdfScopePickerView({.dependencies = inputs_.dependencies, .setId = inputs_.setId, .file = file,
                                     .onSelect = [this](const ChatAttachment& attachment) { choose(attachment); },
                                     .push = [this](QWidget* screen, const QString& title) { push(screen, title); }}),
         chatTr("Scope Options"));
}

} // namespace sorvel

#include "moc_ChatAttachmentPickerView.cpp"
