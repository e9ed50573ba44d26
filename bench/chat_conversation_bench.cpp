// A tutor conversation (the answers in markdown with inline and display math) from the chat screen
// being shown to its newest rows painted, beside the same texts in plain QLabels in a scroll area,
// at 300, 500, 1,000 and 2,000 messages. Wall and processor time of interleaved rounds in the
// common form of BenchSupport.h; the screen's first paint stays flat in the conversation's length.
// Formulas show their source until they are typeset, so the time is the screen's own work.
//
// Usage: chat_conversation_bench [rounds [largest size]]   (default 5 rounds, up to 2,000)
#include "BenchSupport.h"
#include "SorvelData/Repositories/DemoChatRepository.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/ForwardingChatRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Repositories/TovoRealtimeClient.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

using namespace sorvel;
using namespace sorvel::testing;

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

void fail(const char* what)
{
    std::fprintf(stderr, "chat_conversation_bench: %s\n", what);
    std::exit(1);
}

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
    view->resize(900, 1000);
    view->show();
    if (!processEventsUntil([&] { return view->viewModel()->screenState().messages.size() == messageCount &&
                                         view->row(QStringLiteral("m%1").arg(messageCount - 1)); },
                            std::chrono::seconds(60)))
        fail("the conversation never loaded");
    QCoreApplication::processEvents();
    view->repaint();
    return view;
}

std::unique_ptr<QScrollArea> bare(const QList<ChatMessage>& messages)
{
    auto scroll = std::make_unique<QScrollArea>();
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    for (const ChatMessage& message : messages) {
        auto* label = new QLabel(message.text);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    scroll->setWidget(content);
    scroll->resize(900, 1000);
    scroll->show();
    QCoreApplication::processEvents();
    scroll->repaint();
    return scroll;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int largest = argc > 2 ? std::atoi(argv[2]) : 2000;
    const ChatViewModelServices services{Clock::system(), RandomSource::system(), nullptr};
    bool warm = false;
    bench::printCostsHeader(rounds, 1);
    for (const int size : {300, 500, 1000, 2000}) {
        if (size > largest)
            break;
        const QList<ChatMessage> messages = conversation(size);
        const auto repository = std::make_shared<Transcript>(std::make_shared<DemoChatRepository>(), messages);
        if (!std::exchange(warm, true)) { // fonts, symbols, the markdown tables
            ours(repository, services, size);
            bare(messages);
        }
        char label[80];
        std::snprintf(label, sizeof label, "%d messages to first paint / plain labels", size);
        bench::printCosts(label, bench::interleavedCosts(rounds, 1, [&] { return ours(repository, services, size); },
                                                         [&] { return bare(messages); }));
    }
    return 0;
}
