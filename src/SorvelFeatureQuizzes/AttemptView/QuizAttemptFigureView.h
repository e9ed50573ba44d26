#pragma once

#include "SorvelDomain/Quiz/QuizStimulus.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsImages.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QPainter;

namespace sorvel {

class ActivityIndicator;
class QuizAttemptViewModel;
class SymbolView;

// One figure of the question screen: a plain figure, or the diagram of a masked question with its
// masks drawn over it. The view model resolves the hash (asked when the view is shown); until
// then a small spinner shows, a hash that failed shows the failure glyph, a resolved one the image
// (spinner while it downloads, the glyph when that fails). A resolved address wins over an
// earlier failure of the same hash.
class QuizAttemptFigureView : public QWidget {
    Q_OBJECT
public:
    enum class Look { loading, image, failed };

    QuizAttemptFigureView(QuizAttemptViewModel* model, QuizFigure figure, QuizImageSource source,
                          QWidget* parent = nullptr);
    QuizAttemptFigureView(QuizAttemptViewModel* model, QuizOcclusion occlusion, bool revealed, QuizImageSource source,
                          QWidget* parent = nullptr);

    // The hash the view model resolves (lower case for a masked figure; the figure's own otherwise).
    const QString& hash() const { return hash_; }
    Look look() const;
    // Width over height, when known.
    std::optional<double> aspectRatio() const { return aspect_; }
    void setRevealed(bool revealed);
    // The tallest the figure is drawn; at most its own limit (a short page asks for less, so that
    // the question and its first answer stand in view beside it).
    void setMaximumFigureHeight(int height);
    int ownMaximumHeight() const { return ownMaximumHeight_; }
    // Reads the view model's resolved addresses and failures again.
    void refresh();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(QuizImageSource source);
    void place();
    void paintMasks(QPainter& painter) const;

    QPointer<QuizAttemptViewModel> model_;
    QString hash_;
    std::optional<double> aspect_;
    int ownMaximumHeight_ = 360;
    int maximumHeight_ = 360;
    std::optional<QuizOcclusion> occlusion_;
    bool revealed_ = false;
    std::optional<QUrl> shownUrl_;
    ActivityIndicator* spinner_ = nullptr;
    SymbolView* glyph_ = nullptr;
    QuizRemoteImage* image_ = nullptr;
    QWidget* overlay_ = nullptr;
};

} // namespace sorvel
