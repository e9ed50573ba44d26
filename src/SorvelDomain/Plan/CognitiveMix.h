#pragma once

#include <QJsonValue>
#include <optional>

namespace sorvel {

// Target shares of knowledge, understanding and thinking questions.
struct CognitiveMix {
    std::optional<double> knowledge;
    std::optional<double> understanding;
    std::optional<double> thinking;

    static CognitiveMix fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const CognitiveMix&) const = default;
};

} // namespace sorvel
