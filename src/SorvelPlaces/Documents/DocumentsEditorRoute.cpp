#include "SorvelPlaces/Documents/DocumentsEditorRoute.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelFeatureDocuments/SetDocuments/SetDocumentEditorView.h"
#include "SorvelPlaces/Documents/DocumentsHomeRules.h"

#include <QCoreApplication>
#include <QMenu>
#include <QVBoxLayout>

namespace sorvel {

namespace {

QString routeTr(const char* text) { return QCoreApplication::translate("Documents", text); }

} // namespace

DocumentsEditorRoute::DocumentsEditorRoute(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("documents.editorRoute"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Its symbol in the theme's colours, as every "…" of the app, so it reads in the dark too.
    more_ = new SorvelButton(QString(), SorvelTextButtonStyle{});
    more_->setSymbol(QStringLiteral("ellipsis.circle"));
    more_->setObjectName(QStringLiteral("documents.editor.more"));
    more_->setToolTip(routeTr("More"));
    more_->setAccessibleName(routeTr("More"));
    more_->setFixedSize(44, 44);
    auto* menu = new QMenu(more_);
    menu->setObjectName(QStringLiteral("documents.editor.moreMenu"));
    QAction* remove = menu->addAction(IconProvider::icon(QStringLiteral("trash")), routeTr("Delete"));
    remove->setObjectName(QStringLiteral("documents.editor.delete"));
    connect(remove, &QAction::triggered, this, &DocumentsEditorRoute::askDelete);
    // The button sits at the window's right edge: the menu opens leftwards from its right end,
    // inside the window, instead of from its left end past the edge.
    connect(more_, &QAbstractButton::clicked, this, [this, menu] {
        const QPoint corner = more_->mapToGlobal(QPoint(more_->width(), more_->height()));
        menu->popup(QPoint(corner.x() - menu->sizeHint().width(), corner.y()));
    });
    editor_ = new SetDocumentEditorView(
        {
            .dependencies = inputs_.dependencies,
            .setId = inputs_.setId,
            .documentId = inputs_.document.id,
            .clock = inputs_.clock,
            .random = inputs_.random,
        },
        inputs_.zone);
    // In the editor's own bar beside Save, not on a row of its own above the saved time.
    editor_->addToBar(more_);
    column->addWidget(editor_, 1);
    setWindowTitle(editor_->windowTitle());
}

QString DocumentsEditorRoute::deleteQuestion(const SetDocumentListItem& document)
{
    return DocumentsHomeRules::documentDeleteTitle(document);
}

void DocumentsEditorRoute::askDelete()
{
    if (confirmation_)
        return;
    confirmation_ = askToConfirm(this, QStringLiteral("documents.editor.deleteConfirmation"),
                                 deleteQuestion(inputs_.document), routeTr("Delete"), [this] {
                                     // Leave the editor before the document goes from under it.
                                     const auto onDelete = inputs_.onDelete;
                                     if (inputs_.onDismiss)
                                         inputs_.onDismiss();
                                     if (onDelete)
                                         onDelete();
                                 });
    connect(confirmation_.get(), &SorvelSheetHost::dismissed, this, [this] { confirmation_ = nullptr; });
}

} // namespace sorvel

#include "moc_DocumentsEditorRoute.cpp"
