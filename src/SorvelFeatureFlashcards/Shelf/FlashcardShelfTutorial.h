#pragma once

#include "SorvelDomain/Core/PreferencesStore.h"

#include <QWidget>
#include <functional>

namespace sorvel {

// The first-visit sheet that explains the three buckets of the shelf and ends with "I understand".
// It only reports the press; its presenter stores the acknowledgement under `acknowledgedKey()` and
// removes the sheet. The learner cannot dismiss it otherwise (Escape is kept from the sheet host).
class FlashcardShelfTutorial : public QWidget {
    Q_OBJECT
public:
    explicit FlashcardShelfTutorial(std::function<void()> onAcknowledge, QWidget* parent = nullptr);

    // One value for the whole app, default false.
    static PreferenceKey acknowledgedKey();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace sorvel
