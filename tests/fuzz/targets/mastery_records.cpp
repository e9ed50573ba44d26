// The mastery replies over any JSON: span objectives and a quiz's measured objectives are read
// leniently, so no value makes them fail, and what they read keeps its promises.
#include "FuzzSupport.h"

#include "SorvelDomain/Progress/MasteryRecords.h"

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const std::optional<QJsonValue> value = json::parse(fuzz::bytes(data, size));
    if (!value)
        return 0;
    const QJsonObject object = value->toObject();

    const QMap<QString, SpanObjectives::Entry> spans = SpanObjectives{object}.spans();
    const QJsonObject sent = object.value(QStringLiteral("spans")).toObject();
    for (auto it = spans.cbegin(); it != spans.cend(); ++it) {
        FUZZ_CHECK(sent.contains(it.key()));
        FUZZ_CHECK(it->json == sent.value(it.key()).toObject());
        const QString status = it->json.value(QStringLiteral("status")).toString();
        FUZZ_CHECK(status == QStringLiteral("ready") || status == QStringLiteral("pending") || status == QStringLiteral("none"));
    }

    // Only elements with a text id are kept, in the server's order.
    const QList<QuizLoProgress::Objective> los = QuizLoProgress{object}.los();
    QStringList ids;
    for (const QJsonValue& element : object.value(QStringLiteral("los")).toArray())
        if (element.toObject().value(QStringLiteral("loId")).isString())
            ids.append(element.toObject().value(QStringLiteral("loId")).toString());
    FUZZ_CHECK(los.size() == ids.size());
    for (qsizetype i = 0; i < los.size() && i < ids.size(); ++i)
        FUZZ_CHECK(los[i].loId == ids[i]);
    (void)QuizLoProgress{object}.projectionPending();
    return 0;
}
