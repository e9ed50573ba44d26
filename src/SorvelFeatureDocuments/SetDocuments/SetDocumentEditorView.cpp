#include "SorvelFeatureDocuments/SetDocuments/SetDocumentEditorView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

QString editorTr(const char* text) { return QCoreApplication::translate("SetDocuments", text); }

// The body's frame: surface fill, a rounded outline, whatever it shows.
class BodyFrame : public QStackedWidget {
public:
    BodyFrame()
    {
        setMinimumHeight(240);
        setContentsMargins(8, 8, 8, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(C::borderStrong().current(), 1));
        painter.setBrush(C::surface().current());
        painter.drawRoundedRect(frame, 12, 12);
    }
};

QLineEdit* field(const QString& placeholder, const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    edit->setObjectName(name);
    edit->setFont(T::body().font());
    return edit;
}

} // namespace

SetDocumentEditorView::SetDocumentEditorView(SetDocumentEditorViewModel::Input input, QTimeZone zone, QWidget* parent)
    : QWidget(parent), model_(SetDocumentEditorViewModel::make(std::move(input))), zone_(std::move(zone))
{
    setObjectName(QStringLiteral("documents.editor"));
    setWindowTitle(editorTr("Document"));
    sorvelScreenStyle(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* bar = new QHBoxLayout;
    bar_ = bar;
    saved_ = new ThemedText(QString(), [] { return T::caption2().font(); }, C::textSecondary());
    saved_->setObjectName(QStringLiteral("documents.editor.saved"));
    bar->addWidget(saved_);
    // The room to spare stays on the bar, not on the label: Save keeps its place when "Saved" shows.
    bar->addStretch(1);
    save_ = new SorvelButton(editorTr("Save"), SorvelTextButtonStyle{});
    save_->setObjectName(QStringLiteral("documents.editor.save"));
    // The press never waits for the save.
    connect(save_, &QAbstractButton::clicked, this, [this] { model_->saveNow(); });
    // Off while it saves, the keyboard stays with it, not on the top of the window.
    KeyboardConventions::keepKeyboardWhileOff(save_);
    bar->addWidget(save_);
    column->addLayout(bar);

    error_ = new ThemedText(QString(), [] { return T::footnote().font(); }, C::destructive());
    error_->setObjectName(QStringLiteral("documents.editor.error"));
    column->addWidget(error_);

    title_ = field(editorTr("Title"), QStringLiteral("documents.editor.title"));
    tags_ = field(editorTr("Tags (comma-separated)"), QStringLiteral("documents.editor.tags"));
    column->addWidget(sorvelFieldStyle(title_));
    column->addWidget(sorvelFieldStyle(tags_));
    // A new note starts in its title; a saved one in its text, where the learner goes on writing.
    if (!model_->documentId())
        KeyboardConventions::markLanding(title_);
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_->setTitle(text);
        model_->scheduleAutosave();
    });
    connect(tags_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_->setTagsText(text);
        model_->scheduleAutosave();
    });

    auto* frame = new BodyFrame;
    body_ = frame;
    body_->setObjectName(QStringLiteral("documents.editor.body"));
    editor_ = new QPlainTextEdit;
    editor_->setObjectName(QStringLiteral("documents.editor.bodyText"));
    // Tab goes on to Save and the rest, as in every other field of the app.
    editor_->setTabChangesFocus(true);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setFont(T::body().font());
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (rendering_)
            return;
        model_->setBodyText(editor_->toPlainText());
        model_->scheduleAutosave();
    });
    body_->addWidget(editor_);
    if (model_->documentId())
        KeyboardConventions::markLanding(editor_);

    readOnly_ = new QWidget;
    readOnly_->setObjectName(QStringLiteral("documents.editor.readOnly"));
    auto* readColumn = new QVBoxLayout(readOnly_);
    readColumn->setContentsMargins(0, 0, 0, 0);
    readColumn->setSpacing(16);
    readColumn->addWidget(new ThemedText(
        editorTr("This document's formatting and media can't be edited here, so its text is shown to read. You can "
                 "change its title and tags."),
        [] { return T::callout().font(); }, C::textSecondary()));
    readColumn->addWidget(new ThemedText(editorTr("Text preview"), [] { return T::headline().font(); }, C::textPrimary()));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    preview_ = new QLabel;
    preview_->setObjectName(QStringLiteral("documents.editor.preview"));
    // Server text: shown as written, never as markup, and selectable to copy.
    preview_->setTextFormat(Qt::PlainText);
    preview_->setWordWrap(true);
    preview_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    preview_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    preview_->setFont(T::body().font());
    scroll->setWidget(preview_);
    readColumn->addWidget(scroll, 1);
    body_->addWidget(readOnly_);

    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("documents.editor.loading"));
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->addStretch();
    loadingRow->addWidget(new ActivityIndicator(ActivityIndicator::Size::regular, C::textSecondary()));
    loadingRow->addWidget(new ThemedText(editorTr("Loading document..."), [] { return T::body().font(); },
                                         C::textSecondary()));
    loadingRow->addStretch();
    loading_ = loading;
    body_->addWidget(loading_);
    empty_ = new QWidget;
    body_->addWidget(empty_);
    column->addWidget(body_, 1);

    connect(model_.get(), &SetDocumentEditorViewModel::changed, this, &SetDocumentEditorView::render);
    render();
}

