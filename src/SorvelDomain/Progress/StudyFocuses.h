#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/Error.h"

#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Study focuses: named selections of a subject's material (whole files or page ranges) that the
// plan serves first. The server keeps them; the client reads them with the files they may draw on
// and always writes the whole list back, guarded by the digest of the list it started from.
//
// Replies are read leniently: a malformed focus, member or source drops out of its list and a
// malformed field takes its default, so one bad element never spoils a reply.
namespace sorvel {

// How a focus's material is taken: in book order, or in the order of its members.
enum class StudyFocusOrder { book, listed };
SORVEL_ENUM_STRINGS(StudyFocusOrder, {StudyFocusOrder::book, "book"}, {StudyFocusOrder::listed, "listed"})

enum class StudyFocusOrigin { user, onboarding, unknown };
SORVEL_ENUM_STRINGS(StudyFocusOrigin, {StudyFocusOrigin::user, "user"}, {StudyFocusOrigin::onboarding, "onboarding"},
                    {StudyFocusOrigin::unknown, "unknown"})

// One page range (both ends inclusive; an absent end is open) of one source.
struct StudyFocusMember {
    QString sourceId{};
    std::optional<qint64> start{};
    std::optional<qint64> end{};

    bool covers(const QString& sourceId, qint64 page) const;

    // Fails unless the value is an object with a "sourceId" text; pages that are no number, or out
    // of range, read as absent.
    static StudyFocusMember fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const StudyFocusMember&) const = default;
};

size_t qHash(const StudyFocusMember& member, size_t seed = 0);

struct StudyFocusInput;

struct StudyFocus {
    QString id{};
    QString title{};
    // Day key, kept as text.
    std::optional<QString> finishBy{};
    StudyFocusOrder order = StudyFocusOrder::book;
    QList<StudyFocusMember> members{};
    StudyFocusOrigin origin = StudyFocusOrigin::unknown;
    QString createdAt{};

    // The input that writes this focus back unchanged.
    StudyFocusInput asInput() const;

    // Fails unless the value is an object with an "id" text; every other field falls back.
    static StudyFocus fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const StudyFocus&) const = default;
};

size_t qHash(const StudyFocus& focus, size_t seed = 0);

// A file a focus may draw on. Read only.
struct StudyFocusSource {
    QString id{};
    // Read from "uploadedFileHash".
    std::optional<QString> fileHash{};
    std::optional<QString> finishBy{};
    std::optional<QString> role{};

    bool hasFile() const;
    // A file whose role is none of nonStudyRoles() (compared exactly).
    bool isStudyMaterial() const;
    static const QSet<QString>& nonStudyRoles();

    static StudyFocusSource fromJson(const QJsonValue& value);
    bool operator==(const StudyFocusSource&) const = default;
};

size_t qHash(const StudyFocusSource& source, size_t seed = 0);

// The focuses of a subject as the server last returned them. Read only: either the structured
// reply ({"structure": {"focuses", "expectedSources"}, "focusesDigest"}) or the flat one
// ({"focuses"}). Reading fails only for a value that is not an object.
struct StudyFocuses {
    QList<StudyFocus> focuses{};
    // Sent back with the next save.
    std::optional<QString> digest{};
    // Whether the reply carried focuses at all.
    bool available = false;
    QList<StudyFocusSource> sources{};

    static StudyFocuses fromJson(const QJsonValue& value);
    bool operator==(const StudyFocuses&) const = default;
};

size_t qHash(const StudyFocuses& focuses, size_t seed = 0);

// A focus as a save writes it; a new focus has no id. Written only; a missing finish-by day is
// written as null so that the save clears it.
struct StudyFocusInput {
    std::optional<QString> id{};
    QString title{};
    std::optional<QString> finishBy{};
    StudyFocusOrder order = StudyFocusOrder::book;
    QList<StudyFocusMember> members{};

    QJsonValue toJson() const;
    bool operator==(const StudyFocusInput&) const = default;
};

size_t qHash(const StudyFocusInput& input, size_t seed = 0);

// One save: the complete list, and the digest of the read it started from (left out when absent
// or empty).
struct StudyFocusesWrite {
    QList<StudyFocusInput> focuses{};
    std::optional<QString> expectedFocusesDigest{};

    QJsonValue toJson() const;
    bool operator==(const StudyFocusesWrite&) const = default;
};

size_t qHash(const StudyFocusesWrite& write, size_t seed = 0);

// A save the server refused in a way the client understands: the focuses changed since the read
// (with the server's current focuses and digest when it sent them), the content was refused (the
// server's issue codes, in order, never empty), or the server offers no focus saving.
class StudyFocusesSaveError : public Error {
public:
    enum class Case { changed, rejected, unavailable };

    static StudyFocusesSaveError changed(std::optional<QList<StudyFocus>> focuses, std::optional<QString> digest);
    static StudyFocusesSaveError rejected(QStringList codes);
    static StudyFocusesSaveError unavailable();

    Case errorCase() const { return case_; }
    const std::optional<QList<StudyFocus>>& focuses() const { return focuses_; }
    const std::optional<QString>& digest() const { return digest_; }
    const QStringList& codes() const { return codes_; }

    bool operator==(const StudyFocusesSaveError& other) const
    {
        return case_ == other.case_ && focuses_ == other.focuses_ && digest_ == other.digest_
            && codes_ == other.codes_;
    }

private:
    explicit StudyFocusesSaveError(Case errorCase);

    Case case_;
    std::optional<QList<StudyFocus>> focuses_{};
    std::optional<QString> digest_{};
    QStringList codes_{};
};

size_t qHash(const StudyFocusesSaveError& error, size_t seed = 0);

} // namespace sorvel
