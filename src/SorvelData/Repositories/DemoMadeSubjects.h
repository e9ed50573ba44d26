#pragma once

#include <QSet>
#include <QString>

#include <mutex>

namespace sorvel {

// The subjects the learner made in one demo session, told to every demo repository that would fill
// a subject with the sample's content: a subject made here is the learner's own and starts empty
// (no file, note, card, quiz or conversation nobody added), and holds the sample PDF only once a
// PDF was sent to it, as that PDF stands for every one sent. Any other subject id is the sample's.
// Safe from any thread.
class DemoMadeSubjects {
public:
    void add(const QString& setId);
    bool contains(const QString& setId) const;
    // A PDF was sent to the subject.
    void receivePdf(const QString& setId);
    // Whether the subject holds the sample PDF: a sample subject always, a made one once sent one.
    bool holdsPdf(const QString& setId) const;

private:
    mutable std::mutex mutex_;
    QSet<QString> made_;
    QSet<QString> withPdf_;
};

// Whether `made` names the subject as made in the session (never without a list).
inline bool madeInSession(const DemoMadeSubjects* made, const QString& setId) { return made && made->contains(setId); }

} // namespace sorvel
