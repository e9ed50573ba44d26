#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

namespace sorvel {

// What an upload screen accepts.
enum class UploadSourceKind { pdf, ankiDeck };

// How the upload screen asks the learner for files: the system's file dialog (several PDFs, or
// several ".apkg" decks) unless a test puts its own chooser in.
class UploadFileChooser {
public:
    using Chosen = std::function<void(const QList<QUrl>& files)>;
    using Failed = std::function<void(const QString& description)>;

    virtual ~UploadFileChooser() = default;
    // Answers later, on the GUI thread; a cancelled dialog answers nothing.
    virtual void choose(QWidget* parent, UploadSourceKind accepts, Chosen chosen, Failed failed) = 0;

    static UploadFileChooser& shared();
    // Null restores the file dialog.
    static void setShared(std::shared_ptr<UploadFileChooser> chooser);
};

} // namespace sorvel
