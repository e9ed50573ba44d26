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
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
}

void CoverageResultView::setState(State state)
{
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const CoverageCopy::Verdict verdict =
        CoverageCopy::verdict(state.loaded.ready, state.loaded.request.hours, state.inParts);
    if (state.keepsNone) {
        column->addWidget(line(coverageTr("Keep at least one part in your plan."), "coverage.result.keepOne",
                               &T::subheadline, C::dangerText(), content_));
    } else {
        if (state.current && verdict.pill) {
            auto* badge = new SorvelBadge(*verdict.pill,
                                          verdict.fits ? SorvelBadge::Style::success : SorvelBadge::Style::critical, content_);
            badge->setObjectName(QStringLiteral("coverage.result.badge"));
            column->addWidget(badge, 0, Qt::AlignLeading);
        }
        if (verdict.title)
            column->addWidget(line(*verdict.title, "coverage.result.title", &T::subheadline, C::textPrimary(), content_));
    }
    if (state.inParts) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        QString kept = CoverageCopy::keptLine(state.loaded.ready, state.loaded.request.hours);
        if (state.onChange)
            kept += QStringLiteral(" \u00B7");
        auto* keptLine = line(kept, "coverage.result.kept", &T::footnote, C::textSecondary(), content_);
        keptLine->setWrap(false);
        row->addWidget(keptLine);
        if (state.onChange) {
            auto* change = new SorvelButton(coverageTr("Change"), [](const SorvelButton&) {
                ButtonLook look;
                look.textStyle = T::TextStyle::footnote;
                look.weight = T::Weight::semibold;
                look.labelColor = C::tint();
                look.minimumSize = QSizeF(0, 44);
                return look;
            }, content_);
            change->setObjectName(QStringLiteral("coverage.result.change"));
            change->setAccessibleName(coverageTr("Change daily study time"));
            // It goes back to the daily times: the parts page opens on its parts, not here.
            KeyboardConventions::markNavigation(change);
            connect(change, &QAbstractButton::clicked, this, [onChange = state.onChange] { onChange(); });
            row->addWidget(change);
        }
        row->addStretch(1);
        column->addLayout(row);
    } else if (!state.keepsNone && verdict.detail) {
        column->addWidget(line(*verdict.detail, "coverage.result.detail", &T::footnote, C::textSecondary(), content_));
    }
    column_->addWidget(content_);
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
    setVisible(text.has_value());
}

} // namespace sorvel
