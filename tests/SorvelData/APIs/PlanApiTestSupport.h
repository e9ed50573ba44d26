#pragma once

#include "../Rest/RestTestSupport.h"
#include "SorvelData/APIs/PlanAPI.h"
#include "SorvelData/APIs/PlanArtifactsAPI.h"
#include "SorvelData/APIs/PlanSchedulesAPI.h"
#include "SorvelData/APIs/PlanTasksAPI.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelData/Wire/PlanWire.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Plan/SubjectPlanReadError.h"
#include "support/LoopbackPlannerServer.h"

#include <functional>
#include <string>

namespace sorvel::testing {

// Jitter that always draws the same point of its range.
class FixedRandom final : public RandomSource {
public:
    explicit FixedRandom(double unit) : unit_(unit) {}
    double nextUnit() override { return unit_; }
    quint64 next64() override { return 0; }

private:
    double unit_;
};

// The plan API over the loopback planner server, in the time zone "Etc/GMT+5", with jitter at the
// middle of its range (no jitter at all).
struct PlanApiTest : ::testing::Test {
    using Fault = LoopbackPlannerServer::Fault;

    RestHarness h;
    LoopbackPlannerServer planner{h.api, h.clock};
    PlanAPI api = makeApi();

    PlanAPI makeApi() const
    {
        PlanAPI made{h.service()};
        made.currentTimeZoneId = [] { return QStringLiteral("Etc/GMT+5"); };
        made.rest.random = std::make_shared<FixedRandom>(0.5);
        return made;
    }

    LoopbackRequest last() const
    {
        const auto request = h.api.lastRequest();
        EXPECT_TRUE(request.has_value());
        return request.value_or(LoopbackRequest{});
    }

    // The last request's body as compact JSON with sorted keys; "<none>" without a body.
    std::string lastBody() const
    {
        const std::string body = last().body;
        return body.empty() ? "<none>" : json::toCompactJson(json::parseOrThrow(QByteArray::fromStdString(body))).toStdString();
    }

    // Every later request is answered with this reply, the state untouched.
    void answerAll(int status, std::string body)
    {
        planner.setFaultHook([status, body](const LoopbackRequest&) { return Fault::answer(status, body); });
    }
};

// The object with these members set, or removed where the value is undefined.
inline QJsonObject withChanges(QJsonObject object, std::initializer_list<std::pair<const char*, QJsonValue>> changes)
{
    for (const auto& [key, value] : changes) {
        if (value.isUndefined())
            object.remove(QLatin1String(key));
        else
            object.insert(QLatin1String(key), value);
    }
    return object;
}

inline SetFileSchedulePatch filePatch(QString sourceId, SchedulePatch<QString> finishBy = {},
                                     SchedulePatch<QString> buriedUntil = {})
{
    return {std::move(sourceId), std::move(finishBy), std::move(buriedUntil), {}};
}

// New dates of a page range of the file "src".
inline SectionSchedulePatch sectionPatch(qint64 start, qint64 end, const QString& finishBy = QStringLiteral("2026-02-01"),
                                         SchedulePatch<bool> suspended = {})
{
    return {QStringLiteral("src"), start, end, SchedulePatch<QString>::set(finishBy), {}, std::move(suspended)};
}

// What a call ended with, in one line: "ok", or the error's type and what matters of it.
inline std::string outcome(const std::function<void()>& call)
{
    try {
        call();
        return "ok";
    } catch (const SubjectPlanReadError& error) {
        if (!error.isRefreshing())
            return "notConfigured";
        const auto text = [](std::optional<qint64> value) { return value ? std::to_string(*value) : std::string("-"); };
        return "refreshing " + text(error.retryAfterMilliseconds()) + " " + text(error.progressResetGeneration());
    } catch (const HTTPError& error) {
        return "HTTPError " + (error.statusCode ? std::to_string(*error.statusCode) : std::string("-")) + " "
            + error.message.toStdString();
    } catch (const ServerRejectionError& error) {
        return "ServerRejectionError " + std::to_string(error.statusCode()) + " " + error.message().toStdString();
    } catch (const SorvelError& error) {
        return "SorvelError " + error.text().toStdString();
    } catch (const NetworkError&) {
        return "NetworkError";
    } catch (const DecodingError& error) {
        return "DecodingError " + error.debugDescription().toStdString();
    } catch (const Error& error) {
        return "Error " + error.description().toStdString();
    }
}

} // namespace sorvel::testing
