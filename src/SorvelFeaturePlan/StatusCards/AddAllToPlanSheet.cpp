#include "SorvelFeaturePlan/StatusCards/AddAllToPlanSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanTexts.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardViews.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
namespace Typography = Theme::Typography;
using StatusCardTexts::text;
using StatusCardViews::label;

// One class of files: its symbol, how many and how the plan serves them.
QWidget* classRow(const QString& symbol, const QString& title, const QString& detail)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* icon = new SymbolView(symbol, [] { return Typography::font(Typography::TextStyle::callout); },
                                Colors::textSecondary());
    icon->setObjectName(symbol);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(label(title, Typography::TextStyle::subheadline, Colors::textPrimary(), Typography::Weight::semibold));
    texts->addWidget(label(detail, Typography::TextStyle::footnote, Colors::textSecondary()));
    layout->addLayout(texts, 1);
    row->setAccessibleName(title + QStringLiteral(", ") + detail);
    return sorvelPanel(row, 10);
}

} // namespace

AddAllToPlanSheet::AddAllToPlanSheet(AddAllToPlanModel* model, QWidget* parent) : QWidget(parent), model_(model)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(24, 24, 24, 24);
    column_->setSpacing(16);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    confirm_ = new SorvelButton(text("Add to plan", "plan.addAllToPlan.confirm"), SorvelPrimaryButtonStyle{});
    confirm_->setObjectName(QStringLiteral("plan.addAllToPlan.confirm"));
    connect(confirm_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->confirm();
    });
    cancel_ = new SorvelButton(text("Cancel", "plan.addAllToPlan.cancel"), SorvelSecondaryButtonStyle{});
    cancel_->setObjectName(QStringLiteral("plan.addAllToPlan.cancel"));
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->close();
    });
    if (model_)
        connect(model_, &AddAllToPlanModel::changed, this, &AddAllToPlanSheet::rebuild);
    rebuild();
}

void AddAllToPlanSheet::rebuild()
{
    if (!model_)
        return;
    column_->removeWidget(confirm_);
    column_->removeWidget(cancel_);
    delete body_;
    body_ = new QWidget;
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(16);

    const qint64 rowCount = model_->rows().size();
    auto* title = label(AddAllToPlanTexts::sheetTitle(rowCount), Typography::TextStyle::headline, Colors::textPrimary());
    title->setObjectName(QStringLiteral("plan.addAllToPlan.title"));
    body->addWidget(title);

    if (model_->checking()) {
        auto* checking = new QWidget;
        checking->setObjectName(QStringLiteral("plan.addAllToPlan.checking"));
        auto* line = new QHBoxLayout(checking);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
        const QString caption = text("Checking your files…", "plan.addAllToPlan.checking");
        line->addWidget(label(caption, Typography::TextStyle::subheadline, Colors::textSecondary()), 1);
        checking->setAccessibleName(caption);
        body->addWidget(checking);
    } else {
        auto* rows = new QWidget;
        rows->setObjectName(QStringLiteral("plan.addAllToPlan.rows"));
        auto* list = new QVBoxLayout(rows);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(10);
        const qint64 banks = model_->questionBankCount();
        const qint64 readings = rowCount - banks;
        if (banks >= 1)
            list->addWidget(classRow(QStringLiteral("checklist"), AddAllToPlanTexts::bankCountText(banks),
                                     AddAllToPlanTexts::bankHowText(banks)));
        if (readings >= 1)
            list->addWidget(classRow(QStringLiteral("book"), AddAllToPlanTexts::readingCountText(readings),
                                     AddAllToPlanTexts::readingHowText(readings)));
        body->addWidget(rows);
    }

    auto* note = label(AddAllToPlanTexts::noteText(rowCount), Typography::TextStyle::footnote, Colors::textSecondary());
    note->setObjectName(QStringLiteral("plan.addAllToPlan.note"));
    body->addWidget(note);

    column_->addWidget(body_);
    column_->addWidget(confirm_);
    column_->addWidget(cancel_);
    column_->addStretch(1);

    confirm_->setEnabled(!model_->saving() && !model_->checking());
    if (QWidget* previous = confirm_->content()) {
        confirm_->setContent(nullptr);
        delete previous;
    }
    if (model_->saving()) {
        auto* spinner = new ActivityIndicator(ActivityIndicator::Size::small, Colors::onAccent());
        spinner->setObjectName(QStringLiteral("plan.addAllToPlan.saving"));
        auto* labelRow = new QWidget;
        auto* line = new QHBoxLayout(labelRow);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addStretch(1);
        line->addWidget(spinner);
        line->addWidget(label(text("Add to plan", "plan.addAllToPlan.confirm"), Typography::TextStyle::subheadline,
                              Colors::onAccent(), Typography::Weight::semibold));
        line->addStretch(1);
        confirm_->setContent(labelRow);
    }
}

AddAllToPlanUndoToast::AddAllToPlanUndoToast(AddAllToPlanUndo undo, bool sending, std::function<void()> onUndo,
                                             QWidget* parent)
    : QWidget(parent)
{
    QWidget* action = nullptr;
    if (sending) {
        action = new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary());
        action->setObjectName(QStringLiteral("plan.addAllToPlan.undoSending"));
    } else {
        undoButton_ = new SorvelButton(text("Undo", "plan.addAllToPlan.undo"), SorvelTextButtonStyle{});
        undoButton_->setObjectName(QStringLiteral("plan.addAllToPlan.undo"));
        connect(undoButton_, &QAbstractButton::clicked, this, [onUndo = std::move(onUndo)] {
            if (onUndo)
                onUndo();
        });
        action = undoButton_;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SorvelToast(undo.message, action));
}

} // namespace sorvel

#include "moc_AddAllToPlanSheet.cpp"
