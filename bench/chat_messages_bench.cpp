// Cost of reading a tutor message list as the chat does (the wire records decoded from the reply's
// bytes, then converted into chat messages) beside reading the same bytes into the free-form JSON
// value, which does no checking at all.
//
// Processor time of this thread, the kinds alternating within each round; min / median / max of
// the per-round ratios. Each side starts from the bytes and ends with its result destroyed.
//
// Usage: chat_messages_bench [rounds [decodes per round [messages]]]   (build with CMAKE_BUILD_TYPE=Release)
#include "BenchSupport.h"
#include "SorvelDomain/Chat/TovoRecords.h"
#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/Foundation/Json.h"

#include <cstdio>
#include <cstdlib>

using namespace sorvel;
using bench::keep;

namespace {

// A reply of the message list: user questions and assistant answers with citations, hints,
// attachments and now and then a proposal card.
QByteArray reply(int count)
{
    QByteArray out = "{\"messages\":[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        const QByteArray n = QByteArray::number(i);
        const bool user = i % 2 == 0;
        out += "{\"id\":\"msg-" + n + "\",\"threadId\":\"thread-1\",\"runId\":\"run-" + QByteArray::number(i / 2) +
               "\",\"direction\":\"" + (user ? "in" : "out") + "\",\"role\":\"" + (user ? "user" : "assistant") +
               "\",\"text\":\"" + (user ? "Why does the membrane potential reverse during an action potential?"
                                        : "Because voltage-gated sodium channels open: Na+ rushes in until the "
                                          "inside is positive, then potassium channels restore the resting state.") +
               "\",\"channel\":\"web\",\"subjectId\":\"set-42\",\"createdAt\":\"2026-01-02T03:04:" +
               QByteArray::number(i % 60).rightJustified(2, '0') + ".250Z\"";
        if (user) {
            out += ",\"clientMessageId\":\"client-" + n +
                   "\",\"attachments\":[{\"kind\":\"pdf_chapter\",\"fileHash\":\"abc123\",\"chapterId\":\"ch-3\","
                   "\"label\":\"Chapter 3\",\"startPage\":40,\"endPage\":62,\"query\":\"action potential\"}]";
        } else {
            out += ",\"citations\":[{\"fileHash\":\"abc123\",\"pageStart\":44,\"pageEnd\":45,\"chunkId\":\"c-" + n +
                   "\",\"headingPath\":[\"Neurons\",\"Signals\"],\"quote\":\"sodium channels open\"}],"
                   "\"surfaceHints\":[\"documents\",\"review\"],\"scope\":{\"kind\":\"folder\",\"folderId\":\"f1\"}";
            if (i % 10 == 1)
                out += ",\"ui\":{\"kind\":\"action_proposal\",\"v\":1,\"proposalId\":\"p-" + n +
                       "\",\"state\":\"open\",\"rev\":1,\"revision\":1,\"lines\":[{\"id\":\"l\",\"text\":\"Body\"}]}";
        }
        out += '}';
    }
    out += "]}";
    return out;
}

struct MessageList {
    QList<TovoMessageRecord> messages;

    static MessageList fromJson(const json::Value& value)
    {
        return {json::Reader(value).required<QList<TovoMessageRecord>>("messages")};
    }
    QJsonValue toJson() const { return json::Writer().set("messages", messages).value(); }
};

QList<ChatMessage> chatMessages(const QByteArray& bytes)
{
    const MessageList list = json::decodeBytes<MessageList>(bytes);
    QList<ChatMessage> out;
    out.reserve(list.messages.size());
    for (const TovoMessageRecord& record : list.messages)
        out.append(record.makeChatMessage());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const int count = argc > 3 ? std::max(1, std::atoi(argv[3])) : 500;
    const QByteArray bytes = reply(count);
    if (chatMessages(bytes).size() != count || !AnyCodable::fromJsonBytes(bytes).asObject())
        return 1;

    const bench::Interleaved result = bench::interleavedCpu(
        rounds, repeats, [&] { keep(chatMessages(bytes)); }, [&] { keep(AnyCodable::fromJsonBytes(bytes)); });

    std::printf("%d messages, %lld bytes; %d rounds of %d calls per kind, processor time\n\n", count,
                static_cast<long long>(bytes.size()), rounds, repeats);
    std::printf("%-58s %s\n", "ratio against AnyCodable::fromJsonBytes of the same bytes",
                "min / median / max   (one call: ours / baseline)");
    bench::printInterleaved("wire records decoded and converted to chat messages", result);
    return 0;
}
