#pragma once

#include "SorvelDomain/Chat/ChatSendRecords.h"
#include "SorvelFeatureChat/Payload/ChatUiFileChoice.h"

#include <QSet>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>


namespace sorvel {

class ChatPanel;
class SorvelButton;
class SorvelKeyedBox;
class SymbolView;
class ThemedText;

// The tutor's question which files to search (and its offers under an answer): the files to tick,
// up to the card's limit (3 unless "max" says otherwise), "Don't ask again", and the three answers.
// Answered, it shrinks to "Searched: …"; overtaken by the learner's next message, to one line. In
// the change sheet (`changing`) the full card shows whatever the state. One answer at a time; a
// failure shows its sentence and keeps the ticks. Each form is made once and a tick, an answer or a
// new payload sets its values on it, so the keyboard stays on the control the learner is on; the
// answered card's keyboard goes on to `afterAnswer` (the composer, where the question is written
// next), not to the receipt, a line of text that offers nothing.
class FileSearchConfirmCard final : public QWidget {
    Q_OBJECT
public:
    // Sends the answer; `done` runs once on the GUI thread, with the failure or nothing.
    using Confirm = std::function<void(const ChatFileChoicePick& pick, bool dontAskAgain,
                                       std::function<void(std::exception_ptr)> done)>;

    struct Inputs {
        ChatUiFileChoice choice;
        bool changing = false;
        // The heading is spoken when the open card first shows.
        bool announcesArrival = false;
        Confirm onConfirm;
        // Where the keyboard goes once the card is answered and gives way to its receipt.
        std::function<QWidget*()> afterAnswer{};
    };

    explicit FileSearchConfirmCard(Inputs inputs, QWidget* parent = nullptr);

    // A new payload for the same card; the ticks, box, note and error stay.
    void setChoice(const ChatUiFileChoice& choice);
    void setAnnouncesArrival(bool announces) { inputs_.announcesArrival = announces; }
    const ChatUiFileChoice& choice() const { return inputs_.choice; }

    enum class Form { superseded, receipt, nothing, open };
    Form form() const;
    // The heading's title and subtitle.
    std::pair<QString, std::optional<QString>> heading() const;
    QSet<QString> effectiveSelection() const;
    QList<ChatFileRef> pickedFiles() const;
    qint64 cap() const;
    QString confirmTitle() const;
    const std::optional<QString>& note() const { return note_; }
    const std::optional<QString>& localError() const { return localError_; }
    bool isBusy() const { return busy_; }

    // "Searched: A, B, and C".
    static QString receiptText(const QStringList& files);
    // The line under a file: reading progress, a stale index, or the tutor's reason.
    static std::optional<QString> statusLine(const ChatUiFileChoice::Option& option);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSet<QString> defaultSelection() const;
    void toggle(const QString& id);
    void send(const ChatFileChoicePick& pick);
    void setNote(const std::optional<QString>& note);
    void render();
    void renderOpen();

    Inputs inputs_;
    std::optional<QSet<QString>> picked_;
    bool dontAskAgain_ = false;
    bool busy_ = false;
    std::optional<QString> localError_;
    std::optional<QString> note_;
    qsizetype pickedWhileBusy_ = 0;
    bool arrivalAnnounced_ = false;
    ThemedText* superseded_;
    ThemedText* receipt_;
    ChatPanel* card_;
    ThemedText* heading_;
    ThemedText* subtitle_;
    SorvelKeyedBox* rows_;
    SorvelButton* dontAsk_;
    SymbolView* dontAskMark_;
    ThemedText* noteLine_;
    SorvelButton* confirm_;
    SorvelButton* without_;
    SorvelButton* all_;
    ThemedText* error_;
};

} // namespace sorvel
