#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseRow.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardSuspendPresets.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardPlainText.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardFileDrawer.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"
#include "SorvelMarkdown/Views/MarkdownText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// Five years ahead reads as "until further notice".
constexpr qint64 buriedHorizonSeconds = 157'680'000;

QString shortDate(const QDateTime& date, const QTimeZone& zone)
{
    return QLocale().toString(date.toTimeZone(zone).date(), QStringLiteral("MMM d"));
}

QWidget* clamped(QWidget* text, const QFont& font, int lines)
{
    text->setMaximumHeight(QFontMetrics(font).lineSpacing() * lines + 4);
    return text;
}

} // namespace

QString FlashcardBrowseRow::statusText(const FlashcardListItem& item, const QDateTime& now, const QTimeZone& zone)
{
    const std::optional<CardMeta>& meta = item.card().meta;
    switch (item.status) {
    case FlashcardBucketStyle::new_:
        return flashcardsText("New");
    case FlashcardBucketStyle::due:
        return flashcardsText("Due now");
    case FlashcardBucketStyle::buried:
        return flashcardsText("Suspended");
    case FlashcardBucketStyle::done:
        if (!meta || !meta->reviewDetails)
            return flashcardsText("Done");
        return flashcardsText("Done · next %1")
            .arg(shortDate(meta->reviewDetails->card.dueTs.value_or(meta->reviewDetails->card.due), zone));
    case FlashcardBucketStyle::suspended:
        if (!meta || !meta->suspendedUntil || *meta->suspendedUntil >= now.addSecs(buriedHorizonSeconds))
            return flashcardsText("Buried");
        return flashcardsText("Buried until %1").arg(shortDate(*meta->suspendedUntil, zone));
    }
    return {};
}

