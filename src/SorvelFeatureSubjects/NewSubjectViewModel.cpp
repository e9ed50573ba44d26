#include "SorvelFeatureSubjects/NewSubjectViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"

#include <QCoreApplication>

namespace sorvel {

NewSubjectViewModel::NewSubjectViewModel(SubjectsFeatureDependencies dependencies, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), clock_(clock ? std::move(clock) : Clock::system())
{
}

NewSubjectViewModel::~NewSubjectViewModel() { createTask_.cancel(); }

void NewSubjectViewModel::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    emit changed();
}

void NewSubjectViewModel::create(std::function<void(const std::optional<Outcome>&)> completion)
{
    if (isCreating_)
        return;
    errorMessage_.reset();
    const QString name = trimmedName();
    if (name.isEmpty()) {
        errorMessage_ = QCoreApplication::translate("NewSubject", "Please enter a subject name");
        emit changed();
        if (completion)
            completion(std::nullopt);
        return;
    }
    isCreating_ = true;
    emit changed();
    createTask_ = runTask(
        this, [repository = dependencies_.flashcardSetsRepository, name] { return repository->createFlashcardSet(name); },
        [this, name, completion](const CreatedFlashcardSet& created) {
            const QDateTime now = clock_->now();
            FlashcardSet subject;
            subject.id = created.setId;
            subject.name = name;
            subject.createdAt = now;
            subject.updatedAt = now;
            subject.cardCount = 0;
            subject.path = QString();
            isCreating_ = false;
            emit changed();
            if (completion)
                completion(Outcome{subject, created.reused, std::nullopt});
        },
        [this, completion](const std::exception_ptr& error) {
            inspectError(error, [](const std::exception& failure) {
                FeatureLog::error(QStringLiteral("subject.create.failed"), FeatureLog::errorFields(failure));
            });
            errorMessage_ = FeatureLog::userMessage(error);
            isCreating_ = false;
            emit changed();
            if (completion)
                completion(std::nullopt);
        });
}

void NewSubjectViewModel::sheetDidDisappear(bool handedOver)
{
    errorMessage_.reset();
    if (handedOver)
        name_.clear();
    emit changed();
}

} // namespace sorvel
