#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceInput.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace sorvel {

class UploadViewModel;

struct DocumentsTabInputs {
    SubjectDocumentsTabContext context{};
    SubjectWorkspaceDependencies dependencies{};
    // The subject's shared upload model, so an upload goes on when the tab is rebuilt.
    std::shared_ptr<UploadViewModel> uploadViewModel{};
};

// A subject's documents place: its files, each opening in the PDF reader where the host offers one,
// and the upload screen, pushed on the place's own stack with a back control. A payload naming a
// file opens it; an empty payload (what a new subject opens with) lands on the upload screen. A
// warm-up quiz started there opens in the quizzes place.
class DocumentsTabView : public QWidget {
    Q_OBJECT
public:
    explicit DocumentsTabView(DocumentsTabInputs inputs, QWidget* parent = nullptr);
    ~DocumentsTabView() override;

    const QList<SetFile>& files() const { return files_; }
    // The screen on top of the place's stack.
    QWidget* currentScreen() const;
    void showUpload();
    // Opens the file's PDF at a 0-based page, when the host offers a reader.
    void openPage(const QString& fileHash, qint64 pageIndex);
    void startWarmupQuiz(const QString& quizId);

    // The reader of one file through the upload bundle's PDF viewer: the one place this tab makes
    // a reader. Null when the host offers none.
    static QWidget* makeReader(const PdfViewerFactory& pdfViewer, const QString& setId, const QString& fileHash,
                               qint64 pageIndex, bool processing);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void renderFiles();
    void push(QWidget* screen);
    void pop();
    void applyPayload();

    DocumentsTabInputs in_;
    QStackedWidget* stack_;
    QWidget* root_;
    QVBoxLayout* fileList_;
    QList<SetFile> files_;
    std::optional<QString> loadError_;
    bool loaded_ = false;
    bool payloadApplied_ = false;
    QPointer<QWidget> pushed_;
    TaskBag tasks_;
};

} // namespace sorvel
