#include "SorvelFeatureFlashcards/BrowseActions/FlashcardBrowseUndoToast.h"

#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"

#include <QLocale>
#include <QMenu>
#include <QVBoxLayout>

namespace sorvel {

namespace {

constexpr std::chrono::seconds expiry{6};

} // namespace

FlashcardBrowseUndoToast::FlashcardBrowseUndoToast(std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), clock_(std::move(clock))
{
    setObjectName(QStringLiteral("flashcards.reviewer.setAsideToast"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget::hide();
}

FlashcardBrowseUndoToast::~FlashcardBrowseUndoToast()
{
    wait_.cancel();
}

QString FlashcardBrowseUndoToast::message(const FlashcardBrowseUndo& undo)
{
    const int count = int(undo.cardIds.size());
    if (const auto* suspend = std::get_if<FlashcardStateChange::Suspend>(&undo.change.value))
        return flashcardsCounted("%n card buried until ", "%n cards buried until ", count) +
               QLocale().toString(suspend->until.date(), QStringLiteral("MMM d"));
    if (std::holds_alternative<FlashcardStateChange::Unsuspend>(undo.change.value))
        return flashcardsCounted("%n card unburied", "%n cards unburied", count);
    if (std::holds_alternative<FlashcardStateChange::Bury>(undo.change.value))
        return flashcardsCounted("%n card suspended", "%n cards suspended", count);
    return flashcardsCounted("%n card unsuspended", "%n cards unsuspended", count);
}

void FlashcardBrowseUndoToast::show(const FlashcardBrowseUndo& undo, std::function<void()> onUndo,
                                    std::function<void()> onExpire)
{
    endWait();
    delete toast_;
    QWidget* action = nullptr;
    if (!std::holds_alternative<FlashcardStateChange::Unsuspend>(undo.change.value)) {
        auto* button = new SorvelButton(flashcardsText("Undo"), SorvelTextButtonStyle{});
        button->setObjectName(QStringLiteral("flashcards.reviewer.setAsideUndo"));
        connect(button, &SorvelButton::clicked, this, [onUndo] {
            if (onUndo)
                onUndo();
        });
        action = button;
    }
    toast_ = new SorvelToast(message(undo), action, this);
    layout()->addWidget(toast_);
    onExpire_ = std::move(onExpire);
    wait_ = runTask(
        this, [clock = clock_] { clock->sleep(expiry); },
        [this] {
            wait_ = {};
            if (auto expire = std::exchange(onExpire_, {}))
                expire();
        },
        [](std::exception_ptr) {});
    QWidget::show();
}

void FlashcardBrowseUndoToast::endWait()
{
    wait_.cancel();
    wait_ = {};
    if (auto expire = std::exchange(onExpire_, {}))
        expire();
}

void FlashcardBrowseUndoToast::dismiss()
{
    endWait();
    QWidget::hide();
}

void addFlashcardSuspendPresets(QMenu* menu, const QDateTime& now, std::function<void(const QDateTime&)> onSuspend,
                                std::function<void()> onPickDate)
{
    menu->addSection(flashcardsText("Bury until"));
    const std::pair<const char*, int> presets[] = {{"Tomorrow", 1}, {"In 3 days", 3}, {"Next week", 7}};
    for (const auto& [label, days] : presets) {
        QAction* action = menu->addAction(flashcardsText(label));
        QObject::connect(action, &QAction::triggered, menu, [onSuspend, at = now.addDays(days)] { onSuspend(at); });
    }
    QAction* pick = menu->addAction(flashcardsText("Pick a date…"));
    QObject::connect(pick, &QAction::triggered, menu, [onPickDate] { onPickDate(); });
}

} // namespace sorvel
