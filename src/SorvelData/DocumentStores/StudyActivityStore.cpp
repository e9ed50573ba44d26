/*
 * Writes study activity events under a user and reads the newest ones back. recordEvent() checks
 * the configuration, builds the fields with eventFields() and writes them through setData();
 * loadRecentEvents() runs an ordered query and passes each document to decodeEvent(). An event's
 * id travels as the document name, not as a field, so decoding needs it handed in separately.
 */
#include "SorvelData/DocumentStores/StudyActivityStore.h"

#include "SorvelData/DocumentDatabase/DocumentRecordCoding.h"
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSysInfo>
#include <sys/utsname.h>

namespace sorvel {

namespace {

// Given as the path when the configuration check runs; "<uid>" stays literal because the user id
// is passed as its own argument.
const QString collectionTemplate = QStringLiteral("/users/<uid>/studyActivityEvents");

constexpr qint64 millisecondsPerDay = 86'400'000;

// The expiry `ttlDays` after `atMs`, when that moment fits a stored timestamp.
std::optional<DocumentTimestamp> expiry(qint64 atMs, qint64 ttlDays)
{
    qint64 lifetime = 0;
    qint64 expiresMs = 0;
    // Both steps are checked, so a huge lifetime or moment gives no expiry instead of a wrapped
    // date.
    if (__builtin_mul_overflow(ttlDays, millisecondsPerDay, &lifetime) || __builtin_add_overflow(atMs, lifetime, &expiresMs))
        return std::nullopt;
    qint64 seconds = expiresMs / 1000;
    qint64 remainder = expiresMs % 1000;
    // Division cuts toward zero, but the sub-second part must not be negative. For -1500 ms it
    // gives -1 s and -500 ms, which becomes -2 s and 500 ms, stored as 500,000,000 ns.
    if (remainder < 0) {
        remainder += 1000;
        --seconds;
    }
    const DocumentTimestamp timestamp{seconds, qint32(remainder * 1'000'000)};
    // A sum that fits 64 bits can still lie outside the range a timestamp accepts.
    return timestamp.isValid() ? std::optional(timestamp) : std::nullopt;
}

// A stored number as the text a reader expects: integers in decimal, Booleans as 1 or 0.
std::optional<QString> numberText(const DocumentValue& value)
{
    if (const bool* boolean = value.asBool())
        return *boolean ? QStringLiteral("1") : QStringLiteral("0");
    if (const qint64* integer = value.asInteger())
        return QString::number(*integer);
    // Uses the fewest digits that read back as the same double, so 0.1 gives "0.1".
    if (const double* number = value.asDouble())
        return QString::number(*number, 'g', QLocale::FloatingPointShortest);
    // Values that are neither Boolean nor number give nothing, and decodeEvent() then leaves their
    // key out.
    return std::nullopt;
}

// Gives exactly three numeric parts: "17.4" becomes "17.4.0", a fourth part is dropped, and a part
// that is not a number becomes 0.
QString osVersion()
{
    const QStringList parts = QSysInfo::productVersion().split(QLatin1Char('.'));
    QStringList numbers;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const uint number = i < parts.size() ? parts.at(i).toUInt(&ok) : 0;
        numbers.append(QString::number(ok ? number : 0));
    }
    return numbers.join(QLatin1Char('.'));
}

// The hardware name the kernel reports, or empty text when the call fails.
QString machine()
{
    utsname name{};
    if (uname(&name) != 0)
        return {};
    return QString::fromLocal8Bit(name.machine);
}

} // namespace

StudyActivityStore::StudyActivityStore(QString uid, qint64 ttlDays, const HostedServices& app)
    : uid_(std::move(uid)), ttlDays_(ttlDays), app_(&app)
{
}

// Built on the first call and then shared by all stores for the life of the process, so the system
// is asked once.
const DocumentFields& StudyActivityStore::clientInfo()
{
    // The server reads these two literals whatever the platform.
    static const DocumentFields info{{QStringLiteral("platform"), DocumentValue::string(QStringLiteral("ios"))},
                                     {QStringLiteral("os"), DocumentValue::string(QStringLiteral("iOS"))},
                                     {QStringLiteral("osVersion"), DocumentValue::string(osVersion())},
                                     {QStringLiteral("device"), DocumentValue::string(machine())}};
    return info;
}

std::optional<qint64> StudyActivityStore::readInt64(const DocumentValue* value) { return firestoreIntValue(value); }

DocumentFields StudyActivityStore::encodeItem(const StudyActivityItem& item)
{
    const QJsonValue encoded = item.toJson();
    // This check is what allows the result of asMap() to be dereferenced below: only a JSON object
    // becomes a map.
    if (!encoded.isObject())
        throw SorvelError::validation(QCoreApplication::translate("sorvel", "Failed to encode StudyActivityItem"));
    return *documentValueFromJson(encoded).asMap();
}