FlashcardBrowseRow::FlashcardBrowseRow(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    const FlashcardListItem& item = inputs_.item;
    const QString id = item.id();
    setObjectName(QStringLiteral("flashcards.browse.item.") + id);
    setFocusPolicy(Qt::NoFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, inputs_.showsDivider ? 1 : 0);
    outer->setSpacing(10);
    if (inputs_.pageHeader) {
        auto* header = new QWidget(this);
        header->setObjectName(QStringLiteral("flashcards.list.pageHeader"));
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(0, 10, 0, 0);
        headerRow->setSpacing(10);
        auto* label = new ThemedText(FlashcardFileDrawer::pageTitle(*inputs_.pageHeader), flashcardsFont(TextStyle::footnote, Weight::bold),
                                     C::textSecondary(), header);
        label->setAccessibleDescription(QStringLiteral("heading"));
        headerRow->addWidget(label);
        auto* rule = new QFrame(header);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background: %1;").arg(C::border().current().name(QColor::HexArgb)));
        headerRow->addWidget(rule, 1);
        outer->addWidget(header);
    }

    auto* column = new QWidget;
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 12, 0, 12);
    lines->setSpacing(4);
    const MarkdownTheme theme = MarkdownTheme::fromTokens();
    const QString question = item.questionPreview.isEmpty() ? flashcardsText("Untitled card") : item.questionPreview;
    auto* questionText = new MarkdownText(question, TextStyle::subheadline, Weight::semibold, C::textPrimary().current(), theme);
    questionText->setObjectName(QStringLiteral("flashcards.browse.question"));
    lines->addWidget(clamped(questionText, Theme::Typography::font(TextStyle::subheadline), 2));
    if (inputs_.showsAnswer && !item.answerPreview.isEmpty()) {
        auto* answer = new MarkdownText(item.answerPreview, TextStyle::footnote, Weight::regular, C::textSecondary().current(), theme);
        answer->setObjectName(QStringLiteral("flashcards.browse.answer"));
        lines->addWidget(clamped(answer, Theme::Typography::font(TextStyle::footnote), 2));
    }
    auto* statusLine = new QHBoxLayout;
    statusLine->setSpacing(12);
    auto* statusGroup = new QHBoxLayout;
    statusGroup->setSpacing(4);
    const auto footnote = flashcardsFont(TextStyle::footnote, Weight::regular);
    statusGroup->addWidget(new SymbolView(symbolName(item.status), footnote, listStatusColor(item.status)));
    status_ = new ThemedText(statusText(item, inputs_.now, inputs_.zone), footnote, listStatusColor(item.status));
    status_->setObjectName(QStringLiteral("flashcards.browse.status"));
    statusGroup->addWidget(status_);
    statusLine->addLayout(statusGroup);
    if (inputs_.showsTags && !item.visibleTags.isEmpty()) {
        QStringList names;
        for (const QString& tag : item.visibleTags)
            names.append(tag.section(QStringLiteral("::"), -1));
        auto* tags = new ThemedText(names.join(QStringLiteral(", ")), footnote, C::textSecondary());
        tags->setObjectName(QStringLiteral("flashcards.browse.tags"));
        statusLine->addWidget(tags, 1);
    }
    statusLine->addStretch();
    lines->addLayout(statusLine);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(inputs_.isSelected ? 12 : 0);
    if (inputs_.isSelected) {
        auto* toggle = new SorvelButton(QString(), SorvelPressedRowButtonStyle{}, this);
        toggle->setObjectName(QStringLiteral("flashcards.browse.row.") + id);
        toggle->setCheckable(true);
        toggle->setChecked(*inputs_.isSelected);
        auto* content = new QWidget;
        auto* contentRow = new QHBoxLayout(content);
        contentRow->setContentsMargins(0, 0, 0, 0);
        contentRow->setSpacing(12);
        auto* mark = new SymbolView(*inputs_.isSelected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                                    flashcardsFont(TextStyle::title3, Weight::regular),
                                    *inputs_.isSelected ? C::accentText() : C::textTertiary());
        mark->setObjectName(QStringLiteral("flashcards.browse.mark"));
        contentRow->addWidget(mark);
        contentRow->addWidget(column, 1);
        toggle->setContent(content);
        toggle->setAccessibleName(question);
        connect(toggle, &QAbstractButton::clicked, this, [this] {
            if (inputs_.onToggle)
                inputs_.onToggle();
        });
        row->addWidget(toggle, 1);
    } else {
        auto* open = new SorvelButton(QString(), SorvelPressedRowButtonStyle{}, this);
        open->setObjectName(QStringLiteral("flashcards.browse.row.") + id);
        open->setContent(column);
        open->setAccessibleName(question);
        connect(open, &QAbstractButton::clicked, this, [this] {
            if (inputs_.onOpen)
                inputs_.onOpen(false);
        });
        row->addWidget(open, 1);
        const Flashcard& card = item.card();
        if (FlashcardPlainText::isEditable(card)) {
            auto* edit = new SorvelButton(QString(), SorvelGhostButtonStyle{}, this);
            edit->setObjectName(QStringLiteral("flashcards.browse.edit.") + id);
            edit->setSymbol(QStringLiteral("pencil"));
            edit->setAccessibleName(flashcardsText("Edit card"));
            edit->setFixedSize(44, 44);
            connect(edit, &QAbstractButton::clicked, this, [this] {
                if (inputs_.onOpen)
                    inputs_.onOpen(true);
            });
            row->addWidget(edit);
        }
        actions_ = new SorvelButton(QString(), SorvelGhostButtonStyle{}, this);
        actions_->setObjectName(QStringLiteral("flashcards.browse.actions.") + id);
        actions_->setSymbol(QStringLiteral("ellipsis"));
        actions_->setAccessibleName(flashcardsText("Card actions"));
        actions_->setFixedSize(44, 44);
        connect(actions_, &QAbstractButton::clicked, this, &FlashcardBrowseRow::openActions);
        row->addWidget(actions_);
    }
    outer->addLayout(row);
    if (inputs_.deleting) {
        setEnabled(false);
        setAccessibleDescription(flashcardsText("Deleting..."));
        deletingMark_ = new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary(), this);
        deletingMark_->setObjectName(QStringLiteral("flashcards.browse.deleting.") + id);
    }
}

