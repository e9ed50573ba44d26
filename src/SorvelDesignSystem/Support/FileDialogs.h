#pragma once

#include <QList>
#include <QUrl>
#include <functional>

class QFileDialog;

namespace sorvel {

// Shows `dialog` window-modally, in the folder the learner last took files from (else their
// documents, else their home) and at a size that shows its columns whole, and, once the learner
// accepts it, answers the files taken (every name typed into its name field among them, also one
// its filter leaves out, for the caller to refuse by name), on the GUI thread; a cancelled dialog, or one accepted with nothing taken, answers nothing. The dialog
// deletes itself when it closes. The choice is read from the dialog after it was accepted because
// Qt's own dialog and the platform's ones report it through different signals (Qt's own never emits
// urlsSelected), while every one of them answers selectedUrls().
void openFileDialog(QFileDialog* dialog, std::function<void(const QList<QUrl>& files)> chosen);

} // namespace sorvel
