#pragma once

#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/QuizProgressRepository.h"

#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

// Quizzes left half-way, kept in the preferences per user, and the quizzes a user has opened.
// A snapshot tied to a plan task and artifact hash has its own key and is only handed back for
// exactly that task and artifact. Ids are trimmed; a blank set or quiz id makes an operation a no-op.
// A snapshot saved without its times reads them from the store's clock.
class QuizProgressStore final : public QuizProgressRepository {
public:
    static inline const QString legacyPrefix = QStringLiteral("sorvel:quizProgress:v1");
    static inline const QString openHistoryPrefix = QStringLiteral("sorvel:quizOpenHistory:v1");

    // Without a user id (absent or blank) the store uses the unscoped keys and never looks for
    // legacy ones.
    QuizProgressStore(UserDefaultsStore defaults, const std::optional<QString>& userId,
                      std::shared_ptr<Clock> clock);

    const QString& scopedPrefix() const { return scopedPrefix_; }
    const QString& scopedOpenHistoryPrefix() const { return scopedOpenHistoryPrefix_; }
    bool usesLegacyPrefix() const { return usesLegacyPrefix_; }

    std::optional<QuizProgressSnapshot> loadProgress(const QString& setId, const QString& quizId) const override;
    std::optional<QuizProgressSnapshot> loadPlanTaskProgress(const QString& setId, const QString& quizId,
                                                             const std::optional<QString>& planTaskId,
                                                             const std::optional<QString>& artifactSpecHash) const override;
    void saveProgress(const QuizProgressSnapshot& snapshot) const override;
    void clearProgress(const QString& setId, const QString& quizId) const override;
    void clearPlanTaskProgress(const QString& setId, const QString& quizId, const std::optional<QString>& planTaskId,
                               const std::optional<QString>& artifactSpecHash) const override;
    bool hasOpenedQuiz(const QString& setId, const QString& quizId) const override;
    void markQuizOpened(const QString& setId, const QString& quizId) const override;

private:
    struct Ids {
        QString setId;
        QString quizId;
    };
    static std::optional<Ids> normalizedIds(const QString& setId, const QString& quizId);
    static std::optional<QString> normalizedOptional(const std::optional<QString>& text);

    PreferenceKey progressKey(const Ids& ids) const;
    PreferenceKey taskProgressKey(const Ids& ids, const std::optional<QString>& planTaskId, const std::optional<QString>& hash) const;
    PreferenceKey legacyProgressKey(const Ids& ids) const;
    PreferenceKey openedFlagKey(const Ids& ids) const;
    void clearKeyAndVariants(const PreferenceKey& key) const;
    // Nothing when the key holds no bytes or they are not a JSON object.
    std::optional<QuizProgressSnapshot> loadSnapshot(const PreferenceKey& key) const;
    void storeSnapshot(const QuizProgressSnapshot& snapshot, const PreferenceKey& key) const;

    UserDefaultsStore defaults_;
    std::shared_ptr<Clock> clock_;
    QString scopedPrefix_;
    QString scopedOpenHistoryPrefix_;
    bool usesLegacyPrefix_ = true;
};

} // namespace sorvel
