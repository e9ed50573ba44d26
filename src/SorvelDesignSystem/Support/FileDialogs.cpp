#include "SorvelDesignSystem/Support/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTreeView>

namespace sorvel {

namespace {

// The folder the learner last took files from, for this run of the program.
QString& lastFolderUsed()
{
    static QString folder;
    return folder;
}

// Where a file dialog starts: the last folder used, else the learner's documents, else home;
// never the folder the program was started from, which Qt's own dialog falls back to.
QString startingFolder()
{
    for (const QString& folder : {lastFolderUsed(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

// Room for the detail view's columns whole (name, size, kind, date) beside the sidebar, inside the
// window it is over.
void sizeToShowColumns(QFileDialog* dialog)
{
    QSize size(920, 580);
    if (QWidget* over = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr)
        size = size.boundedTo(over->size() - QSize(48, 48)).expandedTo(QSize(640, 420));
    dialog->resize(size);
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
        details->header()->resizeSection(0, 320);
}

} // namespace

void openFileDialog(QFileDialog* dialog, std::function<void(const QList<QUrl>& files)> chosen)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setDirectory(startingFolder());
    dialog->setViewMode(QFileDialog::Detail);
    sizeToShowColumns(dialog);
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, chosen = std::move(chosen)] {
        const QList<QUrl> files = dialog->selectedUrls();
        if (!files.isEmpty() && files.first().isLocalFile())
            lastFolderUsed() = QFileInfo(files.first().toLocalFile()).absolutePath();
        if (!files.isEmpty() && chosen)
            chosen(files);
    });
    dialog->open();
}

} // namespace sorvel
