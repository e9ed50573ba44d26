/*
 * Holds the editable title, tags and body of one document and sends the store only what differs
 * from the last stored snapshot. An edit goes through a setter and then scheduleAutosave(), whose
 * delay ends in saveNow(). From there runSaveStep() repeats after each successful reply until
 * nothing differs, with isSaving_ set throughout so that a second save cannot start beside it.
 * keepAlive_ makes the object own itself during a delay or save, and flushForQuit() sends what a
 * delay still held back when the application quits.
 */
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentEditorViewModel.h"
#include "SorvelDomain/Foundation/Quitting.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDesignSystemCore/Text/HtmlStripper.h"
#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentRichText.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// Makes bodies comparable, so that line-ending style and blank ends do not count as edits:
// "a\r\nb" and "a\nb" come out equal.
QString normalisedBody(QString body)
{
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text::trimmed(body);
}

// Empty when the JSON is absent, does not parse or is not an object. bodyTextOf() then falls back
// to the HTML, and isPlainTextEditable() answers false.
std::optional<AnyCodable::Object> parsedDoc(const SetDocument& document)
{
    if (!document.docJSON)
        return std::nullopt;
    const auto parsed = AnyCodable::parse(*document.docJSON);
    if (!parsed || !parsed->asObject())
        return std::nullopt;
    return *parsed->asObject();
}

} // namespace

std::shared_ptr<SetDocumentEditorViewModel> SetDocumentEditorViewModel::make(Input input)
{
    // The last reference can be dropped inside one of the object's own methods, as when endSave()
    // resets keepAlive_. deleteLater() puts the destruction off to the event loop, so that method
    // can still return.
    return std::shared_ptr<SetDocumentEditorViewModel>(new SetDocumentEditorViewModel(std::move(input)),
                                                       [](SetDocumentEditorViewModel* model) { model->deleteLater(); });
}

SetDocumentEditorViewModel::SetDocumentEditorViewModel(Input input) : input_(std::move(input))
{
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SetDocumentEditorViewModel::flushForQuit);
}

SetDocumentEditorViewModel::~SetDocumentEditorViewModel()
{
    autosave_.cancel();
    tasks_.cancelAll();
}

