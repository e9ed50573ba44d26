/*
 * Builds the waiting and the failure look of the quiz area once, as a single widget tree, and
 * switches between them. The constructor creates the tiles, texts and buttons and connects them;
 * render() then sets visibility and wording from `fields_`. setFields() swaps the fields and
 * renders again, so no widget is rebuilt while a launch moves on. The button handlers look up
 * their callbacks in `fields_` at the click, which spares reconnecting them.
 */
#include "SorvelPlaces/Assessment/PlannedQuizPreparationView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
using namespace Theme::Typography;

// These strings live in the "PlannedQuizPreparation" context, while the progress messages below
// are looked up under "Assessment".
QString say(const char* text) { return QCoreApplication::translate("PlannedQuizPreparation", text); }

// The 44-point tile behind the progress indicator or the warning.
class PreparationTile : public QWidget {
public:
    // Margins of 6 on each side leave 32 of the 44 points, enough for the 28-point rings. Adding
    // the content to the layout makes the tile its parent and owner.
    explicit PreparationTile(QWidget* content)
    {
        setFixedSize(44, 44);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->addWidget(content, 0, Qt::AlignCenter);
        onThemeChange(this, [this] { update(); });
    }

protected:
    // The tint is resolved at each paint, so the update() on a theme change is enough to recolour
    // the tile.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 14),
                         C::accentTint().resolve(ThemeEnvironment::shared().colorScheme()));
    }
};

// The font function captures style and weight by value because it is kept beyond this call.
// Wrapping lets a long message grow downwards.
ThemedText* line(TextStyle style, Weight weight, const ThemeColor& color)
{
    auto* text = new ThemedText(QString(), [style, weight] { return font(style, Design::default_, weight); }, color);
    text->setWrap(true);
    return text;
}

} // namespace

// Filled on the first call with the translations in force then, so the translator has to be
// installed earlier. A new progress text must be added here, or
// AssessmentSessionState::isFailure() can take it for a failure.
const QSet<QString>& PlannedQuizPreparationView::progressMessages()
{
    static const QSet<QString> messages{
        QCoreApplication::translate("Assessment", "Opening quiz..."),
        QCoreApplication::translate("Assessment", "Preparing plan quiz..."),
        QCoreApplication::translate("Assessment", "Generating quiz from your plan..."),
    };
    return messages;
}

PlannedQuizPreparationView::PlannedQuizPreparationView(Fields fields, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields))
{
    setObjectName(QStringLiteral("quiz.plan.preparation"));
    // Fills the widget with the palette's Window colour, which the theme handler at the end of the
    // constructor sets.
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* rings = new PulsingRingsIndicator;
    rings->setFixedSize(28, 28);
    rings->setAnimating(true);
    preparingTile_ = new PreparationTile(rings);
    // The font call is qualified because a bare `font` inside this class would find
    // QWidget::font() first.
    failureTile_ = new PreparationTile(new SymbolView(QStringLiteral("exclamationmark.triangle"),
                                               [] { return Theme::Typography::font(TextStyle::title3, Design::default_, Weight::semibold); },
                                               C::destructive()));

    eyebrow_ = line(TextStyle::caption, Weight::semibold, C::accentText());
    eyebrow_->setObjectName(QStringLiteral("quiz.plan.eyebrow"));
    message_ = line(TextStyle::title3, Weight::semibold, C::textPrimary());
    message_->setObjectName(QStringLiteral("quiz.plan.message"));
    minutes_ = line(TextStyle::subheadline, Weight::semibold, C::accentText());
    minutes_->setObjectName(QStringLiteral("quiz.plan.minutes"));
    hint_ = line(TextStyle::subheadline, Weight::regular, C::textSecondary());
    hint_->setText(say("We'll open the first question as soon as the planned quiz is ready."));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    for (QWidget* text : {static_cast<QWidget*>(eyebrow_), static_cast<QWidget*>(message_),
                          static_cast<QWidget*>(minutes_), static_cast<QWidget*>(hint_)})
        texts->addWidget(text);
    // Both tiles sit in the same row. A layout gives a hidden widget no room, so the texts stay in
    // place whichever tile shows.
    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(preparingTile_, 0, Qt::AlignTop);
    header->addWidget(failureTile_, 0, Qt::AlignTop);
    header->addLayout(texts, 1);

    retry_ = new SorvelButton(say("Try again"), SorvelPrimaryButtonStyle{});
    retry_->setObjectName(QStringLiteral("quiz.plan.retry"));
    // Where the keyboard goes when the quiz could not be opened.
    KeyboardConventions::markLanding(retry_);
    connect(retry_, &QAbstractButton::clicked, this, [this] {
        if (fields_.onRetry)
            fields_.onRetry();
    });
    auto* back = new SorvelButton(say("Back to Home"), SorvelSecondaryButtonStyle{});
    back->setObjectName(QStringLiteral("quiz.plan.back"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (fields_.onCancel)
            fields_.onCancel();
    });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addLayout(header);
    column->addWidget(retry_);
    column->addWidget(back);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(24, 40, 24, 40);
    // Equal stretches above and below keep the panel vertically centred when the area is taller
    // than its content.
    frame->addStretch(1);
    frame->addWidget(sorvelPanel(content, 24));
    frame->addStretch(1);
    onThemeChange(this, [this] {
        QPalette fill = palette();
        fill.setColor(QPalette::Window, C::background().current());
        setPalette(fill);
    });
    // Has to come after all widgets are created: render() uses the member pointers, most of which
    // have no value before the constructor assigns them.
    render();
}

// The fields are replaced as a whole, not merged: a caller that leaves out `onRetry` loses "Try
// again", and one that leaves out `onCancel` makes "Back to Home" do nothing.
void PlannedQuizPreparationView::setFields(Fields fields)
{
    fields_ = std::move(fields);
    render();
}

void PlannedQuizPreparationView::render()
{
    const bool failed = fields_.isFailure;
    preparingTile_->setVisible(!failed);
    failureTile_->setVisible(failed);
    eyebrow_->setText(failed ? say("Quiz not opened") : say("Preparing quiz"));
    message_->setText(fields_.message);
    // A figure of 12 shows as "~12 min"; none, 0 or a negative one hides the line, and so does a
    // failure. The old text may stay in the hidden label, as it is set again before it next shows.
    const bool showsMinutes = !failed && fields_.recommendedMinutes && *fields_.recommendedMinutes > 0;
    minutes_->setVisible(showsMinutes);
    if (showsMinutes)
        minutes_->setText(say("~%1 min").arg(*fields_.recommendedMinutes));
    hint_->setVisible(!failed);
    // Both conditions count: a failure without a callback offers only "Back to Home", and a
    // callback given during preparation stays out of sight.
    retry_->setVisible(failed && bool(fields_.onRetry));
}

} // namespace sorvel
