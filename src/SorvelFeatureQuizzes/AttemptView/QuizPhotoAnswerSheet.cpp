/*
 * Takes a picture of an answer from a file or the clipboard, shows a small preview and sends the
 * picture as a JPEG through the view model. Picked and pasted images are decoded by startReading()
 * on the worker pool and end in takeImage(), which sets the image to send. send() encodes that
 * image on the pool as well, then hands the file's path to the model. Decoding, encoding and
 * uploading all report through refresh(), which sets the progress bar, the error line and Send
 * from reading_, sending_ and the model. Callbacks hold the sheet weakly, since it may be gone
 * when they run.
 */
#include "SorvelFeatureQuizzes/AttemptView/QuizPhotoAnswerSheet.h"
#include "SorvelDesignSystem/Support/PageLayout.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/FileDialogs.h"
#include "SorvelDesignSystem/Support/PastedImage.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Materials/PickedFileContent.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPhotoAnswer.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"
#include "moc_QuizPhotoAnswerSheet.cpp"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using QuizViews::label;
using QuizViews::text;

} // namespace

// Ends with refresh(), so Send starts out disabled: there is no image yet.
QuizPhotoAnswerSheet::QuizPhotoAnswerSheet(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), model_(inputs_.model)
{
    setObjectName(QStringLiteral("quiz.photoAnswer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(label(text("Answer with a photo"), TextStyle::title3, Colors::textPrimary(), Weight::semibold));
    column->addWidget(label(inputs_.questionText, TextStyle::footnote, Colors::textSecondary()));

    preview_ = new QLabel;
    preview_->setObjectName(QStringLiteral("quiz.photoAnswer.preview"));
    // Keeps QLabel from guessing that a text is rich text and interpreting it as markup.
    preview_->setTextFormat(Qt::PlainText);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setMinimumHeight(160);
    preview_->setText(text("Choose an image of your answer, or paste one."));
    column->addWidget(preview_, 1);

    auto* pick = new QHBoxLayout;
    pick->setSpacing(10);
    auto* choose = new SorvelButton(text("Choose Image…"), SorvelSecondaryButtonStyle{});
    choose->setObjectName(QStringLiteral("quiz.photoAnswer.choose"));
    connect(choose, &QAbstractButton::clicked, this, &QuizPhotoAnswerSheet::chooseFile);
    auto* paste = new SorvelButton(text("Paste Image"), SorvelSecondaryButtonStyle{});
    paste->setObjectName(QStringLiteral("quiz.photoAnswer.paste"));
    connect(paste, &QAbstractButton::clicked, this, [this] { pasteImage(); });
    pick->addWidget(choose);
    pick->addWidget(paste);
    pick->addStretch(1);
    column->addLayout(pick);

    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("quiz.photoAnswer.progress"));
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->hide();
    column->addWidget(progress_);
    error_ = label(QString(), TextStyle::footnote, Colors::destructive());
    error_->setObjectName(QStringLiteral("quiz.photoAnswer.error"));
    error_->hide();
    column->addWidget(error_);
    // A failed send says so without raising the sheet's top, or Send and Cancel below it.
    keepRoomWhileHidden(error_);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new SorvelButton(text("Cancel"), SorvelSecondaryButtonStyle{});
    cancel->setObjectName(QStringLiteral("quiz.photoAnswer.cancel"));
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        // Ignored while a send is under way. sending_ falls again when it fails or the upload
        // reports its end, and then Cancel works.
        if (!sending_ && inputs_.close)
            inputs_.close();
    });
    send_ = new SorvelButton(text("Send Answer"), SorvelPrimaryButtonStyle{});
    send_->setObjectName(QStringLiteral("quiz.photoAnswer.send"));
    connect(send_, &QAbstractButton::clicked, this, &QuizPhotoAnswerSheet::send);
    actions->addWidget(cancel);
    actions->addWidget(send_);
    column->addLayout(actions);
    if (model_)
        connect(model_, &QuizAttemptViewModel::changed, this, &QuizPhotoAnswerSheet::refresh);
    refresh();
}

