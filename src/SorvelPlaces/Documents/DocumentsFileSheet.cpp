/*
 * Lays out the sheet for one PDF: its name and state, what can be generated from it, its tools,
 * its schedule, and its role and deletion. A `DocumentsFileMenu` computed once from the inputs
 * decides which generate and tool rows appear and whether they must wait, and the helper functions
 * turn that into widgets. The content is built in one pass before the sheet's own members exist.
 * Rows therefore keep copies of the callbacks they call, not references to the inputs.
 */
#include "SorvelPlaces/Documents/DocumentsFileSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowViewModel.h"
#include "SorvelPlaces/Documents/DocumentsScheduleControls.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

// `comment` is Qt's disambiguation, which tells apart entries with the same English text. Texts
// that need one call `translate` directly in this code.
QString sheetTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("Documents", text, comment);
}

// The line is created without a parent; the layout the caller adds it to supplies one.
ThemedText* footnote(const QString& text, ThemeColor color, const QString& name = {})
{
    auto* line = new ThemedText(text, [] { return T::footnote().font(); }, std::move(color));
    if (!name.isEmpty())
        line->setObjectName(name);
    return line;
}

// A row with an empty `action` still shows and can be clicked, but does nothing.
SorvelButton* actionRow(const QString& title, const QString& symbol, const QString& name, std::function<void()> action,
                        QWidget* owner)
{
    auto* button = new SorvelButton(title, SorvelActionRowButtonStyle{});
    button->setSymbol(symbol);
    button->setObjectName(name);
    // `owner` is the connection's context, so the action is no longer called once the owner is
    // destroyed.
    QObject::connect(button, &QAbstractButton::clicked, owner, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

// Builds the lines from the name down, adding each one only when its input has something to say,
// so a plain file shows little more than its name.
QWidget* header(const DocumentsFileSheet::Inputs& inputs)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("documents.fileSheet"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(4);
    auto* name = new ThemedText(inputs.file.fileName, [] { return T::font(T::TextStyle::title3, T::Design::default_, T::Weight::bold); },
                                C::textPrimary());
    name->setObjectName(QStringLiteral("documents.fileSheet.name"));
    column->addWidget(name);
    if (const auto& status = inputs.status) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // The spinner shows only while the file is processing; the label beside it shows for any
        // status.
        if (status->isProcessing())
            row->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary()));
        QString label = status->label;
        // A label "A" with an analysis label "B" reads "A · B". The analysis's longer detail gets
        // a line of its own below.
        if (status->analysis)
            label += QStringLiteral(" · ") + status->analysis->label;
        row->addWidget(footnote(label, C::textSecondary(), QStringLiteral("documents.fileSheet.status")), 1);
        column->addLayout(row);
        // A skipped file's detail is shown as plain information; a detail with any other tone
        // takes the danger colour.
        if (status->detail)
            column->addWidget(footnote(*status->detail,
                                       status->tone == SetFileIngestStatusTone::skipped ? C::textSecondary() : C::dangerText(),
                                       QStringLiteral("documents.fileSheet.statusDetail")));
        if (status->analysis)
            column->addWidget(footnote(status->analysis->detail, C::textSecondary(),
                                       QStringLiteral("documents.fileSheet.analysisDetail")));
    }
    // Exclusion is tested first, so a file that is both excluded and out of the plan shows only
    // the exclusion.
    if (inputs.isExcluded)
        column->addWidget(footnote(sheetTr("Excluded from study. Quizzes, flashcards and your plan skip this PDF."),
                                   C::textSecondary(), QStringLiteral("documents.fileSheet.excluded")));
    else if (inputs.isOutOfPlan)
        column->addWidget(footnote(QCoreApplication::translate("Documents", "Not in your plan", "Under a file kept out of the study plan"),
                                   C::textSecondary(), QStringLiteral("documents.fileSheet.notInPlan")));
    // Zero adds no line. In English, 1 gives "1 question imported" and 3 gives "3 questions
    // imported".
    if (inputs.importedQuestions >= 1)
        column->addWidget(footnote(countedText("Documents", "%Ln question imported", "%Ln questions imported",
                                               inputs.importedQuestions),
                                   C::textSecondary(), QStringLiteral("documents.file.importedQuestions")));
    if (inputs.schedule) {
        // The second line depends on the first: without a status text, neither is shown, even for
        // a suspended schedule.
        if (const auto status = documentsScheduleStatus(*inputs.schedule, inputs.calendar)) {
            column->addWidget(footnote(*status, C::textPrimary(), QStringLiteral("documents.fileSheet.scheduleStatus")));
            const QString& today = inputs.calendar.studyDate;
            // Suspension comes before burying: a file with both is out until it is resumed, so
            // naming a return day would mislead. The buried branch dereferences `buriedUntil`,
            // which relies on `isBuried` being true only when that day is set. With neither, the
            // text stays empty and no line is added.
            QString second;
            if (inputs.schedule->isSuspended)
                second = sheetTr("Out of your plan until you resume it.");
            else if (inputs.schedule->isBuried(today))
                second = sheetTr("Out of your plan until %1. Its readings and quizzes come back then.")
                             .arg(documentsDayLabel(*inputs.schedule->buriedUntil, inputs.calendar));
            if (!second.isEmpty())
                column->addWidget(footnote(second, C::textSecondary(), QStringLiteral("documents.fileSheet.scheduleDetail")));
        }
    }
    return box;
}

