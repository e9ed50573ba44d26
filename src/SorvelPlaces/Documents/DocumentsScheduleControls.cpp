/*
 * Shows the rows of documentsScheduleItems in two forms, as buttons in a file sheet and as entries
 * of a menu, with rowText giving both the same words, symbols and object names. A chosen row goes
 * through hand to the owner's onSchedule; nothing here changes the schedule or rebuilds the rows
 * afterwards. Bury is the exception: it opens a menu that fillDocumentsBuryMenu fills for both
 * forms. Menu entries hold copies of the inputs, so they go on showing and sending what was true
 * when they were built.
 */
#include "SorvelPlaces/Documents/DocumentsScheduleControls.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;
using Kind = DocumentsScheduleAction::Kind;

QString scheduleTr(const char* text) { return QCoreApplication::translate("Documents", text); }

struct RowText {
    QString label;
    QString symbol;
    QString name;
    // None means that the row opens the Bury menu instead of handing on an action; both builders
    // branch on this.
    std::optional<DocumentsScheduleAction> action;
};

RowText rowText(DocumentsScheduleItem item)
{
    switch (item) {
    case DocumentsScheduleItem::resume:
        return {scheduleTr("Resume"), QStringLiteral("play.circle"), QStringLiteral("documents.schedule.resume"),
                DocumentsScheduleAction::of(Kind::resume)};
    case DocumentsScheduleItem::unbury:
        return {scheduleTr("Unbury"), QStringLiteral("tray.and.arrow.up"), QStringLiteral("documents.schedule.unbury"),
                DocumentsScheduleAction::of(Kind::unbury)};
    // Hands on the same action as "Start on…" in the Bury menu, so both lead the owner to the same
    // date pick.
    case DocumentsScheduleItem::changeDate:
        return {scheduleTr("Change date…"), QStringLiteral("calendar"), QStringLiteral("documents.schedule.changeDate"),
                DocumentsScheduleAction::of(Kind::pickBuryDate)};
    case DocumentsScheduleItem::finishBy:
        return {scheduleTr("Finish by…"), QStringLiteral("flag.checkered"), QStringLiteral("documents.schedule.finishBy"),
                DocumentsScheduleAction::of(Kind::pickFinishBy)};
    case DocumentsScheduleItem::bury:
        return {scheduleTr("Bury"), QStringLiteral("archivebox"), QStringLiteral("documents.schedule.bury"), std::nullopt};
    case DocumentsScheduleItem::suspend:
        return {scheduleTr("Suspend"), QStringLiteral("pause.circle"), QStringLiteral("documents.schedule.suspend"),
                DocumentsScheduleAction::of(Kind::suspend)};
    // Leaves the switch for the return below it, which also gives the function a result on every
    // path.
    case DocumentsScheduleItem::clearDates:
        break;
    }
    return {scheduleTr("Clear dates"), QStringLiteral("calendar.badge.minus"), QStringLiteral("documents.schedule.clearDates"),
            DocumentsScheduleAction::of(Kind::clearDates)};
}

void hand(const DocumentsScheduleInputs& inputs, const DocumentsScheduleAction& action)
{
    // The callback may be unset, and calling an empty std::function throws.
    if (inputs.onSchedule)
        inputs.onSchedule(action);
}

QAction* addNote(QMenu* menu, const QString& text, const QString& name)
{
    QAction* note = menu->addAction(text);
    note->setObjectName(name);
    // A disabled action shows as a line of text in the menu and can't be triggered.
    note->setEnabled(false);
    return note;
}

} // namespace

