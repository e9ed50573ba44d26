/*
 * Holds the rules behind the documents place's sheets: the id that tells one presentation from
 * another, and the actions a file's menu offers. Both are worked out from the values passed in,
 * with no state kept between calls.
 */
#include "SorvelPlaces/Documents/DocumentsSheet.h"

#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowViewModel.h"

namespace sorvel {

namespace {

// These words become part of a sheet's id, so two tools must not share one. The study guide's word
// also serves as the fallback after the switch.
QString toolWord(GenerationFlowTool tool)
{
    switch (tool) {
    case GenerationFlowTool::flashcards:
        return QStringLiteral("flashcards");
    case GenerationFlowTool::quiz:
        return QStringLiteral("quiz");
    case GenerationFlowTool::studyGuide:
        break;
    }
    return QStringLiteral("studyGuide");
}

} // namespace

QString DocumentsSheet::id() const
{
    // A file kind without its file still gets an id, ending in the bare dot.
    const QString fileId = file ? file->id : QString();
    switch (kind) {
    case Kind::file:
        return QStringLiteral("file.") + fileId;
    case Kind::generate:
        return QStringLiteral("generate.%1.%2.%3")
            .arg(toolWord(tool), importQuestions ? QStringLiteral("true") : QStringLiteral("false"), fileId);
    case Kind::occlusion:
        return QStringLiteral("occlusion.") + fileId;
    case Kind::scheduleDate:
        return QStringLiteral("scheduleDate.%1.%2").arg(toRaw(pick), fileId);
    case Kind::sections:
        return QStringLiteral("sections.") + fileId;
    case Kind::allSections:
        return QStringLiteral("allSections");
    case Kind::studyGuide:
        return QStringLiteral("studyGuide");
    case Kind::savedExhibits:
        break;
    }
    return QStringLiteral("savedExhibits");
}

bool DocumentsFileMenu::occlusionAvailable(const SetFile& file, const std::optional<SetFileIngestStatus>& status)
{
    // A missing status counts as not processing.
    return file.isPdf() && !file.isDeck() && file.ingestState != SetFileIngestState::failed &&
           (!status || !status->isProcessing());
}

QList<DocumentsFileMenu::Generate> DocumentsFileMenu::allCases()
{
    return {Generate::quiz, Generate::flashcards, Generate::imageOcclusion, Generate::studyGuide};
}

DocumentsFileMenu DocumentsFileMenu::make(const Inputs& inputs)
{
    const SetFile& file = inputs.file;
    const bool processing = inputs.status && inputs.status->isProcessing();
    const bool paused = inputs.schedule && inputs.schedule->isHeld(inputs.calendar.studyDate);
    const bool failedOrErrata = file.isFailedOrErrata();
    DocumentsFileMenu menu;
    // A file in processing can already be opened once it has a first look; without one, opens is
    // false and waits is true.
    menu.opens = !processing || file.firstLook.has_value() || failedOrErrata;
    // Returning here leaves a paused file with opens alone; the other fields keep their defaults.
    if (paused)
        return menu;
    menu.waits = processing && !failedOrErrata;
    // Decided before the next return, so an errata file that has not failed can still be asked
    // about.
    menu.asks = inputs.hasAskAboutFile && file.ingestState != SetFileIngestState::failed;
    if (failedOrErrata)
        return menu;
    menu.generate = {Generate::quiz, Generate::flashcards};
    if (inputs.canOcclude && occlusionAvailable(file, inputs.status))
        menu.generate.append(Generate::imageOcclusion);
    menu.generate.append(Generate::studyGuide);
    menu.importsQuestions = true;
    menu.showsSections = inputs.hasSections;
    return menu;
}

} // namespace sorvel
