// Decoding through a field table beside the same record decoded by hand with json::Reader, and the
// quiz and review records as the app reads them.
#include "SorvelDomain/Flashcards/FSRSRecords.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Quiz/Quiz.h"

#include <benchmark/benchmark.h>

using namespace sorvel;

namespace {

// Builds JSON arrays of 1000 objects in memory and times how long it takes to turn each element
// into a C++ record. Each benchmark function passes one such array and one decoder to a shared
// loop, which holds all the timing and counting. The two Row benchmarks read identically built
// input and fill the same struct, so their difference is the cost of the decoding style. The
// hand-written decoder and the field table must therefore name the same keys with the same
// required or optional status; a field changed in one has to change in the other.
struct Row {
    QString id;
    QString setId;
    std::optional<QString> name;
    std::optional<QString> fileHash;
    qint64 count = 0;
    std::optional<qint64> position;
    std::optional<bool> archived;
    double weight = 0;
    std::optional<QDateTime> createdAt;
    std::optional<QList<QString>> tags;
    std::optional<QString> planTaskId;
    std::optional<QString> planTaskKind;
    std::optional<QString> generationError;
    std::optional<qint64> restartsRemaining;
    bool operator==(const Row&) const = default;
};

// Designated initializers must follow the order in which Row declares its members, so reordering
// the struct means reordering this list too.
Row byHand(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .setId = in.required<QString>("setId"),
            .name = in.optional<QString>("name"),
            .fileHash = in.optional<QString>("fileHash"),
            .count = in.required<qint64>("count"),
            .position = in.optional<qint64>("position"),
            .archived = in.optional<bool>("archived"),
            .weight = in.required<double>("weight"),
            .createdAt = in.optional<QDateTime>("createdAt"),
            .tags = in.optional<QList<QString>>("tags"),
            .planTaskId = in.optional<QString>("planTaskId"),
            .planTaskKind = in.optional<QString>("planTaskKind"),
            .generationError = in.optional<QString>("generationError"),
            .restartsRemaining = in.optional<qint64>("restartsRemaining")};
}

// Each entry pairs a JSON key with the member that receives it. Being constexpr, the table is
// built at compile time and adds no set-up to the timed loop.
constexpr auto rowFields = json::fields(
    json::required("id", &Row::id), json::required("setId", &Row::setId), json::optional("name", &Row::name),
    json::optional("fileHash", &Row::fileHash), json::required("count", &Row::count),
    json::optional("position", &Row::position), json::optional("archived", &Row::archived),
    json::required("weight", &Row::weight), json::optional("createdAt", &Row::createdAt),
    json::optional("tags", &Row::tags), json::optional("planTaskId", &Row::planTaskId),
    json::optional("planTaskKind", &Row::planTaskKind), json::optional("generationError", &Row::generationError),
    json::optional("restartsRemaining", &Row::restartsRemaining));

