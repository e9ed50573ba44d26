#include "SorvelFeatureChat/AttachmentPicker/ChatAttachmentPickerView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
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

QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    sorvelListBackground(scroll);
    return scroll;
}

} // namespace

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
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    back_ = new SorvelButton(chatTr("Back"), SorvelTextButtonStyle{}, this);
    back_->setSymbol(QStringLiteral("chevron.left"));
    back_->setObjectName(QStringLiteral("chat.picker.back"));
    connect(back_, &QAbstractButton::clicked, this, &ChatAttachmentPickerView::pop);
    header->addWidget(back_);
    title_ = chatText(QString(), TextStyle::headline, Weight::semibold, Colors::textPrimary(), this);
    title_->setAlignment(Qt::AlignCenter);
    header->addWidget(title_, 1);
    auto* close = new SorvelButton(chatTr("Close"), SorvelTextButtonStyle{}, this);
    close->setObjectName(QStringLiteral("chat.picker.close"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (inputs_.onDismiss)
            inputs_.onDismiss();
    });
    header->addWidget(close);
    layout->addLayout(header);

    stack_ = new QStackedWidget(this);
    auto* root = new QWidget;
    rows_ = new QVBoxLayout(root);
    rows_->setContentsMargins(16, 8, 16, 16);
    rows_->setSpacing(10);
    stack_->addWidget(scrolling(root));
    layout->addWidget(stack_, 1);
    titles_ << chatTr("Add to context");
    updateHeader();

    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, model_, &ChatAttachmentPickerViewModel::load);
    connect(model_, &ChatAttachmentPickerViewModel::changed, this, &ChatAttachmentPickerView::render);
    render();
}

void ChatAttachmentPickerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (loaded_)
        return;
    loaded_ = true;
    model_->load();
}

int ChatAttachmentPickerView::depth() const { return stack_->count(); }

void ChatAttachmentPickerView::push(QWidget* screen, const QString& title)
{
    stack_->addWidget(scrolling(screen));
    stack_->setCurrentIndex(stack_->count() - 1);
    titles_ << title;
    updateHeader();
}

void ChatAttachmentPickerView::pop()
{
    if (stack_->count() <= 1)
        return;
    QWidget* top = stack_->widget(stack_->count() - 1);
    stack_->removeWidget(top);
    top->deleteLater();
    titles_.removeLast();
    updateHeader();
}

void ChatAttachmentPickerView::updateHeader()
{
    title_->setText(titles_.last());
    back_->setVisible(stack_->count() > 1);
}

void ChatAttachmentPickerView::choose(const ChatAttachment& attachment)
{
    // A second choice before the sheet has gone changes nothing.
    if (chosen_)
        return;
    chosen_ = true;
    inputs_.onSelect(attachment);
    if (inputs_.onDismiss)
        inputs_.onDismiss();
}

