#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Library/BookMap.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <variant>

class QVBoxLayout;

namespace sorvel {

class PreferencesStore;
class SorvelKeyedSlot;
class SubjectPlanRepository;
struct CoverageUnitsFile;

// The chapters and sections of one file, or of every file of a subject, as a book map that opens a
// section at its first page. It reads the subject's coverage once when shown; a failed read shows
// the unavailable state with Retry, and a map already shown stays. The browser's open chapters are
// remembered in the preferences under "bookMap.open.<browser id>".
class DocumentsSectionsSheet : public QWidget {
    Q_OBJECT
public:
    // One file, or the subject's files.
    using Scope = std::variant<SetFile, QList<SetFile>>;
    enum class Phase { loading, loaded, unavailable };

    struct Inputs {
        Scope scope{QList<SetFile>()};
        QString setId{};
        std::shared_ptr<SubjectPlanRepository> repository{};
        std::shared_ptr<PreferencesStore> preferences{};
        std::function<void(const QString& fileHash, qint64 page)> onRead{};
    };

    explicit DocumentsSectionsSheet(Inputs inputs, QWidget* parent = nullptr);
    ~DocumentsSectionsSheet() override;

    Phase phase() const { return phase_; }
    const std::optional<BookMap>& map() const { return map_; }
    // The id under which the browser keeps its open chapters: the set id, or "<set id>.<file id>".
    QString browserId() const;

    static BookMapInput documentsBookMapInput(const Scope& scope, const QList<CoverageUnitsFile>& files);

signals:
    void finished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load(bool tiedToSheet);
    void render();
    QWidget* makeContent(const QString& key);

    Inputs inputs_;
    Phase phase_ = Phase::loading;
    std::optional<BookMap> map_;
    bool started_ = false;
    QVBoxLayout* column_ = nullptr;
    // What the sheet shows: the loading, the unavailable state, the empty note or the map.
    SorvelKeyedSlot* content_ = nullptr;
    TaskBag tasks_;
};

} // namespace sorvel
