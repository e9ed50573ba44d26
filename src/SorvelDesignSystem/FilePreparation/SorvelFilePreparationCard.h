#pragma once

#include "SorvelDesignSystem/FilePreparation/FilePreparationRecords.h"
#include "SorvelDesignSystem/FilePreparation/PreparationFileRules.h"

#include <QMap>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class BookMapView;
class PreparationFileView;

// The files a feature is preparing, on one card: the book map once the caller gives book-map
// actions and some file has a first look, else a panel with one row per file under a summary line
// (two files or more). Rows and the book map keep their state across `setFiles` for the same ids.
class SorvelFilePreparationCard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QList<SorvelFilePreparationFile> files{};
        std::optional<double> transferRate{};
        bool showsOutputs = false;
        std::function<void(const QUuid& file)> onRetryIndexing{};
        SorvelFileAccessory accessory{};
        SorvelFileObjectives objectives{};
        // Absent: never the book map.
        std::optional<SorvelBookMapActions> bookMap{};
    };

    explicit SorvelFilePreparationCard(Inputs inputs, QWidget* parent = nullptr);

    void setFiles(QList<SorvelFilePreparationFile> files, std::optional<double> transferRate,
                  std::optional<SorvelBookMapActions> bookMap);
    const QList<SorvelFilePreparationFile>& files() const { return in_.files; }
    bool showsBookMap() const { return bookMapView_ != nullptr; }
    BookMapView* bookMapView() const { return bookMapView_; }
    PreparationFileView* row(const QUuid& id) const { return rows_.value(id); }

    static QString summary(const QList<SorvelFilePreparationFile>& files) { return filePreparationSummary(files); }

private:
    void render();
    bool wantsBookMap() const;

    Inputs in_;
    QVBoxLayout* layout_;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QWidget* summaryLabel_ = nullptr;
    QMap<QUuid, PreparationFileView*> rows_;
    BookMapView* bookMapView_ = nullptr;
};

} // namespace sorvel