// Called only when the menu offers something to generate, so the heading never stands over an
// empty group.
QWidget* generateBlock(const DocumentsFileSheet::Inputs& inputs, const DocumentsFileMenu& menu, QWidget* owner)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("documents.generate"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new ThemedText(sheetTr("Generate"), [] { return T::headline().font(); }, C::textPrimary()));
    auto* group = new SorvelRowGroup;
    // The outer lambda borrows `inputs` and is used only while this function runs. The inner one
    // is stored in a row that lives longer, so it copies the callback and the tool.
    auto generate = [&inputs](GenerationFlowTool tool) {
        return [onGenerate = inputs.onGenerate, tool] {
            if (onGenerate)
                onGenerate(tool);
        };
    };
    // The rows follow the order of the menu's list, not that of the cases.
    for (DocumentsFileMenu::Generate entry : menu.generate) {
        switch (entry) {
        case DocumentsFileMenu::Generate::quiz:
            group->addRow(actionRow(sheetTr("Quiz"), QStringLiteral("list.clipboard"), QStringLiteral("documents.generate.quiz"),
                                    generate(GenerationFlowTool::quiz), owner));
            break;
        case DocumentsFileMenu::Generate::flashcards:
            group->addRow(actionRow(sheetTr("Flashcards"), QStringLiteral("rectangle.stack"),
                                    QStringLiteral("documents.generate.flashcards"),
                                    generate(GenerationFlowTool::flashcards), owner));
            break;
        // Image occlusion has a callback of its own and does not go through `onGenerate`.
        case DocumentsFileMenu::Generate::imageOcclusion:
            group->addRow(actionRow(sheetTr("Image occlusion cards"), QStringLiteral("rectangle.dashed"),
                                    QStringLiteral("documents.imageOcclusion"),
                                    inputs.onOcclusion, owner));
            break;
        case DocumentsFileMenu::Generate::studyGuide:
            group->addRow(actionRow(sheetTr("Study guide"), QStringLiteral("note.text"), QStringLiteral("documents.generate.studyGuide"),
                                    generate(GenerationFlowTool::studyGuide), owner));
            break;
        }
    }
    // Disabling the group disables every row in it; the "Generate" heading lies outside and keeps
    // its normal look.
    group->setEnabled(!menu.waits);
    // Each group of rows is one Tab stop that the arrows walk, so the sheet is a few Tabs across.
    KeyboardConventions::makeRowsOneTabStop(group);
    column->addWidget(group);
    return block;
}

