#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

namespace json {
class Value;
}

// What a plan task works on: a section of a document, a topic, a coverage unit or a queue.
struct PlanTaskSourceRef {
    // In the server's words: "document_section", "topic", "flashcard_queue", "coverage_unit", ...
    QString kind;
    // Content hash by which the document is opened.
    std::optional<QString> fileHash{};
    std::optional<QString> topicId{};
    std::optional<QString> sourceTitle{};
    std::optional<QString> moduleLabel{};
    // The outline's headings from the top down to the section.
    std::optional<QList<QString>> headingPath{};
    std::optional<qint64> pageStart{};
    std::optional<qint64> pageEnd{};
    std::optional<QList<QString>> coverageUnitIds{};

    static PlanTaskSourceRef fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskSourceRef&) const = default;
};

size_t qHash(const PlanTaskSourceRef& ref, size_t seed = 0);

} // namespace sorvel
