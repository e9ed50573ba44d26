#pragma once

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelPlaces/Documents/DocumentsSheet.h"

#include <functional>

namespace sorvel {

// The sheet of one uploaded PDF: its name, status and detail lines, then what the learner can do
// with it (generate, ask, import questions, sections, its schedule, role, required flag, delete).
// Which actions show is the file menu's decision; every control only calls its callback.
class DocumentsFileSheet : public SorvelPeekSheet {
    Q_OBJECT
public:
    struct Inputs {
        SetFile file{};
        std::optional<SetFileIngestStatus> status{};
        bool isExcluded = false;
        bool isOutOfPlan = false;
        // Whose role and required flag the file group shows.
        std::optional<SetFileSchedule> roleSource{};
        bool canOcclude = false;
        std::optional<SetFileSchedule> schedule{};
        SetFileStudyCalendar calendar{};
        bool finishByAvailable = true;
        std::function<void(GenerationFlowTool)> onGenerate{};
        std::function<void()> onOcclusion{};
        std::function<void()> onImport{};
        std::function<void(const SetFileSourceEdit&)> onSourceEdit{};
        std::function<void(const DocumentsScheduleAction&)> onSchedule{};
        std::function<void()> onDelete{};
        // Absent: no Sections row.
        std::function<void()> onSections{};
        // Absent: no "Ask about this file" row.
        std::function<void()> onAskAboutFile{};
        qint64 importedQuestions = 0;
    };

    explicit DocumentsFileSheet(Inputs inputs, QWidget* parent = nullptr);

    DocumentsFileMenu menu() const { return menuOf(inputs_); }
    static DocumentsFileMenu menuOf(const Inputs& inputs);
    // The roles the picker offers, in order.
    static QList<QString> offeredRoles();

private:
    static QWidget* content(const Inputs& inputs);
    Inputs inputs_;
};

} // namespace sorvel
