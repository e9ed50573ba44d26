#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDomain/Foundation/OutsideText.h"
#include "SorvelDesignSystem/Coverage/LeavePartsOutView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Coverage/CoverageCopy.h"
#include "SorvelDesignSystem/Coverage/CoverageResultView.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString coverageTr(const char* text) { return QCoreApplication::translate("Coverage", text); }

// A part's line: clicking anywhere on it flips its toggle.
class PartRow : public QWidget {
public:
    PartRow(QCheckBox* toggle, QWidget* parent) : QWidget(parent), toggle_(toggle) { setMinimumHeight(44); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            toggle_->click();
    }

private:
    QCheckBox* toggle_;
};

} // namespace

LeavePartsOutView::LeavePartsOutView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("coverage.parts"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    SorvelButton* leading = nullptr;
    if (inputs_.onBack) {
        leading = new SorvelButton(coverageTr("Back"), SorvelTextButtonStyle{}, this);
        leading->setObjectName(QStringLiteral("coverage.parts.back"));
        connect(leading, &QAbstractButton::clicked, this, [this] { inputs_.onBack(); });
    } else if (inputs_.onCancel) {
        leading = new SorvelButton(coverageTr("Cancel"), SorvelTextButtonStyle{}, this);
        leading->setObjectName(QStringLiteral("coverage.parts.cancel"));
        connect(leading, &QAbstractButton::clicked, this, [this] { inputs_.onCancel(); });
    }
    auto* bar = new SorvelSheetBar({.title = coverageTr("Leave parts out"),
                                    .doneText = coverageTr("Done"),
                                    .doneName = QStringLiteral("coverage.parts.done"),
                                    .onDone =
                                        [this] {
                                            if (inputs_.onDone)
                                                inputs_.onDone();
                                        },
                                    .centresTitle = true},
                                   this);
    if (leading)
        bar->addLeadingWayOut(leading);
    done_ = bar->done();
    column->addWidget(bar);

    result_ = new CoverageResultView;
    resultSurface_ = sorvelSurface(result_, 16);
    auto* resultInset = new QWidget(this);
    auto* resultRow = new QVBoxLayout(resultInset);
    resultRow->setContentsMargins(16, 16, 16, 0);
    resultRow->addWidget(resultSurface_);
    column->addWidget(resultInset);
    failure_ = new CoverageSaveFailure(this);
    failure_->setContentsMargins(16, 16, 16, 0);
    column->addWidget(failure_);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    sorvelListBackground(scroll);
    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(16, 16, 16, 16);
    pageColumn->setSpacing(16);
    auto* sections = new QWidget(page);
    sections_ = new QVBoxLayout(sections);
    sections_->setContentsMargins(0, 0, 0, 0);
    sections_->setSpacing(16);
    pageColumn->addWidget(sections);
    auto* footer = new ThemedText(
        coverageTr("Left-out pages stay in Documents and chat search. They get no reading, quizzes or cards."),
        [] { return T::footnote().font(); }, C::textSecondary(), page);
    footer->setObjectName(QStringLiteral("coverage.parts.footer"));
    pageColumn->addWidget(footer);
    pageColumn->addStretch(1);
    scroll->setWidget(page);
    column->addWidget(scroll, 1);
    render();
}

std::optional<LeavePartsOutView::Ranges> LeavePartsOutView::pendingExclusions(
    const std::optional<CoveragePreviewLoaded>& preview, const Ranges& excluded, std::optional<double> hours)
{
    const std::optional<double> previewHours = preview ? preview->request.hours : std::nullopt;
    const Ranges previewExcluded = preview ? preview->request.excludedParts : std::nullopt;
    if (previewHours == hours && previewExcluded == excluded)
        return std::nullopt;
    return excluded;
}

bool LeavePartsOutView::keepsNone(const std::optional<CoveragePreviewLoaded>& preview, const Ranges& excluded)
{
    if (!preview)
        return false;
    const qint64 parts = CoverageCopy::partCount(preview->ready);
    return parts > 0 && CoverageCopy::leftOutCount(preview->ready, excluded) == parts;
}

QList<OnboardingPageRange> LeavePartsOutView::settingIncluded(const std::optional<CoveragePreviewLoaded>& preview,
                                                              const Ranges& excluded, const OnboardingPageRange& range,
                                                              bool on)
{
    QList<OnboardingPageRange> list =
        excluded ? *excluded : preview ? preview->ready.excludedPageRanges() : QList<OnboardingPageRange>();
    list.removeAll(range);
    if (!on)
        list.append(range);
    return list;
}

void LeavePartsOutView::setIncluded(const QString& fileHash, qint64 firstPage, qint64 lastPage, bool on)
{
    inputs_.excludedParts.set(settingIncluded(inputs_.preview.get(), inputs_.excludedParts.get(),
                                              OnboardingPageRange{fileHash, firstPage, lastPage}, on));
}

