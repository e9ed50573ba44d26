#include "SorvelDesignSystem/Support/FileDialogs.h"

#include <QFileDialog>

namespace sorvel {

void openFileDialog(QFileDialog* dialog, std::function<void(const QList<QUrl>& files)> chosen)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, chosen = std::move(chosen)] {
        const QList<QUrl> files = dialog->selectedUrls();
        if (!files.isEmpty() && chosen)
            chosen(files);
    });
    dialog->open();
}

} // namespace sorvel