DocumentsMenuRow::DocumentsMenuRow(const QString& symbol, const QString& title, QMenu* menu, QWidget* parent)
    : QToolButton(parent), symbol_(symbol)
{
    setText(title);
    // QToolButton does not take ownership of the menu, so the caller must give it a parent that
    // outlives its use here.
    setMenu(menu);
    // The menu opens on the press itself, with no separate click action for the button.
    setPopupMode(QToolButton::InstantPopup);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void DocumentsMenuRow::setValue(const QString& value)
{
    value_ = value;
    update();
}

QSize DocumentsMenuRow::sizeHint() const
{
    const QFontMetrics metrics(T::body().font());
    // The fixed parts (margins, symbol, gaps and chevron) add up to 104, so a title of 60 and a
    // value of 40 ask for 204. They must cover the offsets used in paintEvent, or the title is cut
    // short at its own preferred width. The height stays at 52 until the font is taller than 36: a
    // font height of 40 gives 56.
    return {16 + 24 + 12 + metrics.horizontalAdvance(text()) + 12 + QFontMetrics(T::callout().font()).horizontalAdvance(value_) +
                8 + 16 + 16,
            std::max(52, metrics.height() + 16)};
}

void DocumentsMenuRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The base class paint is not called, so pressed, focused and disabled looks exist only as far
    // as they are drawn here.
    if (isDown())
        painter.fillRect(rect(), C::hoverOverlay().current());
    if (hasFocus()) {
        painter.setPen(QPen(C::accent().current(), 2));
        // The 2-wide pen is centred on the line, so insetting by 1 keeps the whole ring inside the
        // widget.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const qreal opacity = isEnabled() ? 1.0 : 0.5;
    // Set after the pressed fill and the focus ring, so a disabled row dims its content but not
    // those two.
    painter.setOpacity(opacity);
    const QRectF content = QRectF(rect()).adjusted(16, 8, -16, -8);
    IconProvider::paint(painter, QRectF(content.left() + 2, content.center().y() - 10, 20, 20), symbol_,
                        C::textSecondary().current());
    const QRectF chevron(content.right() - 12, content.center().y() - 6, 12, 12);
    IconProvider::paint(painter, chevron, QStringLiteral("chevron.down"), C::textSecondary().current());
    // Leaves 36 on the left for the symbol and 20 on the right for the chevron. In a row 300 wide,
    // content runs from 16 to 284 and the text area from 52 to 264.
    QRectF textArea = content.adjusted(24 + 12, 0, -(12 + 8), 0);
    if (!value_.isEmpty()) {
        painter.setFont(T::callout().font());
        painter.setPen(C::textSecondary().current());
        const qreal width = QFontMetricsF(painter.font()).horizontalAdvance(value_);
        painter.drawText(QRectF(textArea.right() - width, textArea.top(), width, textArea.height()),
                         Qt::AlignVCenter | Qt::AlignRight, value_);
        // The value keeps its full width and the title gives way. With a value 40 wide in that 300
        // row, the value takes 224 to 264 and the title ends at 212, elided if longer.
        textArea.setRight(textArea.right() - width - 12);
    }
    painter.setFont(T::body().font());
    painter.setPen(C::textPrimary().current());
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight, textArea.width()));
}

void fillDocumentsBuryMenu(QMenu* menu, const DocumentsScheduleInputs& inputs)
{
    const std::optional<QString> noFit = documentsNoFitDay(inputs.schedule.finishBy, inputs.calendar);
    menu->addSection(scheduleTr("Bury until"));
    for (const DocumentsBuryPreset& preset : documentsBuryPresets(inputs.schedule.finishBy, inputs.calendar)) {
        QAction* action = menu->addAction(documentsBuryPresetLabel(preset.days) + QStringLiteral(" — ") +
                                          documentsDayLabel(preset.dayKey, inputs.calendar));
        action->setObjectName(QStringLiteral("documents.schedule.bury.%1").arg(preset.days));
        // The inputs and the day are captured by value because the action fires long after this
        // function and its loop have ended. With the menu as context, the connection ends when the
        // menu is destroyed.
        QObject::connect(action, &QAction::triggered, menu,
                         [inputs, day = preset.dayKey] { hand(inputs, DocumentsScheduleAction::bury(day)); });
    }
    QAction* pick = menu->addAction(scheduleTr("Start on…"));
    pick->setObjectName(QStringLiteral("documents.schedule.bury.pick"));
    // When no return day fits, a date sheet would have nothing valid to offer, so the entry stays
    // visible but disabled and the note below it says why.
    pick->setEnabled(!noFit);
    QObject::connect(pick, &QAction::triggered, menu,
                     [inputs] { hand(inputs, DocumentsScheduleAction::of(Kind::pickBuryDate)); });
    if (noFit)
        addNote(menu,
                QCoreApplication::translate("Documents", "No start date fits: it must be after today and no later than %1.")
                    .arg(documentsDayLabel(*noFit, inputs.calendar)),
                QStringLiteral("documents.schedule.bury.noFit"));
    addNote(menu, scheduleTr("Comes back at 4:00 AM, the study-day start."), QStringLiteral("documents.schedule.bury.note"));
}

