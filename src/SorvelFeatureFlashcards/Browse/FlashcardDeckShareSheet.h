#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include <QPointer>
#include <QWidget>
#include <functional>

class QClipboard;
class QUrl;
class QVBoxLayout;

namespace sorvel {


class FlashcardListViewModel;
class ThemedText;

// Opens a web address the server handed us, over https only: anything else opens nothing and is
// logged without the address. Returns whether it was handed to the desktop.
bool openServerUrl(const QUrl& url, const char* event);

// The sheet that shows a deck's private share link and manages it: share or copy the link, update
// the published snapshot, delete the link. It keeps no share state of its own: it follows the
// list's view model and calls its share operations.
class FlashcardDeckShareSheet : public QWidget {
    Q_OBJECT
public:
    FlashcardDeckShareSheet(FlashcardListViewModel* viewModel, std::function<void()> close, QWidget* parent = nullptr);

    // Which part shows: "creating", "link" or "failure".
    QString state() const { return state_; }
    void refresh();
    void confirmRevoke();

private:
    FlashcardListViewModel* viewModel_;
    std::function<void()> close_;
    QVBoxLayout* body_ = nullptr;
    QString state_;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet revokeConfirm_;
};

} // namespace sorvel