// Rows are disabled one by one here, unlike in the generate group, because not all of them wait
// for the file.
QWidget* toolsGroup(const DocumentsFileSheet::Inputs& inputs, const DocumentsFileMenu& menu, QWidget* owner)
{
    auto* group = new SorvelRowGroup;
    group->setObjectName(QStringLiteral("documents.tools"));
    // Asking needs both the host's callback and the menu's consent.
    if (inputs.onAskAboutFile && menu.asks) {
        auto* ask = actionRow(QCoreApplication::translate("Documents", "Ask about this file",
                                                          "File menu item that opens the subject's chat on this file"),
                              QStringLiteral("bubble.left"), QStringLiteral("documents.file.askAboutFile"), inputs.onAskAboutFile, owner);
        ask->setEnabled(!menu.waits);
        group->addRow(ask);
    }
    if (menu.importsQuestions) {
        auto* import = actionRow(sheetTr("Import questions"), QStringLiteral("square.and.arrow.down"),
                                 QStringLiteral("documents.importQuestions"),
                                 inputs.onImport, owner);
        import->setEnabled(!menu.waits);
        group->addRow(import);
    }
    // Sections is not tied to `waits`, so it stays usable while the rows above are disabled.
    if (menu.showsSections && inputs.onSections)
        group->addRow(actionRow(QCoreApplication::translate(
                                    "Documents", "Sections",
                                    "Heading of the Book map: every chapter and section of the subject or file"),
                                QStringLiteral("list.bullet.indent"), QStringLiteral("documents.file.sections"), inputs.onSections,
                                owner));
    KeyboardConventions::makeRowsOneTabStop(group);
    return group;
}

// Role and "Required for plan" need a role source, and the switch also needs a file eligible for
// study. Deletion is always offered, last in the group.
QWidget* fileGroup(const DocumentsFileSheet::Inputs& inputs, QWidget* owner)
{
    auto* group = new SorvelRowGroup;
    group->setObjectName(QStringLiteral("documents.fileGroup"));
    if (const auto& source = inputs.roleSource) {
        // The menu belongs to the sheet's body and is destroyed with it.
        auto* roles = new QMenu(owner);
        roles->setObjectName(QStringLiteral("documents.file.role.menu"));
        for (const QString& role : DocumentsFileSheet::offeredRoles()) {
            // A file whose role is not among the offered ones gets no check mark, and each choice
            // then sends an edit; the picker still shows that role's label.
            const bool current = role == source->role;
            QAction* choice = current ? roles->addAction(IconProvider::icon(QStringLiteral("checkmark")), documentsRoleLabel(role))
                                      : roles->addAction(documentsRoleLabel(role));
            // The name ends in the raw role value, for example "documents.role.practice", whatever
            // the language of the label.
            choice->setObjectName(QStringLiteral("documents.role.") + role);
            // The current role again changes nothing.
            if (!current)
                QObject::connect(choice, &QAction::triggered, owner, [onSourceEdit = inputs.onSourceEdit, role] {
                    if (onSourceEdit)
                        onSourceEdit(SetFileSourceEdit::role(role));
                });
        }
        auto* picker = new DocumentsMenuRow(QStringLiteral("tag"),
                                            QCoreApplication::translate("Documents", "Role",
                                                                        "Label of the file's role picker: how the plan uses the file"),
                                            roles);
        picker->setObjectName(QStringLiteral("documents.file.role"));
        picker->setValue(documentsRoleLabel(source->role));
        group->addRow(picker);
        if (source->isStudyEligible) {
            auto* required = new QCheckBox(QCoreApplication::translate(
                "Documents", "Required for plan", "Switch: the plan counts the file toward your reading"));
            required->setObjectName(QStringLiteral("documents.file.required"));
            required->setIcon(IconProvider::icon(QStringLiteral("checkmark.seal")));
            // Set before `toggled` is connected: otherwise building the sheet for a required file
            // would itself report an edit.
            required->setChecked(source->isRequired);
            required->setFont(T::font(T::TextStyle::body, T::Design::default_, T::Weight::semibold));
            required->setContentsMargins(16, 8, 16, 8);
            required->setMinimumHeight(44);
            QObject::connect(required, &QCheckBox::toggled, owner, [onSourceEdit = inputs.onSourceEdit](bool on) {
                if (onSourceEdit)
                    onSourceEdit(SetFileSourceEdit::required(on));
            });
            group->addRow(required);
        }
    }
    // The row calls `onDelete` directly; no question is asked here first.
    auto* remove = actionRow(sheetTr("Delete PDF"), QStringLiteral("trash"), QStringLiteral("documents.deletePdf"), inputs.onDelete, owner);
    remove->setRole(SorvelButton::Role::destructive);
    group->addRow(remove);
    KeyboardConventions::makeRowsOneTabStop(group);
    return group;
}

} // namespace

