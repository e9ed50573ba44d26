// A tutor conversation of 300 messages (the answers in markdown with inline and display math) from
// the chat screen being shown to its rows painted, beside the same texts in plain QLabels in a
// scroll area. Wall clock, both sides alternating over the rounds; the ratio ours / bare is printed.
// Formulas show their source until they are typeset, so the time is the screen's own work.
//
// Usage: chat_conversation_bench [rounds]   (default 5)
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

using namespace sorvel;
using namespace sorvel::testing;

namespace {

constexpr int messageCount = 300;

QList<ChatMessage> conversation()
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

double ours(const std::shared_ptr<ChatRepository>& repository, const ChatViewModelServices& services)
{
    QElapsedTimer timer;
    timer.start();
    ChatView view({.dependencies = {.chatRepository = repository,
                                    .studyActivityRepository = std::make_shared<NoActivity>(),
                                    .realtimeClient = std::make_shared<NullTovoRealtimeClient>()},
                   .scope = ChatScope::subject(QStringLiteral("bench"), QStringLiteral("Chemistry")),
                   .options = {.conversationId = QStringLiteral("c1")},
                   .services = services,
                   .showsNewChat = false});
    view.resize(900, 1000);
    view.show();
    if (!processEventsUntil([&] { return view.viewModel()->screenState().messages.size() == messageCount &&
                                         view.row(QStringLiteral("m%1").arg(messageCount - 1)); },
                            std::chrono::seconds(60)))
        fail("the conversation never loaded");
    QCoreApplication::processEvents();
    view.repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

double bare(const QList<ChatMessage>& messages)
{
    QElapsedTimer timer;
    timer.start();
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    for (const ChatMessage& message : messages) {
        auto* label = new QLabel(message.text);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    scroll.setWidget(content);
    scroll.resize(900, 1000);
    scroll.show();
    QCoreApplication::processEvents();
    scroll.repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const QList<ChatMessage> messages = conversation();
    const auto repository = std::make_shared<Transcript>(std::make_shared<DemoChatRepository>(), messages);
    const ChatViewModelServices services{Clock::system(), RandomSource::system(), nullptr};
    ours(repository, services); // warm-up: fonts, symbols, the markdown tables
    bare(messages);
    std::vector<double> ratios, oursTimes, bareTimes;
    for (int round = 0; round < rounds; ++round) {
        double mine = 0;
        double theirs = 0;
        if (round % 2) {
            mine = ours(repository, services);
            theirs = bare(messages);
        } else {
            theirs = bare(messages);
            mine = ours(repository, services);
        }
        ratios.push_back(mine / theirs);
        oursTimes.push_back(mine);
        bareTimes.push_back(theirs);
    }
    bench::printRatios("300 messages, shown to first paint (ours / plain labels)", ratios);
    std::printf("  median ms: %.1f / %.1f\n", bench::median(oursTimes), bench::median(bareTimes));
    return 0;
}