DocumentsScheduleBlock::DocumentsScheduleBlock(DocumentsScheduleInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("documents.schedule"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* group = new SorvelRowGroup;
    const QString& today = inputs_.calendar.studyDate;
    for (DocumentsScheduleItem item :
         documentsScheduleItems(inputs_.file, inputs_.schedule, today, inputs_.finishByAvailable)) {
        const RowText row = rowText(item);
        if (!row.action) {
            // Parented to the block because the row button won't own it; it is deleted along with
            // the block.
            auto* menu = new QMenu(this);
            menu->setObjectName(row.name + QStringLiteral(".menu"));
            fillDocumentsBuryMenu(menu, inputs_);
            auto* bury = new DocumentsMenuRow(row.symbol, row.label, menu);
            bury->setObjectName(row.name);
            group->addRow(bury);
            continue;
        }
        auto* button = new SorvelButton(row.label, SorvelActionRowButtonStyle{});
        button->setSymbol(row.symbol);
        button->setObjectName(row.name);
        // Reads inputs_ through `this`, which is also the context, so the connection can't outlive
        // the block. The action is copied since `row` ends with the loop pass.
        connect(button, &QAbstractButton::clicked, this, [this, action = *row.action] { hand(inputs_, action); });
        group->addRow(button);
    }
    column->addWidget(group);
    // A suspended file does not return by itself when its day comes, so the line is left out even
    // if a return day is set.
    if (!inputs_.schedule.isSuspended && inputs_.schedule.isBuried(today)) {
        auto* line = new ThemedText(
            QCoreApplication::translate("Documents", "Comes back on its own %1 at 4:00 AM.")
                .arg(documentsDayLabel(*inputs_.schedule.buriedUntil, inputs_.calendar)),
            [] { return T::footnote().font(); }, C::textSecondary());
        line->setObjectName(QStringLiteral("documents.schedule.comesBack"));
        line->setContentsMargins(16, 0, 16, 0);
        column->addWidget(line);
    }
}

void addDocumentsScheduleActions(QMenu* menu, const DocumentsScheduleInputs& inputs)
{
    for (DocumentsScheduleItem item :
         documentsScheduleItems(inputs.file, inputs.schedule, inputs.calendar.studyDate, inputs.finishByAvailable)) {
        const RowText row = rowText(item);
        if (!row.action) {
            // addMenu creates the submenu as a child of `menu`, so unlike the sheet's Bury menu it
            // needs no other owner.
            QMenu* bury = menu->addMenu(IconProvider::icon(row.symbol), row.label);
            bury->setObjectName(row.name + QStringLiteral(".menu"));
            // In a menu the row is the submenu's own action, so that action takes the name the row
            // button has in the sheet.
            bury->menuAction()->setObjectName(row.name);
            fillDocumentsBuryMenu(bury, inputs);
            continue;
        }
        QAction* action = menu->addAction(IconProvider::icon(row.symbol), row.label);
        action->setObjectName(row.name);
        // Copies the inputs, as the caller's reference may be gone by the time the entry is
        // chosen.
        QObject::connect(action, &QAction::triggered, menu, [inputs, chosen = *row.action] { hand(inputs, chosen); });
    }
}

} // namespace sorvel

#include "moc_DocumentsScheduleControls.cpp"