// The base class is initialised before `inputs_`, so `content` reads the parameter while it is
// still whole, and only then is it moved. For the same reason `content` must work from its
// argument and touch no member of this class.
DocumentsFileSheet::DocumentsFileSheet(Inputs inputs, QWidget* parent)
    : SorvelPeekSheet(QCoreApplication::translate("Documents", "PDF"), std::nullopt, content(inputs), nullptr, parent)
    , inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("documents.fileSheet.sheet"));
}

// The order is that of the role menu. The strings are also the values sent in a role edit and the
// endings of the choices' object names, so changing one changes all three.
QList<QString> DocumentsFileSheet::offeredRoles()
{
    return {QStringLiteral("primary_reading"), QStringLiteral("practice"), QStringLiteral("reference"),
            QStringLiteral("library")};
}

// The sections and ask callbacks go in only as yes or no: the menu needs to know whether the host
// supplied them, not what they do.
DocumentsFileMenu DocumentsFileSheet::menuOf(const Inputs& inputs)
{
    return DocumentsFileMenu::make({.file = inputs.file, .status = inputs.status, .schedule = inputs.schedule,
                                    .calendar = inputs.calendar, .canOcclude = inputs.canOcclude,
                                    .hasSections = bool(inputs.onSections), .hasAskAboutFile = bool(inputs.onAskAboutFile)});
}

// Also serves as `owner` of the row connections: `body` is passed to the builders, so the actions
// last as long as the content they sit in.
QWidget* DocumentsFileSheet::content(const Inputs& inputs)
{
    // One menu serves the waiting note and both builders, so the note and the disabled rows agree.
    const DocumentsFileMenu menu = menuOf(inputs);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(header(inputs));
    // The note explains the disabled rows below. Only a file with `firstLook` is also said to be
    // readable now.
    if (menu.waits) {
        auto* waiting = footnote(inputs.file.firstLook
                                     ? sheetTr("Chat and generation open when your file is ready. You can read it now.")
                                     : sheetTr("Chat and generation open when your file is ready."),
                                 C::textSecondary(), QStringLiteral("documents.fileSheet.waiting"));
        waiting->setContentsMargins(4, 0, 4, 0);
        column->addWidget(waiting);
    }
    // Skipping an empty block also spares the column's 16-pixel gap around it; the tools below
    // follow the same rule.
    if (!menu.generate.isEmpty())
        column->addWidget(generateBlock(inputs, menu, body));
    if (menu.asks || menu.importsQuestions || menu.showsSections)
        column->addWidget(toolsGroup(inputs, menu, body));
    // Without a schedule there is no block at all, just as the header then has no schedule lines.
    if (inputs.schedule)
        column->addWidget(new DocumentsScheduleBlock({.file = inputs.file, .schedule = *inputs.schedule,
                                                      .calendar = inputs.calendar,
                                                      .finishByAvailable = inputs.finishByAvailable,
                                                      .onSchedule = inputs.onSchedule}));
    column->addWidget(fileGroup(inputs, body));
    // Takes up the spare height, so the blocks stay together at the top of a tall sheet.
    column->addStretch();
    return body;
}

} // namespace sorvel

#include "moc_DocumentsFileSheet.cpp"
