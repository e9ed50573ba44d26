#include "SorvelFeatureChat/AttachmentPicker/ChatPdfChapterPickerView.h"

#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

ChatPdfChapterPickerView::ChatPdfChapterPickerView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.picker.chapters"));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(16, 16, 16, 16);
    rows_->setSpacing(8);
    render();
}

ChatPdfChapterPickerView::~ChatPdfChapterPickerView() { tasks_.cancelAll(); }

QString ChatPdfChapterPickerView::pageRange(const PdfChapter& chapter)
{
    return QCoreApplication::translate("Chat", "%1–%2").arg(chapter.startPage).arg(chapter.endPage);
}

void ChatPdfChapterPickerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (loaded_)
        return;
    loaded_ = true;
    load();
}

void ChatPdfChapterPickerView::load()
{
    loading_ = true;
    errorMessage_.reset();
    render();
    tasks_.add(runTask(
        this,
        [repository = inputs_.dependencies.uploadsRepository, setId = inputs_.setId, hash = inputs_.file.id] {
            if (!repository)
                throw SorvelError::notConfigured(QStringLiteral("Uploads"));
            return repository->fetchOutlines(setId, hash);
        },
        [this](const QList<PdfChapter>& chapters) {
            chapters_ = chapters;
            loading_ = false;
            render();
        },
        [this](const std::exception_ptr& error) {
            errorMessage_ = FeatureLog::userMessage(error);
            loading_ = false;
            render();
        }));
}

void ChatPdfChapterPickerView::render()
{
    clearLayout(rows_);
    if (loading_) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
        auto* text = chatText(QCoreApplication::translate("Chat", "Loading…"), TextStyle::footnote, Weight::regular,
                              Colors::textSecondary());
        text->setObjectName(QStringLiteral("chat.picker.chapters.loading"));
        row->addWidget(text, 1);
        rows_->addLayout(row);
    }
    if (errorMessage_) {
        auto* error = chatText(*errorMessage_, TextStyle::footnote, Weight::regular, Colors::dangerText());
        error->setObjectName(QStringLiteral("chat.picker.chapters.error"));
        rows_->addWidget(error);
    }
    for (const PdfChapter& chapter : chapters_) {
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(chatText(chapter.title, TextStyle::body, Weight::regular, Colors::textPrimary()), 1);
        auto* pages = chatText(pageRange(chapter), TextStyle::caption, Weight::regular, Colors::textSecondary());
        pages->setWrap(false);
        line->addWidget(pages);
        auto* button = new SorvelButton(chapter.title, chatRowLook([] { return Colors::surface(); }, QMarginsF(12, 8, 12, 8)));
        button->setContent(content);
        button->setObjectName(QStringLiteral("chat.picker.chapter.") + chapter.id);
        connect(button, &QAbstractButton::clicked, this, [this, chapter] {
            inputs_.onSelect(ChatAttachment{ChatAttachment::PdfChapter{
                .fileHash = inputs_.file.id, .chapterId = chapter.id, .outlineSource = QStringLiteral("toc"),
                .label = chapter.title, .startPage = chapter.startPage, .endPage = chapter.endPage}});
        });
        rows_->addWidget(button);
    }
    rows_->addStretch(1);
    showChatLayout(rows_);
}

} // namespace sorvel

#include "moc_ChatPdfChapterPickerView.cpp"
