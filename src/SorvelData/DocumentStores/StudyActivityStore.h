#pragma once

#include "SorvelData/DocumentDatabase/DocumentSnapshot.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelData/DocumentDatabase/WriteBatch.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The cloud copy of the learner's study activity: one document per event under
// users/{uid}/studyActivityEvents, expiring `ttlDays` after the event. A plain value; calls block
// and throw the client's error (DocumentDatabaseError), SorvelError.notConfigured("Firebase") or,
// for an item that is no JSON object, SorvelError.validation.
class StudyActivityStore {
public:
    StudyActivityStore(QString uid, qint64 ttlDays, const HostedServices& app = HostedServices::shared());

    const QString& uid() const { return uid_; }
    qint64 ttlDays() const { return ttlDays_; }

    // Merges the event's document: a second write of the same id leaves one document.
    void recordEvent(const StudyActivityEvent& event) const;
    // The `limit` newest events that read, newest first.
    QList<StudyActivityEvent> loadRecentEvents(int limit) const;

    // The event document's fields; "expireAt" only when ttlDays is at least 1 and the moment can
    // be stored.
    WriteFields eventFields(const StudyActivityEvent& event) const;
    static DocumentFields encodeItem(const StudyActivityItem& item);
    // Nothing without a known "type", a readable "atMs" and an "item" that decodes.
    static std::optional<StudyActivityEvent> decodeEvent(const QString& documentId, const DocumentFields& fields);
    // The same for every event of the process: "platform", "os", "osVersion", "device".
    static const DocumentFields& clientInfo();

    void setData(const DocumentPath& path, const WriteFields& fields, bool merge) const;

    // A number cut toward zero when finite and in range, or a decimal integer text.
    static std::optional<qint64> readInt64(const DocumentValue* value);

private:
    QString uid_;
    qint64 ttlDays_;
    const HostedServices* app_;
};

} // namespace sorvel