// Order and duplicates are kept and blank pieces dropped: "a, ,b," gives a and b.
QList<QString> SetDocumentEditorViewModel::parseTags(const QString& text)
{
    QList<QString> tags;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString tag = text::trimmed(piece);
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

QString SetDocumentEditorViewModel::bodyTextOf(const SetDocument& document)
{
    if (const auto doc = parsedDoc(document))
        return SetDocumentRichText::plainTextFromDoc(*doc);
    return HtmlStripper::strip(document.docHtml.value_or(QString()));
}

bool SetDocumentEditorViewModel::isPlainTextEditable(const SetDocument& document)
{
    const auto doc = parsedDoc(document);
    if (!doc)
        return false;
    // A round trip decides: the document becomes plain text and is built up again. Anything the
    // plain text cannot carry makes the two differ, and the body is then not offered for editing,
    // since saving it would lose that content.
    const auto rebuilt = SetDocumentRichText::docFromPlainText(SetDocumentRichText::plainTextFromDoc(*doc));
    return AnyCodable::object(rebuilt) == AnyCodable::object(*doc);
}

// The setters only store and signal; the caller follows with scheduleAutosave(). Equal text ends
// early without a signal.
void SetDocumentEditorViewModel::setTitle(const QString& title)
{
    if (title_ == title)
        return;
    title_ = title;
    emit changed();
}

void SetDocumentEditorViewModel::setTagsText(const QString& tagsText)
{
    if (tagsText_ == tagsText)
        return;
    tagsText_ = tagsText;
    emit changed();
}

void SetDocumentEditorViewModel::setBodyText(const QString& bodyText)
{
    if (bodyText_ == bodyText)
        return;
    bodyText_ = bodyText;
    emit changed();
}

void SetDocumentEditorViewModel::load()
{
    // Once ready, later calls do nothing, so showing the screen again cannot overwrite typed text.
    // A failed load leaves isReadyToEdit_ false and can be tried again.
    if (isLoading_ || isReadyToEdit_)
        return;
    suppressAutosave_ = true;
    isLoading_ = true;
    errorMessage_.reset();
    // A new note needs no fetch. Its empty lastPersisted_ makes nextRequest() treat the body as
    // changed.
    if (!input_.documentId) {
        document_.reset();
        title_.clear();
        tagsText_.clear();
        bodyText_.clear();
        lastSavedAt_.reset();
        lastPersisted_.reset();
        canEditBody_ = true;
        isReadyToEdit_ = true;
        isLoading_ = false;
        suppressAutosave_ = false;
        emit changed();
        return;
    }
    emit changed();
    tasks_.add(runTask(
        this,
        [repository = input_.dependencies.documentsRepository, setId = input_.setId, id = *input_.documentId] {
            return repository->fetchDocument(setId, id);
        },
        [this](const SetDocument& document) {
            document_ = document;
            title_ = document.title.value_or(QString());
            tagsText_ = document.tags ? QStringList(*document.tags).join(QStringLiteral(", ")) : QString();
            bodyText_ = bodyTextOf(document);
            canEditBody_ = isPlainTextEditable(document);
            lastSavedAt_ = document.updatedAt;
            // Taken from the fields just filled, not from the document, so the same trimming and
            // tag parsing apply and a fresh load compares as unchanged.
            lastPersisted_ = snapshot();
            isReadyToEdit_ = true;
            emit changed();
            // The fields are ready already, but saves are held off until this callback has run.
            // Text typed before then differs from the snapshot, so the next save includes it.
            recordStudyGuideViewIfNeeded(document, [this] {
                isLoading_ = false;
                suppressAutosave_ = false;
                emit changed();
            });
        },
        [this](const std::exception_ptr& error) {
            errorMessage_ = FeatureLog::userMessage(error);
            isLoading_ = false;
            suppressAutosave_ = false;
            emit changed();
        }));
}

void SetDocumentEditorViewModel::scheduleAutosave()
{
    if (!isReadyToEdit_ || suppressAutosave_)
        return;
    // Each call replaces the running delay, so the save starts only after autosaveDelay has passed
    // without another call.
    autosave_.cancel();
    holdWhileBusy();
    autosave_ = runTask(
        this, [clock = input_.clock] { clock->sleep(autosaveDelay); },
        [this] {
            // Cleared before saving, because endSave() reads a valid handle as a further delay
            // still waiting and would keep the object alive for it.
            autosave_ = {};
            saveNow();
            if (!isSaving_)
                keepAlive_.reset(); // nothing to send: the last holder may let go now
        },
        "setDocument.autosave.wait");
}

void SetDocumentEditorViewModel::saveNow()
{
    if (!isReadyToEdit_ || isLoading_ || suppressAutosave_)
        return;
    autosave_.cancel();
    autosave_ = {};
    // The running save compares again after a successful reply, so text typed meanwhile goes out
    // in its next step.
    if (isSaving_)
        return;
    holdWhileBusy();
    isSaving_ = true;
    emit changed();
    runSaveStep();
}

// shared_from_this() needs an owning shared_ptr, which make() provides. The self-reference must be
// reset on every way out of a delay or save, or the object would never be destroyed.
void SetDocumentEditorViewModel::holdWhileBusy()
{
    if (!keepAlive_)
        keepAlive_ = shared_from_this();
}

SetDocumentEditorViewModel::Snapshot SetDocumentEditorViewModel::snapshot() const
{
    return {text::trimmed(title_), parseTags(tagsText_), normalisedBody(bodyText_)};
}

SetDocumentEditorViewModel::Request SetDocumentEditorViewModel::nextRequest() const
{
    Request request;
    request.snapshot = snapshot();
    const Snapshot& now = request.snapshot;
    // Applies only to a document that has an id; a new note goes on to a create request even when
    // its fields are empty.
    if (input_.documentId && lastPersisted_ && now == *lastPersisted_)
        return request;
    const bool bodyChanged = !lastPersisted_ || lastPersisted_->body != now.body;
    std::optional<QString> body;
    if (bodyChanged) {
        // A refusal covers the whole request: changed title and tags are held back with the body.
        if (!canEditBody_) {
            request.kind = Request::Kind::refused;
            return request;
        }
        body = AnyCodable::object(SetDocumentRichText::docFromPlainText(now.body)).jsonString();
    }
    if (input_.documentId) {
        request.kind = Request::Kind::update;
        // A field left empty is one that did not change. If the title goes from "A" to "B" and the
        // rest is equal, only the title carries a value.
        request.update.title = lastPersisted_ && lastPersisted_->title == now.title ? std::nullopt : std::optional(now.title);
        request.update.tags = lastPersisted_ && lastPersisted_->tags == now.tags ? std::nullopt : std::optional(now.tags);
        request.update.docJSON = body;
    } else {
        request.kind = Request::Kind::create;
        request.create.title = now.title;
        request.create.tags = now.tags;
        request.create.docJSON = body;
    }
    return request;
}

void SetDocumentEditorViewModel::runSaveStep()
{
    const Request request = nextRequest();
    if (request.kind == Request::Kind::none) {
        endSave();
        return;
    }
    if (request.kind == Request::Kind::refused) {
        errorMessage_ = QCoreApplication::translate(
            "SetDocuments", "This document's content can't be edited here without losing its formatting. You can change its "
                          "title and tags.");
        endSave();
        return;
    }
    // Not in the task bag: a save on the wire is never cancelled.
    request_ = runTask(
        this,
        [repository = input_.dependencies.documentsRepository, setId = input_.setId, id = input_.documentId,
         request] {
            // `id` is dereferenced only for an update, a kind nextRequest() chooses only when the
            // id is set.
            return request.kind == Request::Kind::update ? repository->updateDocument(setId, *id, request.update)
                                                         : repository->createDocument(setId, request.create);
        },
        [this, sent = request.snapshot](const SetDocument& saved) {
            request_ = {};
            // From here on the next step is an update, so text typed during the first save does
            // not create a second document.
            if (!input_.documentId)
                input_.documentId = saved.id;
            applySavedDocument(saved, sent);
            errorMessage_.reset();
            emit changed();
            // Goes round again with a fresh snapshot; the save ends when that finds nothing to
            // send.
            recordStudyGuideViewIfNeeded(saved, [this] { runSaveStep(); });
        },
        [this](const std::exception_ptr& error) {
            request_ = {};
            // The typed text and lastPersisted_ stay as they were, so the next save works out the
            // same differences again.
            errorMessage_ = FeatureLog::userMessage(error);
            endSave();
        });
}

void SetDocumentEditorViewModel::endSave()
{
    isSaving_ = false;
    emit changed();
    // A delay pending for a later change keeps holding the model.
    if (!autosave_.isValid())
        keepAlive_.reset();
}

void SetDocumentEditorViewModel::applySavedDocument(const SetDocument& saved, const Snapshot& sent)
{
    document_ = saved;
    lastSavedAt_ = saved.updatedAt ? saved.updatedAt : std::optional(input_.clock->now());
    canEditBody_ = isPlainTextEditable(saved);
    const QString savedBody = bodyTextOf(saved);
    // Text typed meanwhile wins over the server's copy of the body.
    if (normalisedBody(bodyText_) == sent.body)
        bodyText_ = savedBody;
    // The body comes from the reply, so text the store altered is not taken for an edit. If "Hi"
    // was sent and "Hi there" typed meanwhile, the field keeps "Hi there", the snapshot holds
    // "Hi", and the next step sends the difference.
    lastPersisted_ = Snapshot{sent.title, sent.tags, normalisedBody(savedBody)};
}

// Records at most one view per object and calls `then` on each path, at once when there is nothing
// to record. Both the end of a load and the next save step hang on that call.
void SetDocumentEditorViewModel::recordStudyGuideViewIfNeeded(const SetDocument& document, std::function<void()> then)
{
    const QString fileHash = text::trimmed(document.fileHash.value_or(QString()));
    if (didRecordStudyGuideView_ || !document.generation || document.generation->kind != QLatin1String("studyGuide") ||
        fileHash.isEmpty()) {
        then();
        return;
    }
    // Set before the task starts, so a recording that fails is not repeated after the next save.
    didRecordStudyGuideView_ = true;
    const StudyActivityEvent event{
        .id = randomUuidText(*input_.random),
        .at = input_.clock->now().toMSecsSinceEpoch(),
        .type = StudyActivityEventType::view,
        .item = StudyActivityItem::studyGuides(input_.setId, fileHash, document.id, document.title),
        .meta = std::nullopt,
    };
    // The repository swallows its own failures; the next step runs either way.
    runTask(
        this, [repository = input_.dependencies.studyActivityRepository, event] { repository->recordEvent(event); },
        then, [then](const std::exception_ptr&) { then(); });
}

void SetDocumentEditorViewModel::flushForQuit()
{
    // The application is going away: a pending delay is cut short and its save sent now, and a
    // request on the wire is given a moment to land.
    const bool pending = autosave_.isValid();
    // `pending` has to be read before this, as the emptied handle no longer tells that a delay was
    // waiting.
    autosave_.cancel();
    autosave_ = {};
    if (request_.isValid()) {
        request_.waitForFinished(quitWriteWait);
    } else if (pending && isReadyToEdit_ && !isLoading_ && !suppressAutosave_ && !isSaving_) {
        const Request request = nextRequest();
        if (request.kind == Request::Kind::create || request.kind == Request::Kind::update) {
            // The task captures copies and not `this`, and its reply is not applied to the fields.
            // The wait blocks the quitting thread for quitWriteWait at most.
            runDetached([repository = input_.dependencies.documentsRepository, setId = input_.setId,
                         id = input_.documentId, request] {
                if (request.kind == Request::Kind::update)
                    repository->updateDocument(setId, *id, request.update);
                else
                    repository->createDocument(setId, request.create);
            }).waitForFinished(quitWriteWait);
        }
    }
    keepAlive_.reset();
}

} // namespace sorvel

#include "moc_SetDocumentEditorViewModel.cpp"