bool FlashcardBrowseRow::refresh(Inputs next)
{
    const Inputs& shown = inputs_;
    if (next.item != shown.item || next.isSelected != shown.isSelected || next.showsAnswer != shown.showsAnswer
        || next.showsTags != shown.showsTags || next.showsDivider != shown.showsDivider || next.pageHeader != shown.pageHeader
        || next.deleting != shown.deleting || next.zone != shown.zone)
        return false;
    inputs_ = std::move(next);
    const QString status = statusText(inputs_.item, inputs_.now, inputs_.zone);
    if (status_->text() != status)
        status_->setText(status);
    return true;
}

void FlashcardBrowseRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (deletingMark_) {
        const QSize size = deletingMark_->sizeHint();
        deletingMark_->setGeometry(width() - size.width() - 8, 8, size.width(), size.height());
        deletingMark_->raise();
    }
}

void FlashcardBrowseRow::fillActions(QMenu* menu) const
{
    const FlashcardBucketStyle status = inputs_.item.status;
    const auto send = [this](FlashcardStateChange change) {
        return [this, change] {
            if (inputs_.onChange)
                inputs_.onChange(change);
        };
    };
    if (status == FlashcardBucketStyle::suspended) {
        QAction* unbury = menu->addAction(flashcardsText("Unbury"));
        unbury->setObjectName(QStringLiteral("flashcards.browse.unbury"));
        unbury->setIcon(IconProvider::icon(QStringLiteral("tray.and.arrow.up")));
        connect(unbury, &QAction::triggered, this, send(FlashcardStateChange::unsuspend()));
    } else {
        QMenu* bury = menu->addMenu(flashcardsText("Bury"));
        bury->setObjectName(QStringLiteral("flashcards.browse.buryMenu"));
        bury->setIcon(IconProvider::icon(QStringLiteral("archivebox")));
        bury->setEnabled(status != FlashcardBucketStyle::buried);
        FlashcardSuspendPresets::sending(inputs_.onChange, inputs_.onPickSuspendDate).addTo(bury, inputs_.now, inputs_.zone);
    }
    if (status == FlashcardBucketStyle::buried) {
        QAction* unsuspend = menu->addAction(flashcardsText("Unsuspend"));
        unsuspend->setObjectName(QStringLiteral("flashcards.browse.unsuspend"));
        unsuspend->setIcon(IconProvider::icon(QStringLiteral("play.circle")));
        connect(unsuspend, &QAction::triggered, this, send(FlashcardStateChange::unbury()));
    } else {
        QAction* suspend = menu->addAction(flashcardsText("Suspend"));
        suspend->setObjectName(QStringLiteral("flashcards.browse.suspend"));
        suspend->setIcon(IconProvider::icon(QStringLiteral("pause.circle")));
        suspend->setEnabled(status != FlashcardBucketStyle::suspended);
        connect(suspend, &QAction::triggered, this, send(FlashcardStateChange::bury()));
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(flashcardsText("Delete…"));
    remove->setObjectName(QStringLiteral("flashcards.browse.delete"));
    remove->setIcon(IconProvider::icon(QStringLiteral("trash")));
    connect(remove, &QAction::triggered, this, [this] {
        if (inputs_.onDelete)
            inputs_.onDelete();
    });
}

void FlashcardBrowseRow::openActions()
{
    if (!actions_)
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("flashcards.browse.actionsMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillActions(menu);
    menu->popup(actions_->mapToGlobal(QPoint(0, actions_->height())));
}

void FlashcardBrowseRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Menu && actions_) {
        openActions();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FlashcardBrowseRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (inputs_.isSelected.value_or(false))
        painter.fillRect(rect(), C::accentTint().current());
    if (inputs_.deleting)
        painter.fillRect(rect(), QColor(C::background().current().red(), C::background().current().green(),
                                        C::background().current().blue(), 128));
    if (inputs_.showsDivider)
        painter.fillRect(QRect(0, height() - 1, width(), 1), C::surfaceSelected().current());
}

} // namespace sorvel

#include "moc_FlashcardBrowseRow.cpp"
