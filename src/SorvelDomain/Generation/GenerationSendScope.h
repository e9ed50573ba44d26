#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The generation a worker is sending, for as long as the send runs on that thread: what follows a
// generation to its end (the session's pending generations) opens one around the start it sends,
// and the data layer reads it beside the start. A start whose results come with it ends that
// generation by its id; any start tells the ids the server gave its job, by which the job's end
// later names the generation. Per thread, nested scopes restore the outer one; outside a scope
// there is none, and telling a job's ids does nothing.
class GenerationSendScope {
public:
    explicit GenerationSendScope(QString generationId);
    ~GenerationSendScope();
    GenerationSendScope(const GenerationSendScope&) = delete;
    GenerationSendScope& operator=(const GenerationSendScope&) = delete;

    // The ids the server gave the job the send started (blank ones left out, each once).
    const QList<QString>& jobIds() const { return jobIds_; }

    // The generation being sent on this thread, if any.
    static std::optional<QString> generationId();
    // The job the current send started has these ids.
    static void tellJobIds(const QList<std::optional<QString>>& ids);

private:
    QString generationId_;
    QList<QString> jobIds_;
    GenerationSendScope* outer_;
};

} // namespace sorvel
