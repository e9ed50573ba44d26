#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace sorvel {

namespace {

constexpr int idRole = Qt::UserRole + 1;
constexpr int kindRole = Qt::UserRole + 2;
enum ItemKind { fileItemKind, chapterItemKind, rowItemKind };

QString browserTr(const char* text) { return QCoreApplication::translate("BookMap", text); }

} // namespace

SorvelBookMapBrowser::SorvelBookMapBrowser(BookMap map, SorvelBookMapMode mode, const QString& identity,
                                           const QTimeZone&, std::optional<SorvelBookMapPick> pick, OpenHandler onOpen,
                                           QWidget* parent)
    : QWidget(parent)
    , map_(std::move(map))
    , mode_(mode)
    , pick_(std::move(pick))
    , onOpen_(std::move(onOpen))
    , tree_(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("bookMap.browser.") + identity);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    tree_->setHeaderHidden(true);
    tree_->setEnabled(mode_ != SorvelBookMapMode::wait);
    const bool picking = mode_ == SorvelBookMapMode::pick && pick_;
    const bool pickChapters = picking && pick_->granularity == SorvelBookMapPick::Granularity::chapter;
    const QSet<QString> open = BookMapModel::openChapterIds(map_);
    const auto checkable = [&](QTreeWidgetItem* item, const QString& id) {
        item->setCheckState(0, pick_->selected.contains(id) ? Qt::Checked : Qt::Unchecked);
    };
    filling_ = true;
    for (const BookMapFile& file : map_.files) {
        auto* fileItem = new QTreeWidgetItem(tree_, {file.title.isEmpty() ? browserTr("Document") : file.title});
        fileItem->setData(0, idRole, file.fileHash);
        fileItem->setData(0, kindRole, fileItemKind);
        for (const BookMapChapter& chapter : file.chapters) {
            // The one untitled chapter of a file without chapters adds no level of its own.
            const bool grouped = !(file.chapterSource == BookMapChapterSource::flat && chapter.title.isEmpty());
            QTreeWidgetItem* parentItem = fileItem;
            if (grouped) {
                parentItem = new QTreeWidgetItem(fileItem, {chapter.title});
                parentItem->setData(0, idRole, chapter.id);
                parentItem->setData(0, kindRole, chapterItemKind);
                if (pickChapters)
                    checkable(parentItem, chapter.id);
            }
            for (const BookMapRow& row : chapter.rows) {
                auto* rowItem = new QTreeWidgetItem(parentItem, {row.title});
                rowItem->setData(0, idRole, row.id);
                rowItem->setData(0, kindRole, rowItemKind);
                if (picking && !pickChapters)
                    checkable(rowItem, row.id);
            }
            if (grouped)
                parentItem->setExpanded(open.contains(chapter.id));
        }
        fileItem->setExpanded(true);
    }
    filling_ = false;
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { itemChanged(item); });
    connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) {
        if (item->data(0, kindRole).toInt() == rowItemKind)
            openRow(item->data(0, idRole).toString());
    });
}

QTreeWidgetItem* SorvelBookMapBrowser::findItem(const QString& id, int kind) const
{
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, kindRole).toInt() == kind && (*it)->data(0, idRole).toString() == id)
            return *it;
    return nullptr;
}

QTreeWidgetItem* SorvelBookMapBrowser::rowItem(const QString& unitId) const { return findItem(unitId, rowItemKind); }

QTreeWidgetItem* SorvelBookMapBrowser::chapterItem(const QString& chapterId) const
{
    return findItem(chapterId, chapterItemKind);
}

void SorvelBookMapBrowser::openRow(const QString& unitId)
{
    if (mode_ != SorvelBookMapMode::browse || !onOpen_ || unitId.isEmpty())
        return;
    for (const BookMapFile& file : map_.files)
        for (const BookMapChapter& chapter : file.chapters)
            for (const BookMapRow& row : chapter.rows)
                if (row.id == unitId)
                    return onOpen_(file, row);
}

void SorvelBookMapBrowser::itemChanged(QTreeWidgetItem* item)
{
    if (filling_ || !pick_ || mode_ != SorvelBookMapMode::pick)
        return;
    const QString id = item->data(0, idRole).toString();
    if (id.isEmpty() || item->data(0, kindRole).toInt() == fileItemKind)
        return;
    if (item->checkState(0) == Qt::Checked)
        pick_->selected.insert(id);
    else
        pick_->selected.remove(id);
    if (pick_->onChange)
        pick_->onChange(pick_->selected);
}

SorvelBookMapUnavailable::SorvelBookMapUnavailable(std::function<void()> onRetry, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bookMap.unavailable"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(browserTr("The Book map couldn't load."), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* retry = new SorvelButton(browserTr("Try again"), SorvelSecondaryButtonStyle{}, this);
    retry->setObjectName(QStringLiteral("bookMap.retry"));
    connect(retry, &QAbstractButton::clicked, this, [onRetry = std::move(onRetry)] {
        if (onRetry)
            onRetry();
    });
    layout->addWidget(retry);
    layout->addStretch();
}

} // namespace sorvel
