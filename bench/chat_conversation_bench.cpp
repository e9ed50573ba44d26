// A tutor conversation (the answers in markdown with inline and display math) from the chat screen
// being shown to its newest rows painted, at 300, 500, 1,000 and 2,000 messages, beside baselines
// of the same texts in QLabels in a scroll area of the screen's size, scrolled to the newest. The
// visible baselines take the screen's text face and the widths its rows give their texts (read off
// a screen shown first), so they show the messages the screen shows:
//  - plain labels of the newest messages that fill the viewport, each measured at the screen's
//    text width as it is made, newest first (what a list that makes only the rows it shows starts
//    with, as the screen does): the least work that shows those texts; it fits its viewport, so it
//    paints no scroll bar;
//  - the same messages drawn as the screen draws them (the text read by Qt's own markdown, on a
//    rounded bubble as wide as the screen's, with its padding): the same visible work done by Qt's
//    widgets; and those beside a scroll bar, as a list of a long conversation shows (the screen's
//    list shows its scroll bar);
//  - a plain label for every message in Qt's default face and the whole width, laid out whole
//    (which grows with the conversation).
// Wall and processor time of interleaved rounds in the common form of BenchSupport.h; the screen's
// first paint stays flat in the conversation's length. Formulas show their source until they are
// typeset; the shows after the first draw them from the memory cache of typeset formulas, as a
// return to the conversation does, so the time is the screen's own work.
//
// Usage: chat_conversation_bench [rounds [largest size]]   (default 5 rounds, up to 2,000)
//        chat_conversation_bench profile [messages [shows]]  (the screen alone, shown again and
//        again, for a profiler: nothing of the baselines in the samples)
#include "BenchSupport.h"
#include "ScrollAreaRoom.h"
#include "SorvelData/Repositories/DemoChatRepository.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/ForwardingChatRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Repositories/TovoRealtimeClient.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

using namespace sorvel;

