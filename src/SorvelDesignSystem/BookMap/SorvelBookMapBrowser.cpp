#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sorvel {

namespace {

constexpr int unitIdRole = Qt::UserRole + 1;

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
    filling_ = true;
    for (const BookMapFile& file : map_.files) {
        auto* fileItem = new QTreeWidgetItem(tree_, {file.title});
        for (const BookMapRow& row : file.rows) {
            auto* rowItem = new QTreeWidgetItem(fileItem, {row.title});
            rowItem->setData(0, unitIdRole, row.id);
            if (picking)
                rowItem->setCheckState(0, pick_->selected.contains(row.id) ? Qt::Checked : Qt::Unchecked);
        }
        fileItem->setExpanded(true);
    }
    filling_ = false;
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { itemChanged(item); });
    connect(tree_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item, int) { openRow(item->data(0, unitIdRole).toString()); });
}

QTreeWidgetItem* SorvelBookMapBrowser::rowItem(const QString& unitId) const
{
    for (int f = 0; f < tree_->topLevelItemCount(); ++f) {
        QTreeWidgetItem* file = tree_->topLevelItem(f);
        for (int r = 0; r < file->childCount(); ++r)
            if (file->child(r)->data(0, unitIdRole).toString() == unitId)
                return file->child(r);
    }
    return nullptr;
}

void SorvelBookMapBrowser::openRow(const QString& unitId)
{
    if (mode_ != SorvelBookMapMode::browse || !onOpen_ || unitId.isEmpty())
        return;
    for (const BookMapFile& file : map_.files)
        for (const BookMapRow& row : file.rows)
            if (row.id == unitId)
                return onOpen_(file, row);
}

void SorvelBookMapBrowser::itemChanged(QTreeWidgetItem* item)
{
    if (filling_ || !pick_ || mode_ != SorvelBookMapMode::pick)
        return;
    const QString id = item->data(0, unitIdRole).toString();
    if (id.isEmpty())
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
