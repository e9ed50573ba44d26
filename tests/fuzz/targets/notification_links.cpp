// The link a clicked notification opens, over any notification data (a JSON object, as the push
// payload's data arrives): a link is made the same every time and is a valid URL with a scheme;
// without a "deepLink", a string subject id always opens that subject and only it, whatever the id
// holds, and no subject id opens the dashboard.
#include "FeatureFuzzSupport.h"

#include "SorvelAppShared/Navigation/Route.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelMac/App/MacAppDelegate.h"

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpFeatures();
    const std::optional<QJsonValue> json = json::parse(fuzz::bytes(data, size));
    if (!json || !json->isObject())
        return 0;
    const QVariantMap userInfo = json->toObject().toVariantMap();
    const std::optional<QUrl> link = MacAppDelegate::notificationLink(userInfo);
    FUZZ_CHECK(MacAppDelegate::notificationLink(userInfo) == link);
    if (link)
        FUZZ_CHECK(link->isValid() && !link->scheme().isEmpty());
    if (userInfo.value(QStringLiteral("deepLink")).typeId() == QMetaType::QString)
        return 0;
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QVariant value = userInfo.value(QLatin1String(key));
        return value.typeId() == QMetaType::QString ? std::optional(value.toString()) : std::nullopt;
    };
    const std::optional<QString> subjectId = text("setId") ? text("setId") : text("subjectId");
    FUZZ_CHECK(link.has_value());
    const std::optional<Route> route = Route::parse(*link, ProductWebHosts{});
    if (!subjectId) {
        FUZZ_CHECK(route && route->as<Route::Dashboard>());
        return 0;
    }
    // What the link can carry of the id: its text as UTF-8.
    const QString trimmed = text::trimmed(QString::fromUtf8(subjectId->toUtf8()));
    if (trimmed.isEmpty()) {
        FUZZ_CHECK(!route || route->as<Route::Dashboard>());
        return 0;
    }
    FUZZ_CHECK(route && route->as<Route::Subject>());
    FUZZ_CHECK(route->as<Route::Subject>()->setId == trimmed);
    FUZZ_CHECK(route->as<Route::Subject>()->payload == SubjectTabPayload{});
    return 0;
}