// A thousand objects of each kind, about half their optional keys present.
QJsonArray rows()
{
    QJsonArray out;
    for (int i = 0; i < 1000; ++i) {
        QJsonObject o{{QStringLiteral("id"), QStringLiteral("row-%1").arg(i)}, {QStringLiteral("setId"), QStringLiteral("set-1")},
                      {QStringLiteral("count"), i}, {QStringLiteral("weight"), i * 0.5},
                      {QStringLiteral("position"), i}, {QStringLiteral("createdAt"), QStringLiteral("2024-05-01T10:00:00.250Z")},
                      {QStringLiteral("planTaskKind"), QStringLiteral("read")}};
        // Even rows carry 3 of the 10 optional keys (position, createdAt, planTaskKind) and odd
        // rows 6, an average of 4.5. The other four, such as fileHash, never appear, so the
        // absent-key path is timed as well.
        if (i % 2) {
            o.insert(QStringLiteral("name"), QStringLiteral("Row %1").arg(i));
            o.insert(QStringLiteral("tags"), QJsonArray{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
            o.insert(QStringLiteral("archived"), false);
        }
        out.append(o);
    }
    return out;
}

QJsonArray quizzes()
{
    QJsonArray out;
    for (int i = 0; i < 1000; ++i) {
        QJsonObject o{{QStringLiteral("id"), QStringLiteral("quiz-%1").arg(i)},
                      {QStringLiteral("settings"),
                       QJsonObject{{QStringLiteral("answerMode"), QStringLiteral("single")},
                                   {QStringLiteral("questionCount"), 10}, {QStringLiteral("grouped"), true}}},
                      {QStringLiteral("createdAt"), QStringLiteral("2024-05-01T10:00:00Z")},
                      {QStringLiteral("questionCount"), 10},
                      {QStringLiteral("planTaskId"), QStringLiteral("task-1")}};
        // Odd quizzes gain a second nested object, generation, besides settings, so two record
        // shapes alternate through the array.
        if (i % 2) {
            o.insert(QStringLiteral("name"), QStringLiteral("Quiz %1").arg(i));
            o.insert(QStringLiteral("fileHash"), QStringLiteral("abc"));
            o.insert(QStringLiteral("generation"),
                     QJsonObject{{QStringLiteral("mode"), QStringLiteral("chapter")},
                                 {QStringLiteral("chapterId"), QStringLiteral("c1")}});
        }
        out.append(o);
    }
    return out;
}

QJsonArray reviewDetails()
{
    QJsonArray out;
    for (int i = 0; i < 1000; ++i) {
        // Every card has the same keys; only stability and reps vary, with stability running from
        // 2.5 to 1001.5.
        QJsonObject card{{QStringLiteral("due"), QStringLiteral("2024-05-01T10:00:00Z")}, {QStringLiteral("stability"), 2.5 + i},
                         {QStringLiteral("difficulty"), 5.1},
                         {QStringLiteral("elapsed_days"), 1}, {QStringLiteral("scheduled_days"), 3}, {QStringLiteral("reps"), i},
                         {QStringLiteral("lapses"), 0}, {QStringLiteral("state"), 2},
                         {QStringLiteral("last_review"), QStringLiteral("2024-04-28T10:00:00Z")}};
        out.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("fsrs")}, {QStringLiteral("card"), card}});
    }
    return out;
}

template <class Decode>
void decodeAll(benchmark::State& state, const QJsonArray& input, Decode decode)
{
    // Timing starts when this loop is entered, so building the input, done while the caller's
    // arguments are evaluated, is not counted. One iteration is a pass over the whole array.
    for (auto _ : state)
        for (const QJsonValue& element : input) {
            // The record is destroyed at the end of each step, so freeing its strings and lists is
            // part of the measured time.
            auto record = decode(element);
            // Keeps the compiler from dropping a decode whose result is otherwise unused.
            benchmark::DoNotOptimize(record);
        }
    // Read after the loop, when the iteration count is final: 200 passes over 1000 elements report
    // 200,000 items. The cast makes the product 64-bit.
    state.SetItemsProcessed(int64_t(state.iterations()) * input.size());
}

void RowByHand(benchmark::State& state)
{
    decodeAll(state, rows(), byHand);
}

void RowByTable(benchmark::State& state)
{
    // The lambda binds the table, because the loop calls its decoder with the element alone.
    decodeAll(state, rows(), [](const QJsonValue& v) { return json::decodeFields(rowFields, v); });
}

void QuizRecords(benchmark::State& state)
{
    decodeAll(state, quizzes(), Quiz::fromJson);
}

void ReviewDetailsRecords(benchmark::State& state)
{
    decodeAll(state, reviewDetails(), FSRSReviewDetails::fromJson);
}

} // namespace

// Times are per pass of 1000 records, so a figure in microseconds reads directly as nanoseconds
// per record: 250 us a pass is 250 ns a record.
BENCHMARK(RowByHand)->Unit(benchmark::kMicrosecond);
BENCHMARK(RowByTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(QuizRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReviewDetailsRecords)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
