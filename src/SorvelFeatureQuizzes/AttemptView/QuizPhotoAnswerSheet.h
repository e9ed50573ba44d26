#pragma once

#include "SorvelDomain/Foundation/Task.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QLabel;
class QProgressBar;

namespace sorvel {

class QuizAttemptViewModel;
class RandomSource;
class SorvelButton;
class ThemedText;

// The photo answer of a long-answer question: the learner picks an image file or pastes one, then
// sends it. The image is written again as a JPEG into `folder` (the user's cache) and handed to the
// view model, which removes the file when the call returns. The sheet shows the upload's progress
// and a failure's sentence, and calls `close` once the answer was sent.
class QuizPhotoAnswerSheet : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QuizAttemptViewModel* model = nullptr;
        QString questionText{};
        QString folder{};
        std::shared_ptr<RandomSource> random{};
        std::function<void()> close{};
    };

    explicit QuizPhotoAnswerSheet(Inputs inputs, QWidget* parent = nullptr);

    // The image to send, as picked or pasted; a null image takes the choice back. A good image
    // clears the refusal of an earlier pick.
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // A picked file is being opened (on the worker pool).
    bool isReading() const { return reading_.isValid() && !reading_.isCancelled(); }
    // Takes the clipboard's image, when it holds one: it opens on the worker pool as a pick does.
    bool pasteImage();
    void send();
    void refresh();

    SorvelButton* sendButton() const { return send_; }

    // A new name for the answer's JPEG in `folder`.
    static QString jpegPathIn(const QString& folder, RandomSource& random);
    // Writes `image` as a JPEG at `path`, making its folder; whether it did (nothing is left when
    // not). Blocks: the worker pool sends it.
    static bool writeJpeg(const QImage& image, const QString& path);

    // A picked file read as the answer's image, and its preview; or why it is not taken, in kind:
    // no file that can be read, no image, or an image too large to open. Blocks.
    struct ChosenImage {
        QImage image{};
        QImage preview{};
        std::optional<QString> fault{};
    };
    static ChosenImage readImage(const QString& path);
    static ChosenImage readImage(QIODevice& device);

private:
    // Opens the file dialog; the image arrives in imageChosen once the learner took one.
    void chooseFile();
    void imageChosen(const QString& path);
    // Runs `read` on the worker pool; its image, or its fault, reaches the sheet while it lives.
    void startReading(std::function<ChosenImage()> read);
    void takeImage(const QImage& image, const QImage& preview);
    static QImage previewOf(const QImage& image);

    Inputs inputs_;
    QPointer<QuizAttemptViewModel> model_;
    QImage image_;
    QLabel* preview_;
    QProgressBar* progress_;
    ThemedText* error_;
    SorvelButton* send_;
    bool sending_ = false;
    // The pick being opened; its outcome reaches the sheet only while the sheet lives.
    TaskHandle reading_;
};

} // namespace sorvel
