/*
 * Shows the verdict sentences made from a preview, and the text of a failed save. The lines are
 * built hidden, and setState later fills them and decides which ones are seen. The sentences use
 * the hours of the request that the preview answers, not a newer choice, so words and figures
 * belong to the same plan. The failure line follows the same pattern with a single label.
 */
#include "SorvelDesignSystem/Coverage/CoverageResultView.h"


#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Coverage/CoverageCopy.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString coverageTr(const char* text) { return QCoreApplication::translate("Coverage", text); }

// The font is passed on as a function rather than a finished font, so it is looked up whenever the
// label asks for it.
ThemedText* line(const QString& text, const char* name, Theme::Typography::FontToken const& (*font)(), ThemeColor color,
                 QWidget* parent)
{
    auto* label = new ThemedText(text, [font] { return font().font(); }, std::move(color), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

CoverageResultView::CoverageResultView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("coverage.result"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    keepOne_ = line(coverageTr("Keep at least one part in your plan."), "coverage.result.keepOne", &T::subheadline,
                    C::dangerText(), content);
    column->addWidget(keepOne_);
    badge_ = new SorvelBadge(QString(), SorvelBadge::Style::success, content);
    badge_->setObjectName(QStringLiteral("coverage.result.badge"));
    column->addWidget(badge_, 0, Qt::AlignLeading);
    title_ = line(QString(), "coverage.result.title", &T::subheadline, C::textPrimary(), content);
    column->addWidget(title_);

    keptRow_ = new QWidget(content);
    auto* row = new QHBoxLayout(keptRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    kept_ = line(QString(), "coverage.result.kept", &T::footnote, C::textSecondary(), keptRow_);
    // The text shares its row with the button and stays on one line beside it.
    kept_->setWrap(false);
    row->addWidget(kept_);
    change_ = new SorvelButton(coverageTr("Change"), [](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = T::TextStyle::footnote;
        look.weight = T::Weight::semibold;
        look.labelColor = C::tint();
        // The label is set in the small footnote style; the minimum height keeps the area to press
        // at 44 all the same.
        look.minimumSize = QSizeF(0, 44);
        return look;
    }, keptRow_);
    change_->setObjectName(QStringLiteral("coverage.result.change"));
    // "Change" alone doesn't say what changes once it is read out without the text next to it.
    change_->setAccessibleName(coverageTr("Change daily study time"));
    // It goes back to the daily times: the parts page opens on its parts, not here.
    KeyboardConventions::markNavigation(change_);
    connect(change_, &QAbstractButton::clicked, this, [this] {
        // The callback is looked up at the click, so setState can replace or clear it without
        // connecting again.
        if (onChange_)
            onChange_();
    });
    row->addWidget(change_);
    row->addStretch(1);
    column->addWidget(keptRow_);

    detail_ = line(QString(), "coverage.result.detail", &T::footnote, C::textSecondary(), content);
    column->addWidget(detail_);
    outer->addWidget(content);
    // Nothing shows before the first verdict.
    for (QWidget* part : std::initializer_list<QWidget*>{keepOne_, badge_, title_, keptRow_, detail_})
        part->hide();
}

void CoverageResultView::setState(State state)
{
    const CoverageCopy::Verdict verdict =
        CoverageCopy::verdict(state.loaded.ready, state.loaded.request.hours, state.inParts);
    keepOne_->setVisible(state.keepsNone);
    // Even a current preview may have no pill, as when the plan fits and no daily time is in
    // effect.
    const bool badged = !state.keepsNone && state.current && verdict.pill;
    if (badged) {
        badge_->setText(*verdict.pill);
        badge_->setStyle(verdict.fits ? SorvelBadge::Style::success : SorvelBadge::Style::critical);
    }
    badge_->setVisible(badged);
    const bool titled = !state.keepsNone && verdict.title;
    // A hidden title is also emptied, so no sentence of an earlier verdict stays in the label.
    title_->setText(titled ? *verdict.title : QString());
    title_->setVisible(titled);

    // Stored before the kept row is set up, because the row's text and the button's visibility
    // both depend on it.
    onChange_ = state.onChange;
    keptRow_->setVisible(state.inParts);
    if (state.inParts) {
        QString kept = CoverageCopy::keptLine(state.loaded.ready, state.loaded.request.hours);
        // The dot separates the text from the button, so it comes and goes with the button.
        if (onChange_)
            kept += QStringLiteral(" \u00B7");
        kept_->setText(kept);
    }
    change_->setVisible(state.inParts && bool(onChange_));
    // On the parts page the kept row takes the place of the detail, even when the verdict has one.
    const bool detailed = !state.inParts && !state.keepsNone && verdict.detail;
    detail_->setText(detailed ? *verdict.detail : QString());
    detail_->setVisible(detailed);
    setDrawnLook(this, state.current ? 1.0 : 0.5);
}

CoverageSaveFailure::CoverageSaveFailure(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("coverage.failure"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    label_ = line(QString(), "coverage.failure.text", &T::footnote, C::dangerText(), this);
    column->addWidget(label_);
    hide();
}

void CoverageSaveFailure::setText(const std::optional<QString>& text)
{
    label_->setText(text.value_or(QString()));
    // Only a missing text hides the line; one that is present but empty would still show it.
    setVisible(text.has_value());
}

} // namespace sorvel