namespace {

QList<ChatMessage> conversation(int messageCount)
{
    QList<ChatMessage> messages;
    const QDateTime start(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc());
    for (int i = 0; i < messageCount; ++i) {
        ChatMessage m;
        m.id = QStringLiteral("m%1").arg(i);
        m.createdAt = start.addSecs(i);
        if (i % 2 == 0) {
            m.role = ChatRole::user;
            m.text = QStringLiteral("Why does the rate in step %1 depend on the concentration squared?").arg(i);
        } else {
            m.role = ChatRole::assistant;
            m.text = QStringLiteral("For a **second-order** reaction the rate is $r = k[A]^2$, so doubling $[A]$ "
                                    "quadruples it (step %1).\n\n"
                                    "- integrate: $\\frac{1}{[A]} = \\frac{1}{[A]_0} + kt$\n"
                                    "- half-life: $t_{1/2} = \\frac{1}{k[A]_0}$\n\n"
                                    "$$\\int_0^t k\\,dt = \\int_{[A]_0}^{[A]} -\\frac{d[A]}{[A]^2}$$\n\n"
                                    "See *page 42* of your notes.")
                         .arg(i);
        }
        messages.append(m);
    }
    return messages;
}

class Transcript final : public ForwardingChatRepository {
public:
    Transcript(std::shared_ptr<ChatRepository> base, QList<ChatMessage> messages)
        : ForwardingChatRepository(std::move(base)), messages_(std::move(messages))
    {
    }
    QList<ChatMessage> listMessages(const QString&, const QString&) override { return messages_; }

private:
    QList<ChatMessage> messages_;
};

class NoActivity final : public StudyActivityRepository {
public:
    void recordEvent(const StudyActivityEvent&) override {}
    QList<StudyActivityEvent> loadRecentEvents(qint64) override { return {}; }
};

constexpr QSize viewSize(900, 1000);

std::unique_ptr<ChatView> ours(const std::shared_ptr<ChatRepository>& repository, const ChatViewModelServices& services,
                               qsizetype messageCount)
{
    auto view = std::make_unique<ChatView>(ChatView::Inputs{
        .dependencies = {.chatRepository = repository,
                         .studyActivityRepository = std::make_shared<NoActivity>(),
                         .realtimeClient = std::make_shared<NullTovoRealtimeClient>()},
        .scope = ChatScope::subject(QStringLiteral("bench"), QStringLiteral("Chemistry")),
        .options = {.conversationId = QStringLiteral("c1")},
        .services = services,
        .showsNewChat = false});
    view->resize(viewSize);
    view->show();
    // As the event loop runs: the load wakes it when it posts its result.
    bench::waitFor([&] { return view->viewModel()->screenState().messages.size() == messageCount &&
                                view->row(QStringLiteral("m%1").arg(messageCount - 1)); },
                   "chat_conversation_bench: the conversation never loaded");
    QCoreApplication::processEvents();
    view->repaint();
    return view;
}

QLabel* plainLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// How the screen lays a message out, read off a shown screen: the width of a bubble and of the
// text inside it, and the bubble's padding. The text's face is the screen's body face.
struct MessageRoom {
    int bubbleWidth = 0;
    int textWidth = 0;
    QMargins padding;
    QFont face;
};

MessageRoom roomOfMessages(const ChatView& view, qsizetype messageCount)
{
    MessageRoom room;
    room.face = Theme::Typography::body().font();
    const QWidget* row = view.row(QStringLiteral("m%1").arg(messageCount - 1));
    const QWidget* bubble = row ? row->findChild<QWidget*>(QStringLiteral("chat.bubble")) : nullptr;
    const QWidget* text = bubble ? bubble->findChild<QWidget*>(QStringLiteral("chat.message.text")) : nullptr;
    if (!text || !bubble->layout()) {
        std::fprintf(stderr, "chat_conversation_bench: the newest message shows no bubble with its text\n");
        std::exit(1);
    }
    room.bubbleWidth = bubble->width();
    room.textWidth = text->width();
    room.padding = bubble->layout()->contentsMargins();
    return room;
}

// A message's text as a plain label in the screen's face, as wide as the screen's text.
QLabel* plainLabel(const QString& text, const MessageRoom& room)
{
    QLabel* label = plainLabel(text);
    label->setFont(room.face);
    label->setFixedWidth(room.textWidth);
    return label;
}

// A message as the screen draws one: its text read as markdown in the screen's face, on a rounded
// bubble as wide as the screen's, with its padding.
class Bubble final : public QWidget {
public:
    Bubble(const QString& text, const MessageRoom& room)
    {
        auto* label = new QLabel(text);
        label->setTextFormat(Qt::MarkdownText);
        label->setWordWrap(true);
        label->setFont(room.face);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(room.padding);
        layout->addWidget(label);
        setFixedWidth(room.bubbleWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().alternateBase());
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

void showAtNewest(QScrollArea& scroll)
{
    scroll.resize(viewSize);
    scroll.show();
    QCoreApplication::processEvents();
    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
    scroll.repaint();
}

// The newest messages, until they fill the viewport: plain labels, or drawn as the screen draws
// them; with `scrollBar`, beside the scroll bar a list that long shows (the screen shows one for any
// conversation taller than its view).
enum class Drawn { plain, asTheScreen };

std::unique_ptr<QScrollArea> bareVisible(const QList<ChatMessage>& messages, const MessageRoom& room, Drawn drawn,
                                         bool scrollBar = false)
{
    auto scroll = std::make_unique<QScrollArea>();
    scroll->setWidgetResizable(true);
    scroll->resize(viewSize);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    const QMargins margins = column->contentsMargins();
    const int height = bench::roomOf(*scroll, scrollBar).height();
    int filled = margins.top() + margins.bottom();
    QList<QWidget*> rows;
    for (qsizetype i = messages.size() - 1; i >= 0 && filled < height; --i) {
        const QString& text = messages.at(i).text;
        QWidget* row = drawn == Drawn::plain ? static_cast<QWidget*>(plainLabel(text, room)) : new Bubble(text, room);
        filled += row->heightForWidth(row->maximumWidth()) + column->spacing();
        rows.prepend(row);
    }
    if (scrollBar) {
        // The older messages' room above, not made, as the screen's list keeps it: the scroll
        // bar shows a long conversation.
        column->addStretch(1);
        content->setMinimumHeight(int(messages.size()) * 100);
    }
    for (QWidget* row : std::as_const(rows))
        column->addWidget(row);
    scroll->setWidget(content);
    showAtNewest(*scroll);
    return scroll;
}

// A label for every message.
std::unique_ptr<QScrollArea> bare(const QList<ChatMessage>& messages)
{
    auto scroll = std::make_unique<QScrollArea>();
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    for (const ChatMessage& message : messages)
        column->addWidget(plainLabel(message.text));
    scroll->setWidget(content);
    showAtNewest(*scroll);
    return scroll;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const ChatViewModelServices services{Clock::system(), RandomSource::system(), nullptr};
    if (argc > 1 && QByteArray(argv[1]) == "profile") {
        const int size = argc > 2 ? std::atoi(argv[2]) : 300;
        const int shows = argc > 3 ? std::atoi(argv[3]) : 200;
        const auto repository = std::make_shared<Transcript>(std::make_shared<DemoChatRepository>(), conversation(size));
        for (int i = 0; i < shows; ++i)
            ours(repository, services, size);
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int largest = argc > 2 ? std::atoi(argv[2]) : 2000;
    bool warm = false;
    MessageRoom room;
    bench::printCostsHeader(rounds, 1);
    for (const int size : {300, 500, 1000, 2000}) {
        if (size > largest)
            break;
        const QList<ChatMessage> messages = conversation(size);
        const auto repository = std::make_shared<Transcript>(std::make_shared<DemoChatRepository>(), messages);
        if (!std::exchange(warm, true)) { // fonts, symbols, the markdown tables
            room = roomOfMessages(*ours(repository, services, size), size);
            bareVisible(messages, room, Drawn::plain);
            bareVisible(messages, room, Drawn::asTheScreen, true);
            bare(messages);
        }
        const auto against = [&](const char* baseline, auto&& theirs) {
            char label[96];
            std::snprintf(label, sizeof label, "%d messages to first paint / %s", size, baseline);
            bench::printCosts(label, bench::interleavedCosts(rounds, 1, [&] { return ours(repository, services, size); }, theirs));
        };
        against("visible plain labels", [&] { return bareVisible(messages, room, Drawn::plain); });
        against("visible bubbles", [&] { return bareVisible(messages, room, Drawn::asTheScreen); });
        against("visible bubbles, scroll bar", [&] { return bareVisible(messages, room, Drawn::asTheScreen, true); });
        against("all plain labels", [&] { return bare(messages); });
    }
    return 0;
}
