#pragma once

#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Materials/OcrBundle.h"
#include "SorvelDomain/Materials/OcrPageNumbering.h"
#include "SorvelDomain/SetFiles/IngestStatus.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace sorvel {

class TaskBag;
struct PdfViewUrl;

// What the parts of the PDF viewer's model reach of their owner: the file they are made for, the
// content mode the model keeps, the readings the parts make for each other and the few actions
// one part asks of another. Called on the GUI thread (in a flow, inside an onModel step); the two
// flows it hands out run on the worker pool and reach their part only while it lives.
class PdfViewerPort {
public:
    virtual ~PdfViewerPort() = default;

    virtual const QString& setId() const = 0;
    virtual const std::optional<QString>& fileHash() const = 0;
    virtual const DocumentsFeatureDependencies& dependencies() const = 0;
    virtual const PdfViewerServices& services() const = 0;
    virtual PdfViewerContentMode contentMode() const = 0;

    // The document's (PdfViewerDocument).
    virtual const std::optional<PdfViewUrl>& pdfInfo() const = 0;
    virtual std::optional<qint64> pdfPageCount() const = 0;
    // The outline read of one file, for a flow.
    virtual std::function<void(const QString& fileHash)> outlineFlow() = 0;

    // My copy's (PdfViewerMyCopy).
    virtual const std::optional<OcrBundle>& ocrBundle() const = 0;
    virtual const OcrPageNumbering& ocrNumbering() const = 0;
    // The PDF's page count changed: My copy numbers its pages again; the caller's change follows.
    virtual void pageCountChanged() = 0;

    // The file state's (PdfViewerFileState).
    // The one check of the file's state, for a flow.
    virtual std::function<std::optional<SetFileIngestState>()> fileStateFlow() = 0;
    // The server refused a read as the file is still being prepared; the caller's change follows.
    virtual void markPreparing() = 0;
};

// What every part of one viewer's model is made with: its owner (also its QObject parent) and the
// bag of tasks that end with the owner.
struct PdfViewerContext {
    QObject& parent;
    PdfViewerPort& owner;
    TaskBag& tasks;
};

// One part of the PDF viewer's model: a child of the model on the GUI thread with its own state,
// deleted before the model's members. Its flows reach it only through onModel on a QPointer to it.
// changed() follows every change of its state; the model passes it on.
class PdfViewerPart : public QObject {
    Q_OBJECT
signals:
    void changed();

protected:
    explicit PdfViewerPart(const PdfViewerContext& context);
    ~PdfViewerPart() override;

    void notify() { emit changed(); }
    // Runs `flow` on the worker pool as a task of the part, kept in the model's bag.
    void spawn(std::function<void()> flow);
    // `done` runs on the GUI thread while the part (and so the model) lives.
    template <class Part>
    static void runThen(const QPointer<Part>& self, std::function<void()> done)
    {
        if (done)
            postToModel(self, [done](Part&) { done(); });
    }

    PdfViewerPort& owner_;
    TaskBag& tasks_;
};

} // namespace sorvel
