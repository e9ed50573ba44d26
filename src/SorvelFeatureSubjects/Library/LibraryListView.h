#pragma once

#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QMenu;
class QVBoxLayout;

namespace sorvel {

class LibraryViewModel;
class ThemedText;
struct LibraryListItem;
struct LibraryRow;

// The subject library as a list for the navigation menu: a search field, the last error, the
// folders with their subjects (each with its badge) and the subjects in no folder; under an opened
// subject its files with their plan state. A subject row opens the subject, a PDF row the PDF.
// Context menus rename and delete subjects, change a file's place in the plan and delete it, and
// create, rename, move, step and delete folders. Notices meant to be seen stand above the list until
// dismissed; the others are spoken. It loads on its first showing, on `reload` and on the Refresh key.
class LibraryListView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString& setId)> onOpenSubject{};
        std::function<void(const QString& setId, const SubjectTabPayload& payload)> onOpenFile{};
    };

    LibraryListView(LibraryViewModel& viewModel, Actions actions, QWidget* parent = nullptr);

    void reload();
    // The context menu of the row with this key ("folder:<id>", "subject:<id>", "file:<set>:<hash>"),
    // popped up at the row; the menu that is open, if any.
    QMenu* openMenu(const QString& key);
    QMenu* currentMenu() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Escape in an editor closes it unsaved.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void showNotice();
    QWidget* makeRow(const LibraryRow& row);
    QWidget* makeFolderEditor(const LibraryListItem& item);
    QWidget* makeSubjectEditor(const LibraryRow& row);
    void fillFolderMenu(QMenu* menu, const QString& folderId);
    void fillSubjectMenu(QMenu* menu, const QString& setId);
    void fillFileMenu(QMenu* menu, const QString& setId, const QString& fileHash);
    void addMoveTargets(QMenu* menu, int kind, const QString& id, const QString& name);
    void step(int kind, const QString& id, const QString& name, qint64 offset);
    void confirm(const QString& name, const QString& question, const QString& action, std::function<void()> confirmed);

    QPointer<LibraryViewModel> viewModel_;
    Actions actions_;
    QLineEdit* search_;
    ThemedText* error_;
    QWidget* noticeBar_;
    ThemedText* noticeText_;
    QVBoxLayout* rows_;
    QList<QWidget*> rowWidgets_;
    QPointer<QWidget> menu_;
    // What the open editors hold, kept across redraws.
    QString folderEditorText_;
    std::optional<QString> folderEditorError_;
    std::optional<QString> renamingSubject_;
    QString subjectEditorText_;
    std::optional<QString> subjectEditorError_;
    std::optional<quint64> shownNotice_;
    bool loaded_ = false;
};

} // namespace sorvel
