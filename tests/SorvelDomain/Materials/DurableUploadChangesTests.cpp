/*
 * Checks that comparing two lists of upload snapshots gives the domain events for what changed
 * between them. Each row holds the list before, the list after and the events expected in that
 * order. Uploads are matched by their id, so the same number on both sides stands for one upload
 * that moved on.
 */
#include "SorvelDomain/Materials/DurableUploadChanges.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

using Area = SorvelDomainEvent::Area;
using Phase = DurableUploadPhase;

DurableUploadSnapshot upload(int id, const char* setId, Phase phase, qint64 confirmed = 0)
{
    DurableUploadSnapshot s;
    // The number is padded with zeros to twelve digits to fill the last group of the UUID, so 1
    // ends in 000000000001 and equal numbers give equal ids.
    s.uploadId = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(id, 12, 10, QLatin1Char('0')));
    s.setId = QString::fromLatin1(setId);
    s.phase = phase;
    s.totalBytes = 100;
    s.confirmedBytes = confirmed;
    return s;
}

SorvelDomainEvent change(const char* setId, SorvelDomainEvent::Areas areas)
{
    return SorvelDomainEvent::of(areas, QString::fromLatin1(setId));
}

} // namespace

// A file recorded, accepted, failed, cancelled or gone is one change of its subject's documents
// (its cards too once accepted); a file on its way changes nothing, and one subject's files are one change.
TEST(DurableUploadChanges, EachFileRecordedOrEndedChangesItsSubjectOnce)
{
    // In the last row, upload 1 is accepted and upload 3 is recorded, both for "s": their areas
    // merge into one event with documents and cards, while "t" gets its own. Progress from 10 to
    // 90 bytes within one phase gives no event.
    const struct {
        const char* name;
        QList<DurableUploadSnapshot> before;
        QList<DurableUploadSnapshot> after;
        QList<SorvelDomainEvent> expected;
    } cases[] = {
        {"recorded", {}, {upload(1, "s", Phase::preparing)}, {change("s", Area::documents)}},
        {"sending", {upload(1, "s", Phase::queued)}, {upload(1, "s", Phase::transferring, 40)}, {}},
        {"progress", {upload(1, "s", Phase::transferring, 10)}, {upload(1, "s", Phase::transferring, 90)}, {}},
        {"accepted", {upload(1, "s", Phase::finishing)}, {upload(1, "s", Phase::accepted)}, {change("s", Area::documents | Area::cards)}},
        {"failed", {upload(1, "s", Phase::transferring)}, {upload(1, "s", Phase::blocked)}, {change("s", Area::documents)}},
        {"cancelled", {upload(1, "s", Phase::queued)}, {upload(1, "s", Phase::cancelled)}, {change("s", Area::documents)}},
        {"removed", {upload(1, "s", Phase::accepted)}, {}, {change("s", Area::documents)}},
        {"unchanged", {upload(1, "s", Phase::accepted)}, {upload(1, "s", Phase::accepted)}, {}},
        {"two subjects",
         {upload(1, "s", Phase::finishing)},
         {upload(1, "s", Phase::accepted), upload(2, "t", Phase::preparing), upload(3, "s", Phase::preparing)},
         {change("s", Area::documents | Area::cards), change("t", Area::documents)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(durableUploadChanges(c.before, c.after), c.expected) << c.name;
}
