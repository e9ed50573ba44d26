#pragma once

#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QMenu;

namespace sorvel {

class LibraryViewModel;
class SorvelButton;
class SorvelDomainEventCenter;
class SorvelKeyedTree;
class ThemedText;
struct LibraryListItem;
struct LibraryRow;

// The subject library as a list for the navigation menu: a search field, the last error, the
// folders with their subjects (each with its badge) and the subjects in no folder; under an opened
// subject its files with their plan state. A subject row opens the subject, a PDF row the PDF.
// Context menus rename and delete subjects, change a file's place in the plan and delete it, and
// create, rename, move, step and delete folders. Notices meant to be seen stand above the list until
// dismissed; the others are spoken. It loads on its first showing, on `reload`, on the Refresh key
// and when the road says a subject's plan, cards, files or place changed.
//
// The rows are a keyed tree (SorvelKeyedTree), keyed by their row key, at their depth, and made
// once: a changed row changes in place (its name, badge, chevron, status), only rows that came or
// went are added or removed; the tree asks the view to open or fold a row (its chevron, Left and
// Right), and the keyboard on a row that folds away goes to the row folded over it, on a row that
// goes otherwise to the name of the row in its place (else the search).
class LibraryListView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString& setId)> onOpenSubject{};
        std::function<void(const QString& setId, const SubjectTabPayload& payload)> onOpenFile{};
    };

    LibraryListView(LibraryViewModel& viewModel, Actions actions, std::shared_ptr<SorvelDomainEventCenter> road = nullptr,
                    QWidget* parent = nullptr);

    void reload();
    // The context menu of the row with this key ("folder:<id>", "subject:<id>", "file:<set>:<hash>"),
    // popped up at the row; the menu that is open, if any.
    QMenu* openMenu(const QString& key);
    QMenu* currentMenu() const;
    // The notice's room, under the rows unless a host that scrolls the view lays it where it always
    // shows. It shows only with a notice, and a host lays it where nothing under the pointer moves
    // as it comes and goes (after the rows, or above the entries of a foot held to the window's
    // bottom); a gone notice's room stays only while its going would move the scrolled list.
    QWidget* noticeRoom() const { return noticeRoom_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Escape in an editor closes it unsaved.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Row;
    // What a row shows: the folder editor, a subject's name editor, or a row of the tree; keyed
    // "editor" for the folder editor, "rename:<row key>" for a subject's name editor, else by its
    // row key.
    struct Shown;

    void refresh();
    void showNotice();
    void letTheRoomGo();
    // Opens or folds the row of `key` (a subject's files are read as it opens).
    void openOrFold(const QString& key, bool open);
    Row* makeShown(const Shown& shown);
    void updateShown(Row& row, const Shown& shown);
    Row* makeRow(const LibraryRow& row);
    void updateRow(Row& parts, const LibraryRow& row);
    Row* makeFolderEditor(const LibraryListItem& item);
    Row* makeSubjectEditor(const LibraryRow& row);
    void showEditorError(Row& parts, const std::optional<QString>& sentence, const QString& name);
    void fillFolderMenu(QMenu* menu, const QString& folderId);
    void fillSubjectMenu(QMenu* menu, const QString& setId);
    void fillFileMenu(QMenu* menu, const QString& setId, const QString& fileHash);
    void addMoveTargets(QMenu* menu, int kind, const QString& id, const QString& name);
    void followTheMove(int kind, const QString& id);
    void step(int kind, const QString& id, const QString& name, qint64 offset);
    void confirm(const QString& name, const QString& question, const QString& action, std::function<void()> confirmed);

    QPointer<LibraryViewModel> viewModel_;
    Actions actions_;
    QLineEdit* search_;
    ThemedText* error_;
    QWidget* noticeRoom_;
    QWidget* noticeBar_;
    ThemedText* noticeText_;
    SorvelKeyedTree* rows_;
    QPointer<QWidget> menu_;
    std::optional<QString> folderEditorError_;
    std::optional<QString> renamingSubject_;
    QString subjectEditorText_;
    std::optional<QString> subjectEditorError_;
    std::optional<quint64> shownNotice_;
    QMetaObject::Connection roomWatch_;
    bool loaded_ = false;
};

} // namespace sorvel
