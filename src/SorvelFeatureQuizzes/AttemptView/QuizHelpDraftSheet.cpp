#include "SorvelFeatureQuizzes/AttemptView/QuizHelpDraftSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using QuizViews::label;
QString say(const char* source) { return QuizViews::text(source); }

// The prompt on its muted box.
class PromptBox : public QWidget {
public:
    explicit PromptBox(const QString& prompt, QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        auto* text = label(prompt, TextStyle::footnote, Colors::textPrimary());
        text->setObjectName(QStringLiteral("quiz.helpDraft.prompt"));
        layout->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(shape, Colors::surfaceMuted().current());
    }
};

} // namespace

QuizHelpDraftSheet::QuizHelpDraftSheet(QuizQuestionHelpRequest request, ClipboardClient clipboard,
                                       std::function<void()> close, QWidget* parent)
    : QWidget(parent), request_(std::move(request)), clipboard_(std::move(clipboard)), close_(std::move(close))
{
    setObjectName(QStringLiteral("quiz.helpDraft"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 12, 16, 0);
    auto* closeButton = new SorvelButton(say("Close"), SorvelTextButtonStyle{});
    closeButton->setObjectName(QStringLiteral("quiz.helpDraft.close"));
    connect(closeButton, &QAbstractButton::clicked, this, [this] {
        if (close_)
            close_();
    });
    auto* copyButton = new SorvelButton(say("Copy"), SorvelTextButtonStyle{});
    copyButton->setObjectName(QStringLiteral("quiz.helpDraft.copy"));
    connect(copyButton, &QAbstractButton::clicked, this, &QuizHelpDraftSheet::copy);
    bar->addWidget(closeButton);
    bar->addStretch(1);
    bar->addWidget(copyButton);
    layout->addLayout(bar);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(label(say("Ask AI draft"), TextStyle::title2, Colors::textPrimary(), Weight::bold));
    column->addWidget(label(say("This is prepared but not sent."), TextStyle::footnote, Colors::textSecondary()));
    column->addWidget(new PromptBox(request_.prompt), 0, Qt::AlignLeft);
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);
}

void QuizHelpDraftSheet::copy()
{
    // A copy that did not take is not reported: pressing Copy again is the remedy.
    if (clipboard_.copyString)
        clipboard_.copyString(request_.prompt);
}

} // namespace sorvel

#include "moc_QuizHelpDraftSheet.cpp"
