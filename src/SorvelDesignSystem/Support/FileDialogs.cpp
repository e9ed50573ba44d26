#include "SorvelDesignSystem/Support/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>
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
    auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details)
        return;
    details->header()->resizeSection(0, 320);
    // Size, type and date as wide as what they show, once a folder's entries are in (the model
    // reads them on a thread of its own), so none is cut while there is room beside them.
    const auto fit = [details] {
        for (int column = 1; column < details->header()->count(); ++column)
            details->resizeColumnToContents(column);
    };
    // Tied to the list: the dialog may be closed, and deleted, before the fitting comes round.
    const auto fitSoon = [details, fit] { QTimer::singleShot(0, details, fit); };
    if (auto* model = dialog->findChild<QFileSystemModel*>())
        QObject::connect(model, &QFileSystemModel::directoryLoaded, details, fitSoon);
    QObject::connect(dialog, &QFileDialog::directoryEntered, details, fitSoon);
}

// The files the learner typed into the dialog's name field ("a.pdf" "b.png", or one name), as paths
// in the dialog's folder. Qt's own dialog takes only those its filter lists: the rest are still
// the learner's choice, and the caller says why it does not take them.
QList<QUrl> typedFiles(const QFileDialog* dialog)
{
    const auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = field ? field->text().trimmed() : QString();
    if (text.isEmpty())
        return {};
    QStringList names;
    if (text.contains(QLatin1Char('"'))) {
        const QStringList parts = text.split(QLatin1Char('"'));
        for (qsizetype i = 1; i < parts.size(); i += 2)
            if (!parts.at(i).trimmed().isEmpty())
                names << parts.at(i);
    } else {
        names << text;
    }
    QList<QUrl> files;
    for (const QString& name : std::as_const(names))
        files << QUrl::fromLocalFile(QDir::cleanPath(dialog->directory().absoluteFilePath(name)));
    return files;
}

} // namespace

void openFileDialog(QFileDialog* dialog, std::function<void(const QList<QUrl>& files)> chosen)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setDirectory(startingFolder());
    dialog->setViewMode(QFileDialog::Detail);
    sizeToShowColumns(dialog);
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, chosen = std::move(chosen)] {
        QList<QUrl> files = dialog->selectedUrls();
        for (const QUrl& typed : typedFiles(dialog))
            if (!files.contains(typed))
                files << typed;
        if (!files.isEmpty() && files.first().isLocalFile())
            lastFolderUsed() = QFileInfo(files.first().toLocalFile()).absolutePath();
        if (!files.isEmpty() && chosen)
            chosen(files);
    });
    dialog->open();
}

} // namespace sorvel
