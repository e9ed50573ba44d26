// The document stores' readers over any stored document: the first byte chooses the reader ("0" to
// "7"; "8" and above: the number reader, modulo 12), the rest is the document's fields in the
// database's wire form (or, for the number reader, a text).
// Reading never fails; the records they make survive JSON, and what a store writes it reads back.
#include "FuzzSupport.h"

#include "SorvelData/DocumentDatabase/FirestoreWire.h"
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelData/DocumentStores/FlashcardSetFilesStore.h"
#include "SorvelData/DocumentStores/FlashcardSetManifestsStore.h"
#include "SorvelData/DocumentStores/FlashcardSetsStore.h"
#include "SorvelData/DocumentStores/QuizzesStore.h"
#include "SorvelData/DocumentStores/SavedExhibitsStore.h"
#include "SorvelData/DocumentStores/StudyActivityStore.h"
#include "SorvelData/DocumentStores/UserStateListener.h"
#include "SorvelData/DocumentStores/SetDocumentPlanFields.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace sorvel;

namespace {

// The path users/u1/sets/s1, shared by the snapshots here. Its last part, s1, is the id that
// subject() expects the decoded record to take.
const DocumentPath& documentPath()
{
    static const DocumentPath path = CollectionPath(QStringLiteral("users")).document(QStringLiteral("u1"))
                                         .collection(QStringLiteral("sets")).document(QStringLiteral("s1"));
    return path;
}

DocumentSnapshot snapshotOf(const DocumentFields& fields)
{
    DocumentSnapshot snapshot(documentPath());
    snapshot.fields = fields;
    return snapshot;
}

// The fields a write leaves stored (the stores write plain values only).
DocumentFields stored(const WriteFields& write)
{
    DocumentFields fields;
    for (auto it = write.cbegin(); it != write.cend(); ++it) {
        // Anything but a plain value, such as a delete or a server-side operation, has no stored
        // content to copy, so it fails here rather than being dropped from the comparison.
        FUZZ_CHECK(it->kind() == FieldValue::Kind::value);
        fields.insert(it.key(), it->value());
    }
    return fields;
}

void setFiles(const DocumentFields& fields)
{
    // Treats each field as one file entry, with the field's name as the file id. An entry that
    // makes no file is skipped, not failed.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const auto file = FlashcardSetFilesStore::makeSetFile(it.key(), it.value());
        if (!file)
            continue;
        FUZZ_CHECK(file->id == it.key());
        // A file name may be empty only when the key is empty too.
        FUZZ_CHECK(!file->fileName.isEmpty() || it.key().isEmpty());
        FUZZ_CHECK(fuzz::survivesJson(*file));
    }
}

void manifests(const DocumentFields& fields)
{
    const FlashcardSetManifests read = FlashcardSetManifests::fromDocument(fields);
    for (const auto* manifest : {&read.image, &read.audio, &read.video})
        for (const auto& group : *manifest)
            for (const QString& path : group)
                FUZZ_CHECK(!path.isEmpty());
}

void subject(const DocumentFields& fields)
{
    if (const auto set = FlashcardSetsStore::makeSubject(snapshotOf(fields))) {
        FUZZ_CHECK(set->id == documentPath().id());
        FUZZ_CHECK(fuzz::survivesJson(*set));
    }
}

void quiz(const DocumentFields& fields)
{
    // Unlike the subject and exhibit readers, this one has no empty result: any fields must give a
    // quiz that can be stored.
    const Quiz read = QuizzesStore::quizFromDocument(snapshotOf(fields));
    FUZZ_CHECK(fuzz::survivesJson(read));
}

void exhibit(const DocumentFields& fields)
{
    const auto read = SavedExhibitsStore::decodeExhibit(fields);
    if (!read)
        return;
    FUZZ_CHECK(fuzz::survivesJson(*read));
    // The exhibit is written with the store's own field names and read again, so a field that the
    // writer and the reader treat differently shows up as a difference.
    FUZZ_CHECK(SavedExhibitsStore::decodeExhibit(stored(SavedExhibitsStore::documentFields(*read))) == read);
}

