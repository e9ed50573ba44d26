#pragma once

#include "SorvelPlaces/Documents/DocumentsSchedule.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

enum class GenerationFlowTool;

// The one sheet the documents place shows over its files, and what it is about. Two sheets with
// the same id are the same presentation; another id replaces the sheet.
struct DocumentsSheet {
    enum class Kind { file, generate, occlusion, scheduleDate, sections, allSections, studyGuide, savedExhibits };
    Kind kind = Kind::allSections;
    std::optional<SetFile> file{};
    // `generate` only.
    GenerationFlowTool tool{};
    bool importQuestions = false;
    // `scheduleDate` only.
    DocumentsScheduleDatePick pick = DocumentsScheduleDatePick::finishBy;

    static DocumentsSheet fileSheet(SetFile file) { return {Kind::file, std::move(file)}; }
    static DocumentsSheet generate(SetFile file, GenerationFlowTool tool, bool importQuestions)
    {
        return {Kind::generate, std::move(file), tool, importQuestions};
    }
    static DocumentsSheet occlusion(SetFile file) { return {Kind::occlusion, std::move(file)}; }
    static DocumentsSheet scheduleDate(SetFile file, DocumentsScheduleDatePick pick)
    {
        return {Kind::scheduleDate, std::move(file), {}, false, pick};
    }
    static DocumentsSheet sections(SetFile file) { return {Kind::sections, std::move(file)}; }
    static DocumentsSheet of(Kind kind) { return {kind}; }

    // "file.<id>", "generate.<tool>.<true|false>.<id>", "occlusion.<id>", "scheduleDate.<pick>.<id>",
    // "sections.<id>", "allSections", "studyGuide", "savedExhibits".
    QString id() const;
};

// Which actions a file sheet offers, decided from the sheet's values each time it draws. A paused
// file (suspended, or buried past today) offers no generation, chat or import; a file still being
// prepared lists its generation rows disabled.
struct DocumentsFileMenu {
    enum class Generate { quiz, flashcards, imageOcclusion, studyGuide };

    QList<Generate> generate{};
    bool asks = false;
    bool importsQuestions = false;
    bool showsSections = false;
    // Still being prepared: the generation rows, ask and import are disabled.
    bool waits = false;
    // Can be opened for reading now.
    bool opens = false;

    struct Inputs {
        SetFile file{};
        std::optional<SetFileIngestStatus> status{};
        std::optional<SetFileSchedule> schedule{};
        SetFileStudyCalendar calendar{};
        bool canOcclude = false;
        bool hasSections = false;
        bool hasAskAboutFile = false;
    };
    static DocumentsFileMenu make(const Inputs& inputs);
    // Image occlusion cards can be made from the file now: a PDF, not a deck, not failed, not
    // being processed.
    static bool occlusionAvailable(const SetFile& file, const std::optional<SetFileIngestStatus>& status);
    static QList<Generate> allCases();

    bool operator==(const DocumentsFileMenu&) const = default;
};

} // namespace sorvel
