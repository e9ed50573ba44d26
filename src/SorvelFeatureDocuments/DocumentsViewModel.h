#pragma once

#include "SorvelFeatureDocuments/SetDocuments/SetDocumentListModel.h"

namespace sorvel {

// The notes and study guides of one subject for its documents place, newest first.
class DocumentsViewModel : public SetDocumentListModel {
    Q_OBJECT
public:
    DocumentsViewModel(DocumentsFeatureDependencies dependencies, QString setId, QObject* parent = nullptr);

    const QList<SetDocumentListItem>& documents() const { return items(); }

    // `done` runs on this model's thread when the load ended, while the model lives.
    void load(std::function<void()> done = {});
};

} // namespace sorvel
