/*
 * Shows the files either in a book map or in a panel of rows, and swaps one for the other as the
 * inputs change. The constructor and `setFiles` store the inputs and both end in `render`, which
 * discards the form no longer wanted and updates or builds the other. In the list form, `rows_`
 * ties a row widget to each file id, so a row outlives changes of order around it.
 */
#include "SorvelDesignSystem/FilePreparation/SorvelFilePreparationCard.h"

#include "SorvelDesignSystem/FilePreparation/BookMapView.h"
#include "SorvelDesignSystem/FilePreparation/FilePreparationStyle.h"
#include "SorvelDesignSystem/FilePreparation/PreparationFileView.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"

#include <QCoreApplication>
#include <QFrame>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace S = FilePreparationStyle;

} // namespace

// The layout must exist before `render`, which adds the panel or the book map to it.
SorvelFilePreparationCard::SorvelFilePreparationCard(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs))
{
    setObjectName(QStringLiteral("preparation.card"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    render();
}

// Replaces only these three inputs; the callbacks, the accessory and the objectives stay as the
// constructor received them.
void SorvelFilePreparationCard::setFiles(QList<SorvelFilePreparationFile> files, std::optional<double> transferRate,
                                         std::optional<SorvelBookMapActions> bookMap)
{
    in_.files = std::move(files);
    in_.transferRate = transferRate;
    in_.bookMap = std::move(bookMap);
    render();
}

bool SorvelFilePreparationCard::wantsBookMap() const
{
    // True only with actions present, which is what lets `render` dereference `in_.bookMap`. An
    // empty file list gives false and so the list form.
    return in_.bookMap && std::any_of(in_.files.cbegin(), in_.files.cend(), [](const auto& file) { return file.firstLook.has_value(); });
}

void SorvelFilePreparationCard::render()
{
    if (wantsBookMap()) {
        if (list_) {
            discardWidget(list_);
            list_ = nullptr;
            // The rows sit inside the discarded list, so their pointers must go with it; a return
            // to the list form builds new ones.
            rows_.clear();
        }
        if (!bookMapView_) {
            bookMapView_ = new BookMapView({.files = in_.files,
                                            .summary = summary(in_.files),
                                            .actions = *in_.bookMap,
                                            .onRetryIndexing = in_.onRetryIndexing,
                                            .accessory = in_.accessory,
                                            .objectives = in_.objectives});
            layout_->addWidget(bookMapView_);
        } else {
            // An existing map gets only new files, summary and actions; its retry callback,
            // accessory and objectives were set when it was made.
            bookMapView_->setFiles(in_.files, summary(in_.files), *in_.bookMap);
        }
        return;
    }
    if (bookMapView_) {
        discardWidget(bookMapView_);
        bookMapView_ = nullptr;
    }
    if (!list_) {
        auto* body = new QWidget;
        listLayout_ = new QVBoxLayout(body);
        listLayout_->setContentsMargins(0, 0, 0, 0);
        listLayout_->setSpacing(16);
        list_ = sorvelPanel(body, 16);
        layout_->addWidget(list_);
    }
    // Rows stay with their files; their order, dividers and the summary are laid out anew.
    QMap<QUuid, PreparationFileView*> kept;
    const bool batch = in_.files.size() >= 2;
    for (const SorvelFilePreparationFile& file : std::as_const(in_.files)) {
        // `take` removes the row from `rows_`, so whatever remains there after the loop belongs to
        // files that are gone.
        PreparationFileView* row = rows_.take(file.id);
        if (row) {
            row->setFile(file, batch, in_.transferRate);
        } else {
            const QUuid id = file.id;
            // The row's callback has no argument, so the lambda binds the file's id. It holds
            // copies of the id and the callback because it outlives this loop, and it checks for
            // an empty callback itself since the row is always given one.
            row = new PreparationFileView({.file = file,
                                           .batch = batch,
                                           .transferRate = in_.transferRate,
                                           .showsOutputs = in_.showsOutputs,
                                           .onRetryIndexing = [retry = in_.onRetryIndexing, id] {
                                               if (retry)
                                                   retry(id);
                                           },
                                           .accessory = in_.accessory,
                                           .objectives = in_.objectives});
        }
        kept.insert(file.id, row);
    }
    for (PreparationFileView* gone : std::as_const(rows_))
        discardWidget(gone);
    rows_ = kept;
    // Empties the layout without losing the rows: deleting a layout item leaves its widget alive,
    // and the cast spares the rows while the old summary and dividers are removed. These are
    // hidden first because `deleteLater` acts only once control is back in the event loop.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && !qobject_cast<PreparationFileView*>(widget)) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // New pieces are shown at once, so the card never measures without them (see PreparationFileView).
    const auto add = [this](QWidget* widget) {
        listLayout_->addWidget(widget);
        widget->show();
    };
    if (batch)
        add(S::label(summary(in_.files), S::TextStyle::footnote, S::Weight::semibold, C::textSecondary(),
                     QStringLiteral("preparation.summary")));
    // Follows the order of the files, not the id order of `rows_`. Two files give summary,
    // divider, row, divider, row; a single file gives just its row.
    for (const SorvelFilePreparationFile& file : std::as_const(in_.files)) {
        if (batch)
            add(S::divider());
        add(rows_.value(file.id));
    }
    // Laid out now rather than at the next turn: the panel around the list measures it right away.
    listLayout_->activate();
    settleLayoutsAbove(listLayout_->parentWidget());
}

} // namespace sorvel

#include "moc_SorvelFilePreparationCard.cpp"
