#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseFilterSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardBuckets.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollArea>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

bool containsCard(const FlashcardFileScope& scope, const FlashcardListItem& item)
{
    CardMeta meta;
    meta.id = item.id();
    meta.fileHash = item.fileHash();
    return scope.contains(meta);
}

QWidget* sectionTitle(const QString& text)
{
    return new ThemedText(text, flashcardsFont(TextStyle::footnote, Weight::semibold), C::textSecondary());
}

} // namespace

FlashcardBrowseFilterSheet::FlashcardBrowseFilterSheet(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("flashcards.filter"));
    setMinimumSize(420, 480);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 16);
    auto* bar = new QHBoxLayout;
    clear_ = new SorvelButton(flashcardsText("Clear"), SorvelTextButtonStyle{}, this);
    clear_->setObjectName(QStringLiteral("flashcards.filter.clear"));
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        inputs_.file.set(std::nullopt);
        inputs_.statuses.set({});
        inputs_.tags.set({});
        refresh();
    });
    bar->addWidget(clear_);
    bar->addStretch();
    bar->addWidget(new ThemedText(flashcardsText("Filter"), flashcardsFont(TextStyle::headline, Weight::semibold), C::textPrimary()));
    bar->addStretch();
    auto* done = new SorvelButton(flashcardsText("Done"), SorvelTextButtonStyle{}, this);
    done->setObjectName(QStringLiteral("flashcards.filter.done"));
    connect(done, &QAbstractButton::clicked, this, [this] {
        if (inputs_.dismiss)
            inputs_.dismiss();
    });
    bar->addWidget(done);
    outer->addLayout(bar);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    choices_ = new QVBoxLayout;
    choices_->setSpacing(2);
    column->addLayout(choices_);
    column->addWidget(sectionTitle(flashcardsText("Tags")));
    tagSearch_ = new QLineEdit(body);
    tagSearch_->setObjectName(QStringLiteral("flashcards.filter.tagSearch"));
    tagSearch_->setPlaceholderText(flashcardsText("Filter tags…"));
    connect(tagSearch_, &QLineEdit::textChanged, this, [this] { rebuildTags(); });
    column->addWidget(tagSearch_);
    tagTree_ = new QTreeWidget(body);
    tagTree_->setObjectName(QStringLiteral("flashcards.filter.tags"));
    tagTree_->setColumnCount(2);
    tagTree_->setHeaderHidden(true);
    tagTree_->header()->setStretchLastSection(false);
    tagTree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tagTree_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    tagTree_->setMinimumHeight(160);
    connect(tagTree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (!updatingTree_)
            toggleTag(item->data(0, Qt::UserRole).toString());
    });
    column->addWidget(tagTree_, 1);
    noTagsSlot_ = new QVBoxLayout;
    column->addLayout(noTagsSlot_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    refresh();
}

SorvelButton* FlashcardBrowseFilterSheet::filterRow(const QString& name, bool selected, const QString& symbol,
                                                    const ThemeColor& symbolColor, const QString& title, qint64 count,
                                                    std::function<void()> tap)
{
    auto* button = new SorvelButton(QString(), SorvelPressedRowButtonStyle{}, this);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setChecked(selected);
    button->setAccessibleName(title);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    const auto body = flashcardsFont(TextStyle::body, Weight::regular);
    row->addWidget(new SymbolView(selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), body,
                                  selected ? C::accentText() : C::textTertiary()));
    if (!symbol.isEmpty())
        row->addWidget(new SymbolView(symbol, body, symbolColor));
    row->addWidget(new ThemedText(title, body, C::textPrimary()), 1);
    row->addSpacing(10);
    row->addWidget(new ThemedText(QString::number(count), body, C::textSecondary()));
    button->setContent(content);
    connect(button, &QAbstractButton::clicked, this, [this, tap] {
        tap();
        refresh();
    });
    return button;
}

