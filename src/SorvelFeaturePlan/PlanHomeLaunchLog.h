#pragma once

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Enum.h"

#include <QCoreApplication>
#include <QString>
#include <exception>
#include <initializer_list>
#include <optional>

// What the plan home's task launches and its start-next share: the failure reports' route, the reset
// notice, the request ids, and the values their log lines and results are made of.
namespace sorvel::planlaunch {

inline const QString route = QStringLiteral("PlanHomeView");

inline QString resetReopenMessage()
{
    return QCoreApplication::translate("Plan", "Your plan was reset. Reopen the current task from the refreshed plan.");
}

// A new request id: the prefix and a fresh UUID in lower case.
inline QString newRequestId(RandomSource& random, const QString& prefix) { return prefix + randomUuidText(random).toLower(); }

// The case name, or unknown("raw") for a value outside the vocabulary.
template <class E>
QString caseName(const RawEnum<E>& value)
{
    if (value.value == sorvelEnumFallback(E{}))
        return QStringLiteral("unknown(\"%1\")").arg(value.raw);
    return toRaw(value.value);
}

inline FeatureLog::Fields errorFieldsOf(const std::exception_ptr& error)
{
    FeatureLog::Fields fields;
    inspectError(error, [&](const std::exception& failure) { fields = FeatureLog::errorFields(failure); });
    return fields;
}

inline std::optional<qint64> firstPresent(std::initializer_list<std::optional<qint64>> values)
{
    for (const auto& value : values)
        if (value)
            return value;
    return std::nullopt;
}

} // namespace sorvel::planlaunch
