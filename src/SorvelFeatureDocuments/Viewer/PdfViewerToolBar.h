#pragma once

#include <QWidget>
#include <functional>

class QHBoxLayout;

namespace sorvel {

class ToolbarToggleButton;

// The viewer's floating tool bar: a glass pill holding Search, Ask and Saved, each only when it is
// offered (drawn even when none is).
class PdfViewerToolBar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> search{};
        std::function<void()> ask{};
        std::function<void()> saved{};
    };
    struct State {
        bool offersSearch = false;
        bool offersAsk = false;
        bool askEnabled = true;
        bool offersSaved = false;
    };

    explicit PdfViewerToolBar(Actions actions, QWidget* parent = nullptr);

    void setState(const State& state);
    ToolbarToggleButton* searchButton() const { return search_; }
    ToolbarToggleButton* askButton() const { return ask_; }
    ToolbarToggleButton* savedButton() const { return saved_; }

private:
    ToolbarToggleButton* search_;
    ToolbarToggleButton* ask_;
    ToolbarToggleButton* saved_;
};

} // namespace sorvel
