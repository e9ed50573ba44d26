#pragma once

#include "SorvelDomain/Generation/GenerationOptions.h"

#include <QJsonValue>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// One step of the plan-building talk, carried by a choice option: which tool, file, chapter,
// search, instructions, verbatim switch, context or whole file. The same record is written into
// local messages and read back when the learner taps it. JSON: one flat object whose "kind" names
// the step; decoding is strict (a missing or mistyped key of the step fails), and writes exactly
// what it reads.
struct ChatUiChoiceAction {
    struct BuildPlanChooseTool {
        std::optional<bool> shouldCopyVerbatim;
        bool operator==(const BuildPlanChooseTool&) const = default;
    };
    struct BuildPlanChooseFile {
        QString fileHash;
        QString fileKind;
        QString fileDisplayName;
        bool operator==(const BuildPlanChooseFile&) const = default;
    };
    struct BuildPlanPickChapter {
        QString fileHash;
        QString fileDisplayName;
        QString chapterId;
        QString chapterTitle;
        qint64 startPage = 0;
        qint64 endPage = 0;
        bool operator==(const BuildPlanPickChapter&) const = default;
    };
    struct BuildPlanSemantic {
        QString fileHash;
        std::optional<QString> query{};
        bool operator==(const BuildPlanSemantic&) const = default;
    };
    struct BuildPlanInstructions {
        bool wantsInstructions = false;
        std::optional<bool> quizCopyVerbatim{};
        bool operator==(const BuildPlanInstructions&) const = default;
    };
    struct BuildPlanQuizVerbatim {
        bool value = false;
        bool operator==(const BuildPlanQuizVerbatim&) const = default;
    };
    struct BuildPlanContext {
        QString fileHash;
        QString fileDisplayName;
        QString mode;
        bool operator==(const BuildPlanContext&) const = default;
    };
    struct BuildPlanUseWholePdf {
        QString fileHash;
        std::optional<bool> quizCopyVerbatim{};
        bool operator==(const BuildPlanUseWholePdf&) const = default;
    };
    using Step = std::variant<BuildPlanChooseTool, BuildPlanChooseFile, BuildPlanPickChapter, BuildPlanSemantic,
                              BuildPlanInstructions, BuildPlanQuizVerbatim, BuildPlanContext, BuildPlanUseWholePdf>;

    // The plan the option belongs to.
    QString planId;
    GenerationTool tool;
    QString subject;
    // The learner's request that started the plan.
    QString originalText;
    Step step;

    static ChatUiChoiceAction fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const ChatUiChoiceAction&) const = default;
};

// One button of a "choices" card. Strict: "id" and "label" are required.
struct ChatUiChoiceOption {
    QString id;
    QString label;
    std::optional<QString> description{};
    std::optional<ChatUiChoiceAction> action{};
    std::optional<bool> disabled{};

    static ChatUiChoiceOption fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const ChatUiChoiceOption&) const = default;
};

} // namespace sorvel
