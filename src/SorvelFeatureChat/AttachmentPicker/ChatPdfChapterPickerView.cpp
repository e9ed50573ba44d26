/*
 * Shows the outline chapters of one PDF as a column of rows and turns a click on a row into a
 * chapter attachment handed to onSelect. The first show event starts the read; its handlers store
 * chapters, error and loading flag in members, and render() brings the widgets in line with them.
 * Rows are keyed by chapter id, so a repeated render updates existing rows instead of rebuilding
 * them.
 */
#include "SorvelFeatureChat/AttachmentPicker/ChatPdfChapterPickerView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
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

#include <algorithm>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

ChatPdfChapterPickerView::ChatPdfChapterPickerView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.picker.chapters"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    loadingLine_ = new QWidget;
    auto* loading = new QHBoxLayout(loadingLine_);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(8);
    loading->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
    auto* text = chatText(QCoreApplication::translate("Chat", "Loading…"), TextStyle::footnote, Weight::regular,
                          Colors::textSecondary());
    text->setObjectName(QStringLiteral("chat.picker.chapters.loading"));
    loading->addWidget(text, 1);
    error_ = chatText(QString(), TextStyle::footnote, Weight::regular, Colors::dangerText());
    error_->setObjectName(QStringLiteral("chat.picker.chapters.error"));
    // The chapters by their ids, each set in place.
    rows_ = new SorvelKeyedBox;
    rows_->setSpacing(8);
    column->addWidget(loadingLine_);
    column->addWidget(error_);
    column->addWidget(rows_);
    column->addStretch(1);
    // Comes last because render() uses the loading line, the error text and the rows box; before
    // the first show it leaves the first two hidden and the box empty.
    render();
}

ChatPdfChapterPickerView::~ChatPdfChapterPickerView() { tasks_.cancelAll(); }

// Start page 12 and end page 30 give "12–30"; a one-page chapter at 7 gives "7–7".
QString ChatPdfChapterPickerView::pageRange(const PdfChapter& chapter)
{
    return QCoreApplication::translate("Chat", "%1–%2").arg(chapter.startPage).arg(chapter.endPage);
}

void ChatPdfChapterPickerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (loaded_)
        return;
    // Not reset anywhere, so one instance reads the outline on its first show; hiding and showing
    // it again keeps the chapters or the error it already has. A new read needs a new instance.
    loaded_ = true;
    load();
}

void ChatPdfChapterPickerView::load()
{
    loading_ = true;
    errorMessage_.reset();
    render();
    // The work lambda captures the repository, set id and file id by value and does not capture
    // the view, so it shares no members with the GUI thread. The two handlers after it do use the
    // view's members; the destructor cancels the tasks.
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

namespace {

// One chapter: its title and its pages, the whole row a button.
class ChapterRow final : public SorvelButton {
public:
    // Builds the row with empty labels; set() fills them, both for a new row and when an existing
    // one gets changed values.
    explicit ChapterRow(std::function<void()> onChoose)
        : SorvelButton(QString(), chatRowLook([] { return Colors::surface(); }, QMarginsF(12, 8, 12, 8)))
    {
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        title_ = chatText(QString(), TextStyle::body, Weight::regular, Colors::textPrimary());
        line->addWidget(title_, 1);
        pages_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
        // The page range stays on one line and keeps its own width, while the title, added with
        // stretch 1, takes the rest of the row.
        pages_->setWrap(false);
        line->addWidget(pages_);
        setContent(content);
        connect(this, &QAbstractButton::clicked, this, std::move(onChoose));
    }

    void set(const PdfChapter& chapter)
    {
        setObjectName(QStringLiteral("chat.picker.chapter.") + chapter.id);
        // The button's own text is kept equal to the title that the label inside it displays.
        setText(chapter.title);
        title_->setText(chapter.title);
        pages_->setText(ChatPdfChapterPickerView::pageRange(chapter));
    }

private:
    ThemedText* title_;
    ThemedText* pages_;
};

} // namespace

void ChatPdfChapterPickerView::render()
{
    loadingLine_->setVisible(loading_);
    error_->setText(errorMessage_.value_or(QString()));
    error_->setVisible(errorMessage_.has_value());
    rows_->setRows(
        chapters_, [](const PdfChapter& chapter) { return chapter.id; },
        [this](const PdfChapter& shown) {
            // Captures the id instead of the chapter, because the row can later be given new
            // values under the same id. The click looks the chapter up in chapters_ and so sends
            // the current title and pages; an id that is no longer listed sends nothing.
            auto* row = new ChapterRow([this, id = shown.id] {
                const auto chapter = std::find_if(chapters_.cbegin(), chapters_.cend(), [&](const PdfChapter& one) { return one.id == id; });
                if (chapter == chapters_.cend())
                    return;
                inputs_.onSelect(ChatAttachment{ChatAttachment::PdfChapter{
                    .fileHash = inputs_.file.id, .chapterId = chapter->id, .outlineSource = QStringLiteral("toc"),
                    .label = chapter->title, .startPage = chapter->startPage, .endPage = chapter->endPage}});
            });
            row->set(shown);
            return row;
        },
        [](ChapterRow& row, const PdfChapter& chapter) { row.set(chapter); });
}

} // namespace sorvel

#include "moc_ChatPdfChapterPickerView.cpp"
