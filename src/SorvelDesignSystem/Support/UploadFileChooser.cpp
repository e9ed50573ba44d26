/*
 * Asks the learner for files through one process-wide chooser. A screen calls shared() and then
 * choose(); setShared() swaps in another chooser held in a single static slot.
 */
#include "SorvelDesignSystem/Support/UploadFileChooser.h"

#include "SorvelDesignSystem/Support/FileDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>

namespace sorvel {

namespace {

class FileDialogChooser final : public UploadFileChooser {
public:
    void choose(QWidget* parent, UploadSourceKind accepts, Chosen chosen, Failed) override
    {
        const bool deck = accepts == UploadSourceKind::ankiDeck;
        auto* dialog = new QFileDialog(parent, deck ? QCoreApplication::translate("Upload", "Choose Anki decks")
                                                    : QCoreApplication::translate("Upload", "Choose PDFs"));
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setNameFilter(deck ? QCoreApplication::translate("Upload", "Anki decks (*.apkg)")
                                   : QCoreApplication::translate("Upload", "PDF files (*.pdf)"));
        // Only the chosen callback is handed on, so this chooser reports no failure itself.
        openFileDialog(dialog, std::move(chosen));
    }
};

std::shared_ptr<UploadFileChooser>& installed()
{
    static std::shared_ptr<UploadFileChooser> chooser;
    return chooser;
}

} // namespace

UploadFileChooser& UploadFileChooser::shared()
{
    static FileDialogChooser dialog;
    // An empty slot falls back to the built-in dialog. Fetch the reference afresh after
    // setShared(), which may destroy the chooser it named.
    return installed() ? *installed() : dialog;
}

void UploadFileChooser::setShared(std::shared_ptr<UploadFileChooser> chooser) { installed() = std::move(chooser); }

} // namespace sorvel
