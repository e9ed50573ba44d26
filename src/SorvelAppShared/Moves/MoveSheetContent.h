#pragma once

#include "SorvelDomain/SubjectBuild/SubjectMoves.h"

#include <QPointer>
#include <QWidget>
#include <exception>
#include <optional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace sorvel {

class MoveTracker;
class SorvelButton;
class ThemedText;

// What the move sheet holds: first the subjects to move into (searchable, grouped by folder, the
// source left out), then the server's proposal for the picked one with Confirm and Cancel, then
// "Moving… You can keep working." while the move runs. Refusals and failures stand on the card.
// Closing the sheet cancels a proposal still open.
class MoveSheetContent : public QWidget {
    Q_OBJECT
public:
    MoveSheetContent(MoveTracker& tracker, SubjectMoveRequest request, QWidget* parent = nullptr);
    ~MoveSheetContent() override;

protected:
    // The sheet goes (it hides before the tracker hears of it): a proposal still open is cancelled
    // while the tracker still knows its card.
    void hideEvent(QHideEvent* event) override;

private:
    void cancelOpenProposal();
    void refresh();
    void refreshTargets();
    void pick(const QString& setId, const QString& name);
    void confirm();
    void cancel();
    // A preview or decision that did not reach the server, or failed there.
    void failed(const std::exception_ptr& error);
    void showError(const QString& text);

    QPointer<MoveTracker> tracker_;
    SubjectMoveRequest request_;
    QLineEdit* search_;
    QWidget* picker_;
    QVBoxLayout* targets_;
    QScrollArea* targetsScroll_ = nullptr;
    SorvelButton* close_ = nullptr;
    QList<QWidget*> targetWidgets_;
    ThemedText* empty_;
    QWidget* card_;
    ThemedText* cardTitle_;
    ThemedText* cardLines_;
    ThemedText* status_;
    ThemedText* error_;
    SorvelButton* confirm_;
    SorvelButton* cancel_;
    std::optional<ChatActionProposal> proposal_;
    QString targetName_;
    bool busy_ = false;
    bool working_ = false;
};

} // namespace sorvel