void FlashcardBrowseFilterSheet::rebuildChoices()
{
    // A row may be the sender of the tap being handled.
    while (QLayoutItem* item = choices_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    const QList<FlashcardListItem>& items = inputs_.items;
    const std::optional<FlashcardFileScope> file = inputs_.file.get();
    if (inputs_.files.size() >= 2) {
        choices_->addWidget(sectionTitle(flashcardsText("File")));
        choices_->addWidget(filterRow(QStringLiteral("flashcards.filter.allFiles"), !file, {}, {}, flashcardsText("All files"),
                                      items.size(), [this] { inputs_.file.set(std::nullopt); }));
        for (qsizetype i = 0; i < inputs_.files.size(); ++i) {
            const FlashcardShelfTile& tile = inputs_.files[i];
            const qint64 count = std::count_if(items.cbegin(), items.cend(),
                                               [&](const FlashcardListItem& item) { return containsCard(tile.scope, item); });
            choices_->addWidget(filterRow(QStringLiteral("flashcards.filter.file.%1").arg(i), file == tile.scope, {}, {},
                                          tile.name, count, [this, scope = tile.scope] {
                                              inputs_.file.set(inputs_.file.get() == scope ? std::nullopt
                                                                                          : std::optional(scope));
                                          }));
        }
    }
    choices_->addWidget(sectionTitle(flashcardsText("Status")));
    const QSet<FlashcardBucketStyle> statuses = inputs_.statuses.get();
    static const char* const names[] = {"new", "due", "done", "buried", "suspended"};
    for (const FlashcardBucketStyle style : {FlashcardBucketStyle::new_, FlashcardBucketStyle::due, FlashcardBucketStyle::done,
                                             FlashcardBucketStyle::suspended, FlashcardBucketStyle::buried}) {
        const qint64 count = std::count_if(items.cbegin(), items.cend(), [style](const FlashcardListItem& item) { return item.status == style; });
        choices_->addWidget(filterRow(QStringLiteral("flashcards.filter.status.") + QLatin1String(names[int(style)]),
                                      statuses.contains(style), symbolName(style), listStatusColor(style),
                                      flashcardBucketTitle(style), count, [this, style] {
                                          QSet<FlashcardBucketStyle> next = inputs_.statuses.get();
                                          if (!next.remove(style))
                                              next.insert(style);
                                          inputs_.statuses.set(next);
                                      }));
    }
}

void FlashcardBrowseFilterSheet::toggleTag(const QString& tag)
{
    QSet<QString> next = inputs_.tags.get();
    if (!next.remove(tag))
        next.insert(tag);
    inputs_.tags.set(next);
    refresh();
}

void FlashcardBrowseFilterSheet::rebuildTags()
{
    updatingTree_ = true;
    tagTree_->clear();
    const QSet<QString> chosen = inputs_.tags.get();
    const auto add = [&](auto&& self, QTreeWidgetItem* parent, const FlashcardTagNode& node, const QString& title) -> void {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tagTree_);
        item->setText(0, title);
        item->setText(1, QString::number(node.count));
        item->setData(0, Qt::UserRole, node.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, chosen.contains(node.id) ? Qt::Checked : Qt::Unchecked);
        if (node.children && title == node.name) {
            for (const FlashcardTagNode& child : *node.children)
                self(self, item, child, child.name);
        }
    };
    const QString query = tagSearch_->text();
    if (query.trimmed().isEmpty()) {
        for (const FlashcardTagNode& node : FlashcardTagNode::tree(inputs_.items))
            add(add, nullptr, node, node.name);
    } else {
        for (const FlashcardTagNode& node : FlashcardTagFilter::matchingNodes(inputs_.items, query))
            add(add, nullptr, node, FlashcardTagFilter::displayPath(node.id));
    }
    updatingTree_ = false;
}

void FlashcardBrowseFilterSheet::refresh()
{
    rebuildChoices();
    // Marks change in place, so an expanded branch stays open.
    const QSet<QString> chosen = inputs_.tags.get();
    if (tagTree_->topLevelItemCount() == 0) {
        rebuildTags();
    } else {
        updatingTree_ = true;
        for (QTreeWidgetItemIterator it(tagTree_); *it; ++it)
            (*it)->setCheckState(0, chosen.contains((*it)->data(0, Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
        updatingTree_ = false;
    }
    if (noTags_) {
        noTags_->hide();
        noTags_->setParent(nullptr);
        noTags_->deleteLater();
        noTags_ = nullptr;
    }
    const qint64 untagged = FlashcardTagFilter::untaggedCount(inputs_.items);
    if (untagged > 0) {
        noTags_ = filterRow(QStringLiteral("flashcards.filter.noTags"), chosen.contains(untaggedTag()), {}, {},
                            flashcardsText("No tags"), untagged, [this] {
                                QSet<QString> next = inputs_.tags.get();
                                if (!next.remove(untaggedTag()))
                                    next.insert(untaggedTag());
                                inputs_.tags.set(next);
                            });
        noTagsSlot_->addWidget(noTags_);
    }
    clear_->setEnabled(inputs_.file.get() || !inputs_.statuses.get().isEmpty() || !chosen.isEmpty());
}

} // namespace sorvel

#include "moc_FlashcardBrowseFilterSheet.cpp"
