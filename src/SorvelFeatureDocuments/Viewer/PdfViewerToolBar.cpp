#include "SorvelFeatureDocuments/Viewer/PdfViewerToolBar.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureDocuments/Viewer/ToolbarToggleButton.h"

#include <QCoreApplication>
#include <QHBoxLayout>

namespace sorvel {

PdfViewerToolBar::PdfViewerToolBar(Actions actions, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pdfViewer.toolBar"));
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(24, 10, 24, 10);
    layout->setSpacing(24);
    page_ = new ThemedText(QString(), [] { return Theme::Typography::footnote().font(); }, Theme::Colors::textSecondary(), row);
    page_->setObjectName(QStringLiteral("pdfViewer.page"));
    page_->setWrap(false);
    page_->hide();
    layout->addWidget(page_, 0, Qt::AlignVCenter);
    const auto make = [&](const char* name, const QString& symbol, const QString& label, std::function<void()> action) {
        auto* button = new ToolbarToggleButton(symbol, label, row);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
            if (action)
                action();
        });
        layout->addWidget(button);
        return button;
    };
    search_ = make("pdfViewer.tool.search", QStringLiteral("magnifyingglass"),
                   QCoreApplication::translate("Documents", "Search"), std::move(actions.search));
    ask_ = make("pdfViewer.tool.ask", QStringLiteral("sparkles"), QCoreApplication::translate("Documents", "Ask"),
                std::move(actions.ask));
    saved_ = make("pdfViewer.tool.saved", QStringLiteral("bookmark"),
                  QCoreApplication::translate("Documents", "Saved", "Toolbar button that opens saved exhibits"),
                  std::move(actions.saved));
    auto* glass = new SorvelGlassSurfaceModifier(row,
                                                 SorvelGlassSurfaceStyle{
                                                     .shape = SorvelShape::roundedRect(26),
                                                     .tint = Theme::Colors::surfaceGlass(),
                                                     .interactive = true,
                                                     .fallback = SorvelGlassFallback::color(Theme::Colors::surface()),
                                                     .variant = SorvelGlassVariant::clear,
                                                 },
                                                 this);
    // A clear pill draws the surface colour, the page's own in the light appearance: its shadow is
    // what sets it apart from the text under it.
    sorvelShadow(this, Theme::Elevation::medium());
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(glass);
    // An empty pill still has its height.
    row->setMinimumSize(48, 40);
}

void PdfViewerToolBar::setState(const State& state)
{
    search_->setVisible(state.offersSearch);
    ask_->setVisible(state.offersAsk);
    ask_->setEnabled(state.askEnabled);
    saved_->setVisible(state.offersSaved);
    page_->setVisible(state.page.has_value());
    page_->setText(state.page.value_or(QString()));
    // Every layout between the page's text and the bar forgets its size now, so the bar takes the
    // new text's width at once (its digits are not all as wide), not at the next layout pass.
    for (QWidget* at = page_->parentWidget(); at; at = at == this ? nullptr : at->parentWidget())
        if (at->layout())
            at->layout()->invalidate();
    adjustSize();
}

} // namespace sorvel