void ChatAttachmentPickerView::render()
{
    clearLayout(rows_);
    const auto note = [&](const QString& text, ThemeColor color, const char* name) {
        auto* line = chatText(text, TextStyle::footnote, Weight::regular, std::move(color));
        line->setObjectName(QString::fromLatin1(name));
        rows_->addWidget(line);
    };
    if (model_->isLoading()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
        auto* text = chatText(chatTr("Loading…"), TextStyle::footnote, Weight::regular, Colors::textSecondary());
        text->setObjectName(QStringLiteral("chat.picker.loading"));
        row->addWidget(text, 1);
        rows_->addLayout(row);
    }
    if (const auto& error = model_->errorMessage())
        note(*error, Colors::dangerText(), "chat.picker.error");
    if (const auto readiness = model_->readinessNote())
        note(*readiness, Colors::textSecondary(), "chat.picker.readiness");

    if (model_->fileCount() >= 2) {
        rows_->addWidget(new SorvelSectionHeader(chatTr("All files")));
        auto* all = new SorvelButton(chatTr("All files"), SorvelActionRowButtonStyle{});
        all->setSymbol(QStringLiteral("books.vertical"));
        all->setObjectName(QStringLiteral("chat.picker.allFiles"));
        connect(all, &QAbstractButton::clicked, this,
                [this] { choose(ChatAttachment{ChatAttachment::Corpus{QString(), chatTr("All files")}}); });
        rows_->addWidget(all);
    }

    rows_->addWidget(new SorvelSectionHeader(chatTr("PDFs")));
    if (model_->pdfs().isEmpty() && !model_->isLoading())
        note(chatTr("No PDFs uploaded yet."), Colors::textSecondary(), "chat.picker.noPdfs");
    for (const SetFile& file : model_->pdfs())
        rows_->addWidget(pdfRow(file));

    if (inputs_.showNotes) {
        rows_->addWidget(new SorvelSectionHeader(chatTr("Notes")));
        if (model_->documents().isEmpty() && !model_->isLoading())
            note(chatTr("No set documents yet."), Colors::textSecondary(), "chat.picker.noNotes");
        for (const SetDocumentListItem& document : model_->documents()) {
            const QString title = document.displayTitle();
            auto* content = new QWidget;
            auto* column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(2);
            column->addWidget(chatText(title, TextStyle::headline, Weight::semibold, Colors::textPrimary()));
            if (document.updatedAt) {
                column->addWidget(chatText(chatTr("Updated %1").arg(chatConversationTime(*document.updatedAt)), TextStyle::caption, Weight::regular,
                                           Colors::textSecondary()));
            }
            auto* button = new SorvelButton(title, chatRowLook([] { return Colors::surface(); }, QMarginsF(12, 8, 12, 8)));
            button->setContent(content);
            button->setObjectName(QStringLiteral("chat.picker.note.") + document.id);
            connect(button, &QAbstractButton::clicked, this, [this, document, title] {
                choose(ChatAttachment{ChatAttachment::SetDocument{document.fileHash.value_or(QString()), document.id, title}});
            });
            rows_->addWidget(button);
        }
    }
    rows_->addStretch(1);
    showChatLayout(rows_);
}

QWidget* ChatAttachmentPickerView::pdfRow(const SetFile& file)
{
    const std::optional<SetFileIngestStatus> status =
        file.ingestStatus(inputs_.dependencies.isReadingFile(inputs_.setId, file.id));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(chatText(file.fileName, TextStyle::headline, Weight::semibold, Colors::textPrimary()), 1);
    if (status) {
        auto* label = chatText(status->label, TextStyle::caption, Weight::semibold, toneColor(status->tone));
        label->setWrap(false);
        label->setObjectName(QStringLiteral("chat.picker.pdf.status"));
        line->addWidget(label);
    }
    column->addLayout(line);
    if (file.pageCount)
        column->addWidget(chatText(QCoreApplication::translate("Chat", "%Ln pages", nullptr, int(*file.pageCount)),
                                   TextStyle::caption, Weight::regular, Colors::textSecondary()));
    if (status && status->analysis)
        column->addWidget(chatText(status->analysis->label, TextStyle::caption, Weight::regular,
                                   status->analysis->kind == SetFileAnalysisMarkKind::failed ? Colors::warning()
                                                                                             : Colors::textSecondary()));
    auto* button = new SorvelButton(file.fileName, chatRowLook([] { return Colors::surface(); }, QMarginsF(12, 8, 12, 8)));
    button->setContent(content);
    button->setObjectName(QStringLiteral("chat.picker.pdf.") + file.id);
    button->setEnabled(!(status && status->indexState == SetFileIngestState::processing));
    connect(button, &QAbstractButton::clicked, this, [this, file] {
        push(new ChatPdfScopePickerView({.dependencies = inputs_.dependencies, .setId = inputs_.setId, .file = file,
                                         .onSelect = [this](const ChatAttachment& attachment) { choose(attachment); },
                                         .push = [this](QWidget* screen, const QString& title) { push(screen, title); }}),
             chatTr("Scope Options"));
    });
    return button;
}

} // namespace sorvel

#include "moc_ChatAttachmentPickerView.cpp"
