/*
 * Draws a round bookmark for one exhibit, saves or removes the exhibit when tapped, and offers a
 * note after a save. Whether it is saved or pending is read from the context's id sets, and the
 * changes go out through the context's callbacks. While a callback is unanswered, `working_` keeps
 * the controls disabled; the answer clears it, then opens or closes the note card or shows an
 * alert. Each change of state ends in `refresh`, which brings the controls in line.
 */
#include "SorvelFeatureDocuments/OcrReader/OcrExhibitBookmarkButton.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace sorvel {

namespace {

QString docText(const char* source) { return QCoreApplication::translate("Documents", source); }

} // namespace

OcrExhibitBookmarkButton::OcrExhibitBookmarkButton(SavedExhibit exhibit, OcrSavedExhibitsContext context, QWidget* parent)
    : QWidget(parent), exhibit_(std::move(exhibit)), context_(std::move(context))
{
    setObjectName(QStringLiteral("reader.myCopy.bookmark"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The look is worked out from `isSaved` whenever the button asks for it, so a new context
    // needs only a repaint, which `refresh` requests.
    button_ = new SorvelButton(QString(), [this](const SorvelButton&) {
        const bool saved = isSaved();
        ButtonLook look;
        look.labelColor = saved ? Theme::Colors::background() : Theme::Colors::textPrimary();
        look.fill = saved ? Theme::Colors::textPrimary() : Theme::Colors::surface();
        look.outline = Theme::Colors::border();
        look.outlineWidth = saved ? 0 : 1;
        look.shape = SorvelShape::circle();
        look.fixedSize = QSizeF(32, 32);
        look.shadow = Theme::Elevation::low();
        look.dims = true;
        return look;
    }, this);
    button_->setObjectName(QStringLiteral("reader.myCopy.bookmark.button"));
    layout->addWidget(button_);
    connect(button_, &QAbstractButton::clicked, this, &OcrExhibitBookmarkButton::tapped);
    refresh();
}

// The note card lives in the window, not under this widget, so it would outlast the bookmark if it
// were not deleted here.
OcrExhibitBookmarkButton::~OcrExhibitBookmarkButton()
{
    if (prompt_)
        prompt_->deleteLater();
}

// Matches the fixed size in the button's look; the two have to change together.
QSize OcrExhibitBookmarkButton::sizeHint() const { return QSize(32, 32); }

bool OcrExhibitBookmarkButton::isSaved() const { return context_.savedIds.contains(exhibit_.id()); }

bool OcrExhibitBookmarkButton::isPending() const { return context_.pendingIds.contains(exhibit_.id()); }

// An open note card and a request under way are left alone; only the exhibit, the context and what
// `refresh` derives from them change.
void OcrExhibitBookmarkButton::setExhibit(const SavedExhibit& exhibit, const OcrSavedExhibitsContext& context)
{
    exhibit_ = exhibit;
    context_ = context;
    refresh();
}

void OcrExhibitBookmarkButton::refresh()
{
    const bool saved = isSaved();
    button_->setSymbol(saved ? QStringLiteral("bookmark.fill") : QStringLiteral("bookmark"));
    button_->setAccessibleName(saved ? docText("Remove from saved exhibits") : docText("Save exhibit"));
    // Has to come before `setChecked`, which Qt ignores on a button that is not checkable.
    button_->setCheckable(true);
    button_->setChecked(saved);
    button_->setEnabled(!working_ && !isPending());
    // The note button does not exist until the card is first opened. It is enabled only for a
    // draft that `normalizedNote` accepts.
    if (saveNote_)
        saveNote_->setEnabled(!working_ && SavedExhibitRules::normalizedNote(noteDraft_).has_value());
    button_->update();
}

void OcrExhibitBookmarkButton::tapped()
{
    // The face drawn at the tap decides what the tap does.
    const bool saved = isSaved();
    // Qt has already flipped a checkable button when `clicked` arrives. This puts it back, so that
    // the button does not claim a change before it is stored.
    button_->setChecked(saved);
    // Set before the callback is called, since the answer may come within that same call, as
    // `done(false)` below does. Setting it afterwards would leave the button disabled.
    working_ = true;
    refresh();
    const QPointer<OcrExhibitBookmarkButton> self(this);
    // The answer may come after this widget is gone, hence the weak pointer. It acts on `saved` as
    // captured at the tap, because the context may have been replaced by then: a tap on an unsaved
    // exhibit opens the note card once stored, a tap on a saved one closes it.
    const auto done = [self, saved](bool stored) {
        if (!self)
            return;
        self->working_ = false;
        if (!stored)
            self->showFailure();
        else if (saved)
            self->closePrompt();
        else
            self->openPrompt();
        self->refresh();
    };
    // A missing callback counts as a failed change, so the tap ends in the alert and the button is
    // enabled again.
    if (saved && context_.remove)
        context_.remove(exhibit_, done);
    else if (!saved && context_.save)
        context_.save(exhibit_, done);
    else
        done(false);
}

// The card is built at the first save and reused after that, so what differs between openings
// (draft, field, position) is set outside the block that builds it.
void OcrExhibitBookmarkButton::openPrompt()
{
    noteDraft_.clear();
    if (!prompt_) {
        // A small card beside the bookmark, in the window so nothing clips it.
        QWidget* host = window();
        auto* card = new QWidget;
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(10);
        auto* title = new ThemedText(docText("Saved. Add a note?"), [] {
            return Theme::Typography::font(Theme::Typography::TextStyle::subheadline, Theme::Typography::Design::default_,
                                           Theme::Typography::Weight::semibold);
        }, Theme::Colors::textPrimary(), card);
        column->addWidget(title);
        noteField_ = new QLineEdit(card);
        noteField_->setObjectName(QStringLiteral("reader.myCopy.note.field"));
        noteField_->setPlaceholderText(docText("Shows up in mocks often"));
        column->addWidget(sorvelFieldStyle(noteField_));
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        skip_ = new SorvelButton(docText("Skip"), SorvelSecondaryButtonStyle{}, card);
        skip_->setObjectName(QStringLiteral("reader.myCopy.note.skip"));
        saveNote_ = new SorvelButton(docText("Save note"), SorvelPrimaryButtonStyle{}, card);
        saveNote_->setObjectName(QStringLiteral("reader.myCopy.note.save"));
        row->addWidget(skip_);
        row->addStretch(1);
        row->addWidget(saveNote_);
        column->addLayout(row);
        auto* panel = new SorvelPanelModifier(card, 0, SorvelPanelModifier::Look::panel, host);
        panel->setObjectName(QStringLiteral("reader.myCopy.note"));
        panel->setMinimumWidth(280);
        prompt_ = panel;
        connect(noteField_, &QLineEdit::textChanged, this, [this](const QString& typed) {
            // A longer paste is cut back at once, never inside a surrogate pair.
            const QString kept = SavedExhibitRules::limitedText(typed, SavedExhibitRules::maxNoteLength);
            if (kept != typed) {
                // Setting the text emits `textChanged` again, this time with the shortened text.
                // That second call stores the draft, so this one stops here.
                noteField_->setText(kept);
                return;
            }
            noteDraft_ = kept;
            refresh();
        });
        connect(skip_, &QAbstractButton::clicked, this, &OcrExhibitBookmarkButton::closePrompt);
        connect(saveNote_, &QAbstractButton::clicked, this, [this] {
            // Disables Save note and the bookmark until the answer comes; Skip stays usable. After
            // a failure the card is not closed, so the typed note is still there for another try.
            working_ = true;
            refresh();
            const QPointer<OcrExhibitBookmarkButton> self(this);
            context_.updateNote(exhibit_, noteDraft_, [self](bool stored) {
                if (!self)
                    return;
                self->working_ = false;
                if (stored)
                    self->closePrompt();
                else
                    self->showFailure();
                self->refresh();
            });
        });
    }
    noteField_->clear();
    const QPoint below = mapTo(window(), QPoint(width(), height() + 6));
    // The size has to be settled first, because the position below is computed from the card's
    // width and height.
    prompt_->adjustSize();
    // The card's right edge lines up with the bookmark's, at least 8 from the window's sides. With
    // a card 280 wide in a window 800 wide, a bookmark ending at 790 gives 510, and one ending at
    // 200 gives -80, raised to 8. The inner max keeps the upper bound from falling below 8 in a
    // narrow window, as std::clamp requires.
    const int x = std::clamp(below.x() - prompt_->width(), 8, std::max(8, window()->width() - prompt_->width() - 8));
    // The card moves up when it would pass the window's bottom: 150 high in a window 600 high, it
    // starts at 442 at the lowest.
    prompt_->move(x, std::min(below.y(), std::max(8, window()->height() - prompt_->height() - 8)));
    prompt_->show();
    prompt_->raise();
    noteField_->setFocus();
    refresh();
}

// Only hidden, so that the next opening can reuse the card and its connections.
void OcrExhibitBookmarkButton::closePrompt()
{
    if (prompt_)
        prompt_->hide();
}

void OcrExhibitBookmarkButton::showFailure()
{
    // One alert at a time: a further failure while it is open adds nothing.
    if (alert_)
        return;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(new ThemedText(docText("The change could not be saved. Try again."),
                                     [] { return Theme::Typography::body().font(); }, Theme::Colors::textPrimary()));
    auto* ok = new SorvelButton(docText("OK"), SorvelPrimaryButtonStyle{});
    ok->setObjectName(QStringLiteral("reader.myCopy.alert.ok"));
    ok->setRole(SorvelButton::Role::cancel);
    column->addWidget(ok, 0, Qt::AlignRight);
    alert_ = presentTitledSheet(this, QStringLiteral("reader.myCopy.alert"), docText("Saved Exhibits unavailable"), content, {},
                                SorvelSheetClose::inContent);
    connect(ok, &QAbstractButton::clicked, this, [this] { alert_.dismiss(); });
}

} // namespace sorvel