WriteFields StudyActivityStore::eventFields(const StudyActivityEvent& event) const
{
    WriteFields fields{{QStringLiteral("v"), DocumentValue::integer(1)},
                       {QStringLiteral("type"), DocumentValue::string(toRaw(event.type))},
                       {QStringLiteral("atMs"), DocumentValue::integer(event.at)},
                       {QStringLiteral("item"), DocumentValue::map(encodeItem(event.item))},
                       {QStringLiteral("client"), DocumentValue::map(clientInfo())}};
    // Without meta the key is left out, not written as null, so a merge does not touch a stored
    // one.
    if (event.meta) {
        DocumentFields meta;
        for (auto it = event.meta->cbegin(); it != event.meta->cend(); ++it)
            meta.insert(it.key(), DocumentValue::string(it.value()));
        fields.insert(QStringLiteral("meta"), DocumentValue::map(std::move(meta)));
    }
    // A lifetime below 1 day means no expiry. With `at` 0 and 2 days, "expireAt" is 172,800
    // seconds after the epoch. If the moment cannot be represented, the event is still written,
    // without the field.
    if (ttlDays_ >= 1) {
        if (const auto expiresAt = expiry(event.at, ttlDays_))
            fields.insert(QStringLiteral("expireAt"), DocumentValue::timestamp(*expiresAt));
    }
    return fields;
}

std::optional<StudyActivityEvent> StudyActivityStore::decodeEvent(const QString& documentId, const DocumentFields& fields)
{
    const QString* typeText = stringValue(documentField(fields, QStringLiteral("type")));
    const auto type = typeText ? fromRaw<StudyActivityEventType>(*typeText) : std::nullopt;
    const auto at = readInt64(documentField(fields, QStringLiteral("atMs")));
    const DocumentValue* itemValue = documentField(fields, QStringLiteral("item"));
    // An unknown type, an unreadable time or an item that is not a map drops the event, since none
    // of them has a usable default.
    if (!type || !at || !mapValue(itemValue))
        return std::nullopt;
    std::optional<StudyActivityItem> item;
    try {
        item = decodeDocumentRecord<StudyActivityItem>(*itemValue);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
    std::optional<QMap<QString, QString>> meta;
    if (const DocumentFields* stored = mapValue(documentField(fields, QStringLiteral("meta")))) {
        QMap<QString, QString> kept;
        // Meta holds text only, so numbers and Booleans are converted: 3 gives "3" and true gives
        // "1".
        for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
            if (const QString* textValue = it.value().asString())
                kept.insert(it.key(), *textValue);
            else if (auto number = numberText(it.value()))
                kept.insert(it.key(), *number);
        }
        // When no entry could be kept, meta is absent, not an empty map.
        if (!kept.isEmpty())
            meta = std::move(kept);
    }
    return StudyActivityEvent{.id = documentId, .at = *at, .type = *type, .item = std::move(*item), .meta = std::move(meta)};
}

// Does not check the configuration itself; recordEvent() does so before calling it.
void StudyActivityStore::setData(const DocumentPath& path, const WriteFields& fields, bool merge) const
{
    writeDocument(*app_, path, fields, merge);
}

void StudyActivityStore::recordEvent(const StudyActivityEvent& event) const
{
    FirebaseBootstrap::requireConfigured(QStringLiteral("firestore.studyActivity.record.skipped"), uid_, collectionTemplate, {}, *app_);
    // Built before the logged call, so an item that cannot be encoded throws from here and is not
    // reported as a failed write.
    const WriteFields fields = eventFields(event);
    const QString loggedPath = QStringLiteral("/users/") + uid_ + QStringLiteral("/studyActivityEvents/") + event.id;
    callLoggingFailure(*app_, QStringLiteral("firestore.studyActivity.record.failed"), uid_, loggedPath,
                       {{QStringLiteral("eventId"), event.id}, {QStringLiteral("eventType"), toRaw(event.type)}}, [&] {
                           // The event id names the document and the write merges, so recording
                           // the same event again updates that document and adds no second one.
                           setData(StorePaths::user(uid_).collection(QStringLiteral("studyActivityEvents")).document(event.id),
                                   fields, true);
                       });
}

QList<StudyActivityEvent> StudyActivityStore::loadRecentEvents(int limit) const
{
    FirebaseBootstrap::requireConfigured(QStringLiteral("firestore.studyActivity.loadRecent.skipped"), uid_, collectionTemplate,
                                         {}, *app_);
    const QuerySnapshot snapshot = callLoggingFailure(
        *app_, QStringLiteral("firestore.studyActivity.loadRecent.failed"), uid_,
        QStringLiteral("/users/") + uid_ + QStringLiteral("/studyActivityEvents"), {{QStringLiteral("limit"), QString::number(limit)}}, [&] {
            return storeDatabase(*app_)->query(Query(StorePaths::user(uid_).collection(QStringLiteral("studyActivityEvents")))
                                                   .orderBy(QStringLiteral("atMs"), Query::Direction::descending)
                                                   .limit(limit));
        });
    // The limit applies to documents before decoding, so the list can be shorter: with a limit of
    // 10 and 2 unreadable documents, at most 8 events come back.
    QList<StudyActivityEvent> events;
    for (const DocumentSnapshot& document : snapshot.documents) {
        if (auto event = decodeEvent(document.id(), document.fields.value_or(DocumentFields())))
            events.append(std::move(*event));
    }
    return events;
}

} // namespace sorvel