// Fits the image into 480 by 240 with its proportions kept: 4000 by 3000 becomes 320 by 240, and
// 3000 by 1000 becomes 480 by 160. Only the preview is scaled; the full image is what gets sent.
QImage QuizPhotoAnswerSheet::previewOf(const QImage& image)
{
    return image.scaled(480, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Scales the preview on the calling thread, unlike a pick or paste, which arrives with its preview
// made. A null image clears the choice.
void QuizPhotoAnswerSheet::setImage(const QImage& image) { takeImage(image, image.isNull() ? QImage() : previewOf(image)); }

void QuizPhotoAnswerSheet::takeImage(const QImage& image, const QImage& preview)
{
    // A read still running would otherwise finish later and replace the image set here.
    reading_.cancel();
    reading_ = {};
    image_ = image;
    if (image_.isNull()) {
        preview_->setPixmap({});
        preview_->setText(text("Choose an image of your answer, or paste one."));
    } else {
        preview_->setPixmap(QPixmap::fromImage(preview));
        // A refusal of an earlier pick says nothing of this one.
        error_->hide();
        error_->setText(QString());
    }
    refresh();
}

// Returns false when the clipboard holds no image data. True means only that reading has started:
// bytes that turn out not to decode are reported later in the error line.
bool QuizPhotoAnswerSheet::pasteImage()
{
    // The clipboard is read here, on the window's thread, and the worker gets its own copy of what
    // was found.
    const PastedImage pasted = PastedImage::from(QGuiApplication::clipboard()->mimeData());
    if (pasted.isEmpty())
        return false;
    // Decoded and shrunk for its preview on the worker pool, as a picked file is.
    startReading([pasted] {
        // An image that is already decoded needs only its preview. Otherwise the encoded bytes go
        // through the same reader as a file, with the same checks and faults.
        if (!pasted.image.isNull())
            return ChosenImage{.image = pasted.image, .preview = previewOf(pasted.image)};
        // The captured value is const inside the lambda and QBuffer needs an array it may write
        // to, hence the local copy. It must outlive the buffer, so it is declared first.
        QByteArray bytes = pasted.encoded;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return readImage(buffer);
    });
    return true;
}

void QuizPhotoAnswerSheet::chooseFile()
{
    auto* dialog = new QFileDialog(this, text("Choose an image of your answer"), QString(),
                                   text("Images (*.png *.jpg *.jpeg *.heic *.webp *.bmp *.gif)"));
    dialog->setObjectName(QStringLiteral("quiz.photoAnswer.picker"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The answer comes after this method has returned, so the sheet is held weakly in case it
    // closes first.
    openFileDialog(dialog, [self = QPointer(this)](const QList<QUrl>& files) {
        if (self)
            self->imageChosen(files.first().toLocalFile());
    });
}

// Runs on a worker, so it touches no widget and hands its failures back as text in the result.
QuizPhotoAnswerSheet::ChosenImage QuizPhotoAnswerSheet::readImage(const QString& path)
{
    const std::unique_ptr<QFile> file = openPickedFile(path);
    if (!file)
        return {.fault = text("This file can't be read. Choose an image saved on this computer.")};
    return readImage(*file);
}

// Checks in order that the format is known, that the decoded size is allowed and that decoding
// works. The result carries either a fault or an image with its preview.
QuizPhotoAnswerSheet::ChosenImage QuizPhotoAnswerSheet::readImage(QIODevice& device)
{
    QImageReader reader(&device);
    // Applies the rotation stored in the picture's metadata, so a photo taken sideways is
    // previewed and sent upright.
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {.fault = text("This file is not an image this app can read.")};
    // An image larger than Qt decodes is an image all the same: say so, not that it is none.
    const QSize size = reader.size();
    // The limit is in megabytes and 0 means none. Widening to 64 bits before multiplying keeps the
    // byte count from overflowing an int.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    // Counts four bytes a pixel. With a limit of 256, or 268,435,456 bytes, an image of 10000 by
    // 8000 needs 320,000,000 and is refused, while 8192 by 8192 needs exactly the limit and goes
    // on. A format that gives no size before decoding skips this check and is left to read().
    if (size.isValid() && limit > 0 && qint64(size.width()) * size.height() * 4 > limit)
        return {.fault = text("This image is too large to open. Choose a smaller one.")};
    ChosenImage chosen{.image = reader.read()};
    if (chosen.image.isNull())
        return {.fault = text("This file is not an image this app can read.")};
    chosen.preview = previewOf(chosen.image);
    return chosen;
}

void QuizPhotoAnswerSheet::imageChosen(const QString& path)
{
    startReading([path] { return readImage(path); });
}

// Keeps one read at a time: the earlier one is cancelled and its handle replaced. The given
// function runs on a worker and must not touch the sheet, while both result handlers do and so
// check that it still exists.
void QuizPhotoAnswerSheet::startReading(std::function<ChosenImage()> read)
{
    reading_.cancel();
    const QPointer<QuizPhotoAnswerSheet> self(this);
    // Opened and decoded on the worker pool: a file that never answers (a named pipe, a share gone
    // quiet) or a large photo holds a worker, never the window; the sheet stays closable, and a new
    // pick or paste takes the place of this one.
    reading_ = runTask(
        this, [read = std::move(read)] { return read(); },
        [self](const ChosenImage& chosen) {
            if (!self)
                return;
            // The finished handle is dropped first, so takeImage() has nothing left to cancel.
            self->reading_ = {};
            if (chosen.fault) {
                // The image taken before, if any, stays the answer.
                self->error_->setText(*chosen.fault);
                self->error_->show();
                self->refresh();
                return;
            }
            self->takeImage(chosen.image, chosen.preview);
        },
        [self](const std::exception_ptr& error) {
            if (!self)
                return;
            // Reached when the read throws instead of returning a fault. The image chosen before
            // stays here too.
            self->reading_ = {};
            self->error_->setText(FeatureLog::userMessage(error));
            self->error_->show();
            self->refresh();
        });
    // Shows the moving bar and disables Send at once, so the previous image cannot be sent while
    // its replacement is opening.
    refresh();
}

// A random identifier in each name keeps answers written to the same folder from overwriting one
// another.
QString QuizPhotoAnswerSheet::jpegPathIn(const QString& folder, RandomSource& random)
{
    return QDir(folder).filePath(QStringLiteral("photo-answer-") + randomUuidText(random).toLower() + QStringLiteral(".jpg"));
}

// Creates the folder if needed and returns true only when the whole file was written. Runs on a
// worker, so it works on the image and path passed in and on no member.
bool QuizPhotoAnswerSheet::writeJpeg(const QImage& image, const QString& path)
{
    if (image.isNull() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QImageWriter writer(path, "jpeg");
    writer.setQuality(85);
    // A JPEG has no transparency: flatten on white.
    QImage flat(image.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the white must go in before the picture is drawn
    // over it.
    flat.fill(Qt::white);
    {
        // The inner block ends the painter before the image is written, as painting is only
        // finished then.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    if (!writer.write(flat)) {
        // A failed write may leave part of a file behind.
        QFile::remove(path);
        return false;
    }
    return true;
}

// Does nothing without a model, an image or a random source, or while a send is already running.
// From then on sending_ must be cleared on each way out that finds the sheet alive, or Send and
// Cancel would stay blocked.
void QuizPhotoAnswerSheet::send()
{
    if (!model_ || image_.isNull() || sending_ || !inputs_.random)
        return;
    const QString path = jpegPathIn(inputs_.folder, *inputs_.random);
    // Set before refresh(), which reads it to disable Send and show the bar.
    sending_ = true;
    error_->hide();
    refresh();
    const QPointer<QuizPhotoAnswerSheet> self(this);
    // Shared by the failures before the upload: a write that returned false and a thrown
    // exception. sending_ is cleared before refresh() so that Send can be pressed again with the
    // same image.
    const auto failed = [self](const QString& sentence) {
        if (!self)
            return;
        self->sending_ = false;
        self->error_->setText(sentence);
        self->error_->show();
        self->refresh();
    };
    // Encoded on the worker pool, a large photo taking a second or more; the answer is handed on
    // whether or not the sheet is still open by then, and no file is left when nothing takes it.
    runTask(
        QCoreApplication::instance(), [image = image_, path] { return writeJpeg(image, path); },
        [self, model = model_, path, failed](bool written) {
            if (!written)
                return failed(text("The image could not be prepared. Try another one."));
            // The model can be destroyed during encoding, and then the finished file has no taker.
            if (!model) {
                QFile::remove(path);
                return;
            }
            // The path is now with the model's photo answer, and this sheet no longer removes the
            // file.
            model->photoAnswer().submitPhotoAnswer(path, [self] {
                if (!self)
                    return;
                self->sending_ = false;
                // The end of the upload carries no result of its own, so success is read from the
                // model: no error means the answer went through.
                const bool failed = self->model_ && self->model_->photoAnswer().photoAnswerError();
                self->refresh();
                // On failure the sheet stays open with its image, and the refresh() above has put
                // up the model's error. Closing comes last, as it may destroy the sheet.
                if (!failed && self->inputs_.close)
                    self->inputs_.close();
            });
        },
        [path, failed](const std::exception_ptr& error) {
            // Removed whether or not the sheet is still there; only the message needs it.
            QFile::remove(path);
            failed(FeatureLog::userMessage(error));
        });
}

// Brings the bar, the error line and Send in line with the current state. It can run at any time
// and in any phase, as it starts nothing.
void QuizPhotoAnswerSheet::refresh()
{
    // sending_ covers the encoding, before the model has anything to report, and the model's own
    // flag covers an upload this sheet did not start.
    const bool uploading = sending_ || (model_ && model_->photoAnswer().isSubmittingPhotoAnswer());
    const bool reading = isReading();
    progress_->setVisible(uploading || reading);
    // No measure of a decode's progress: the bar only moves while the image opens.
    progress_->setRange(0, reading && !uploading ? 0 : 100);
    // The model's progress is a fraction, rounded to whole percent: 0.426 shows as 43.
    if (model_ && uploading)
        progress_->setValue(int(std::lround(model_->photoAnswer().photoAnswerProgress() * 100)));
    // While sending_ is set, an error left in the model from an earlier try is not shown again.
    // The line is never hidden here, so a fault from reading a file stays until an image is taken
    // or a send begins.
    if (!sending_ && model_ && model_->photoAnswer().photoAnswerError()) {
        error_->setText(*model_->photoAnswer().photoAnswerError());
        error_->show();
    }
    send_->setEnabled(!image_.isNull() && !uploading && !reading);
}

} // namespace sorvel

