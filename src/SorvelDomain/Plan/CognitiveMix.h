#pragma once

#include <QJsonValue>
#include <optional>

namespace sorvel {

// Target shares of knowledge, understanding and thinking questions, as fractions of 1. A mix whose
// three shares are all absent is not the same as no mix: no mix leaves the spread to the server.
struct CognitiveMix {
    std::optional<double> knowledge{};
    std::optional<double> understanding{};
    std::optional<double> thinking{};

    static CognitiveMix fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const CognitiveMix&) const = default;
};

size_t qHash(const CognitiveMix& mix, size_t seed = 0);

} // namespace sorvel