void LeavePartsOutView::refresh() { render(); }

void LeavePartsOutView::render()
{
    const std::optional<CoveragePreviewLoaded> preview = inputs_.preview.get();
    const Ranges excluded = inputs_.excludedParts.get();
    const std::optional<double> hours = inputs_.hours ? inputs_.hours() : std::nullopt;
    const bool saving = inputs_.saving && inputs_.saving();
    const std::optional<Ranges> pending = pendingExclusions(preview, excluded, hours);
    const bool none = keepsNone(preview, excluded);

    resultSurface_->parentWidget()->setVisible(preview.has_value());
    if (preview) {
        std::function<void()> change;
        if (inputs_.changesTime && inputs_.onBack)
            change = inputs_.onBack;
        result_->setState({*preview, !pending.has_value(), none, true, change});
    }
    failure_->setText(inputs_.failure ? inputs_.failure() : std::nullopt);
    done_->setEnabled(!none && !saving);

    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget;
    auto* files = new QVBoxLayout(content_);
    files->setContentsMargins(0, 0, 0, 0);
    files->setSpacing(16);
    if (preview) {
        for (const OnboardingPlanPreview::File& file : preview->ready.files) {
            const auto leftOut = [&](const OnboardingPlanPreview::Part& part) {
                if (pending)
                    return pending->has_value() &&
                           (*pending)->contains(OnboardingPageRange{file.fileHash, part.pageStart, part.pageEnd});
                return !part.included;
            };
            auto* section = new QWidget;
            section->setObjectName(QStringLiteral("coverage.parts.file.") + file.fileHash);
            auto* rows = new QVBoxLayout(section);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            qint64 kept = 0;
            for (const OnboardingPlanPreview::Part& part : file.parts)
                kept += leftOut(part) ? 0 : 1;
            auto* header = new QWidget(section);
            auto* headerColumn = new QVBoxLayout(header);
            headerColumn->setContentsMargins(0, 0, 0, 10);
            headerColumn->setSpacing(2);
            headerColumn->addWidget(new ThemedText(
                file.fileName, [] { return T::font(T::TextStyle::callout, T::Design::default_, T::Weight::bold); },
                C::textPrimary(), header));
            auto* counts = new ThemedText(coverageTr("In your plan: %1 of %2 parts").arg(kept).arg(file.parts.size()),
                                          [] { return T::footnote().font(); }, C::textSecondary(), header);
            counts->setObjectName(QStringLiteral("coverage.parts.count.") + file.fileHash);
            headerColumn->addWidget(counts);
            rows->addWidget(header);
            for (const OnboardingPlanPreview::Part& part : file.parts) {
                const bool out = leftOut(part);
                auto* divider = new QWidget(section);
                divider->setFixedHeight(1);
                fillWithThemeColor(divider, C::border());
                rows->addWidget(divider);
                auto* toggle = new QCheckBox;
                auto* row = new PartRow(toggle, section);
                row->setObjectName(QStringLiteral("coverage.part.") + file.fileHash + QLatin1Char('.') + part.id);
                auto* line = new QHBoxLayout(row);
                line->setContentsMargins(0, 8, 0, 8);
                auto* texts = new QVBoxLayout;
                texts->setSpacing(2);
                texts->addWidget(new ThemedText(part.title, [] { return T::subheadline().font(); },
                                                out ? C::textTertiary() : C::textPrimary(), row));
                const QString pages = coverageTr("pp %1").arg(CoverageCopy::pagesText(part));
                const QString tail = out ? coverageTr(" \u00B7 left out, still searchable in chat")
                                         : QStringLiteral(" \u00B7 ") + CoverageCopy::minutesText(part.minutes);
                texts->addWidget(
                    new ThemedText(pages + tail, [] { return T::footnote().font(); }, C::textSecondary(), row));
                line->addLayout(texts, 1);
                toggle->setParent(row);
                toggle->setObjectName(QStringLiteral("coverage.part.toggle.") + file.fileHash + QLatin1Char('.') + part.id);
                toggle->setChecked(!out);
                toggle->setAccessibleName(part.title + coverageTr(" (pp ") + CoverageCopy::pagesText(part) +
                                          QStringLiteral(", ") + shownInSentence(file.fileName) + QLatin1Char(')'));
                connect(toggle, &QCheckBox::clicked, this, [this, hash = file.fileHash, part](bool on) {
                    setIncluded(hash, part.pageStart, part.pageEnd, on);
                });
                line->addWidget(toggle);
                rows->addWidget(row);
            }
            files->addWidget(sorvelSurface(section, 16));
        }
    }
    sections_->addWidget(content_);
}

} // namespace sorvel
