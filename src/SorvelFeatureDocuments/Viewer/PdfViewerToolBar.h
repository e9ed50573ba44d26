#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;

namespace sorvel {

class ThemedText;
class ToolbarToggleButton;

// The viewer's floating tool bar: a glass pill holding the page shown ("Page 3 of 72", while the
// PDF is), Search, Ask and Saved, each only when it is offered (drawn even when none is).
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
        // Where the learner is in the PDF; none while no PDF is shown.
        std::optional<QString> page{};
    };

    explicit PdfViewerToolBar(Actions actions, QWidget* parent = nullptr);

    void setState(const State& state);
    ToolbarToggleButton* searchButton() const { return search_; }
    ToolbarToggleButton* askButton() const { return ask_; }
    ToolbarToggleButton* savedButton() const { return saved_; }
    ThemedText* pageLabel() const { return page_; }

private:
    ThemedText* page_;
    ToolbarToggleButton* search_;
    ToolbarToggleButton* ask_;
    ToolbarToggleButton* saved_;
};

} // namespace sorvel