// The model stays while a delay or a save holds it; the screen lets go of it here.
SetDocumentEditorView::~SetDocumentEditorView() { disconnect(model_.get(), nullptr, this, nullptr); }

void SetDocumentEditorView::addToBar(QWidget* item) { bar_->addWidget(item); }

void SetDocumentEditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    model_->load();
}

void SetDocumentEditorView::render()
{
    const SetDocumentEditorViewModel& model = *model_;
    rendering_ = true;
    error_->setText(model.errorMessage().value_or(QString()));
    error_->setVisible(model.errorMessage().has_value());
    if (title_->text() != model.title())
        title_->setText(model.title());
    if (tags_->text() != model.tagsText())
        tags_->setText(model.tagsText());
    // A saved note whose text is only read here opens on its title, the first thing it lets
    // the learner change, not on the "…" before it.
    if (model.documentId())
        KeyboardConventions::markLanding(title_, model.isReadyToEdit() && !model.canEditBody());
    title_->setEnabled(model.isReadyToEdit());
    tags_->setEnabled(model.isReadyToEdit());
    if (model.canEditBody()) {
        if (editor_->toPlainText() != model.bodyText()) {
            // The saved copy of the body may differ by its trimmed ends: the cursor stays where it was.
            // The body first shown puts it at the end, where the learner goes on writing.
            const bool first = editor_->document()->isEmpty();
            const int position = editor_->textCursor().position();
            editor_->setPlainText(model.bodyText());
            QTextCursor cursor = editor_->textCursor();
            cursor.setPosition(first ? int(model.bodyText().size()) : std::min(position, int(model.bodyText().size())));
            editor_->setTextCursor(cursor);
        }
        body_->setCurrentWidget(editor_);
    } else if (model.isReadyToEdit()) {
        preview_->setText(model.bodyText().isEmpty() ? editorTr("This document has no text preview.") : model.bodyText());
        body_->setCurrentWidget(readOnly_);
    } else if (model.isLoading()) {
        body_->setCurrentWidget(loading_);
    } else {
        body_->setCurrentWidget(empty_);
    }
    save_->setText(model.isSaving() ? editorTr("Saving...") : editorTr("Save"));
    save_->setEnabled(!model.isSaving() && model.isReadyToEdit());
    if (model.lastSavedAt())
        saved_->setText(editorTr("Saved %1").arg(LocaleText::dateAndTime(*model.lastSavedAt(), zone_, QLocale())));
    saved_->setVisible(model.lastSavedAt().has_value());
    rendering_ = false;
}

} // namespace sorvel

#include "moc_SetDocumentEditorView.cpp"