void activity(const DocumentFields& fields)
{
    const auto event = StudyActivityStore::decodeEvent(QStringLiteral("e1"), fields);
    if (!event)
        return;
    FUZZ_CHECK(fuzz::survivesJson(*event));
    // The store is made once and shared by all inputs, since only its field writer is used.
    static const StudyActivityStore store(QStringLiteral("u1"), 30);
    DocumentFields written;
    try {
        written = stored(store.eventFields(*event));
    } catch (const SorvelError&) {
        // A string literal is a non-null pointer, so its negation is false: reaching this line
        // fails the check and prints the text. What decodes must also be writable.
        FUZZ_CHECK(!"a decoded event could not be written");
    }
    FUZZ_CHECK(StudyActivityStore::decodeEvent(QStringLiteral("e1"), written) == event);
}

void generations(const DocumentFields& fields)
{
    // A fixed time keeps the result dependent on the input alone, so a finding replays the same
    // way on any day.
    static const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());
    // The ages include both ends, zero and the largest qint64, where arithmetic on the age is most
    // likely to overflow.
    for (const qint64 maxAge : {qint64(0), qint64(3600), std::numeric_limits<qint64>::max()}) {
        const QList<ProcessingGeneration> kept = UserStateListener::processingGenerations(fields, maxAge, now);
        for (qsizetype i = 0; i < kept.size(); ++i) {
            FUZZ_CHECK(fuzz::survivesJson(kept[i]));
            // Neighbours must be in strict order, the latest start first and equal starts by
            // descending id. Ids b then a at one time pass; the same id twice at one time fails.
            if (i > 0)
                FUZZ_CHECK(kept[i - 1].startedAt > kept[i].startedAt
                           || (kept[i - 1].startedAt == kept[i].startedAt && kept[i - 1].id > kept[i].id));
        }
    }
}

void planFields(const DocumentFields& fields)
{
    const LearningPlanSettingsSnapshot settings = decodeSetDocumentPlanFields(fields);
    FUZZ_CHECK(fuzz::survivesJson(settings));
}

// The whole text as a decimal number: whatever it accepts, the C library reads as the same number.
void decimal(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const auto number = parseDecimalDouble(text);
    if (!number)
        return;
    FUZZ_CHECK(std::isfinite(*number));
    const QByteArray ascii = text.toLatin1();
    // strtod skips leading spaces, so the comparison below would not notice a number accepted with
    // one in front. The outer characters are therefore checked first, after the test for empty
    // text that front() and back() need.
    FUZZ_CHECK(!ascii.isEmpty() && ascii.front() != ' ' && ascii.back() != ' ');
    char* end = nullptr;
    const double expected = std::strtod(ascii.constData(), &end);
    // The end pointer must reach the end of the text: for "1.5x" strtod stops at the x, so
    // accepting that text would fail. The values are compared exactly, with no tolerance for
    // rounding.
    FUZZ_CHECK(end == ascii.constData() + ascii.size() && expected == *number);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    // Without a first byte there is no reader to choose, and size - 1 would wrap round to a huge
    // length.
    if (size == 0)
        return 0;
    const QByteArray rest = fuzz::bytes(data + 1, size - 1);
    // The character "0" is 48, a multiple of 12, so the digits "0" to "7" choose readers 0 to 7
    // and a corpus file can be written by hand. "8" gives 8, the number reader.
    const int reader = data[0] % 12;
    if (reader >= 8) {
        decimal(rest);
        return 0;
    }
    const std::optional<QJsonValue> json = json::parse(rest);
    if (!json)
        return 0;
    DocumentFields fields;
    // Only the wire decoding may refuse an input. The readers are called outside this try, so an
    // exception from one of them is a finding.
    try {
        fields = firestore::decodeFields(*json, firestore::DatabaseName(QStringLiteral("p"), QStringLiteral("(default)")));
    } catch (const DecodingError&) {
        return 0;
    }
    switch (reader) {
    case 0: setFiles(fields); break;
    case 1: manifests(fields); break;
    case 2: subject(fields); break;
    case 3: quiz(fields); break;
    case 4: exhibit(fields); break;
    case 5: activity(fields); break;
    case 6: generations(fields); break;
    default: planFields(fields); break;
    }
    return 0;
}
