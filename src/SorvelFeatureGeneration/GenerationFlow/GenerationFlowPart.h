#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <utility>

namespace sorvel {

class TaskBag;
struct GenerationFlowInputs;
struct GenerationFlowOptions;
struct GenerationFlowScopeRecord;
struct GenerationFlowSourceRecord;
struct GenerationRequestScope;
struct SetFile;

// What the parts of a generation sheet reach of their owner: its inputs, the records it and the
// other parts keep (read only), the readings parts make for each other and the one error.
class GenerationFlowPort {
public:
    virtual ~GenerationFlowPort() = default;

    virtual const GenerationFlowInputs& inputs() const = 0;
    virtual const GenerationFlowOptions& options() const = 0;
    virtual const GenerationFlowSourceRecord& sourceRecord() const = 0;
    virtual const GenerationFlowScopeRecord& scopeRecord() const = 0;
    // The chosen file when it can be a source (GenerationFlowSources).
    virtual std::optional<SetFile> selectedFile() const = 0;
    // The typed pages of the pages scope (GenerationFlowScoping).
    virtual std::optional<QList<qint64>> parsedPageIndices() const = 0;
    // The scope of a request, with the typed pages when `withPages`; only once there is a scope.
    virtual GenerationRequestScope requestScope(bool withPages) const = 0;
    // The learner's sentence of what went wrong, or none; the caller's change follows.
    virtual void setError(std::optional<QString> message) = 0;
};

// What every part of one sheet is made with: its owner (also its QObject parent) and the bag of
// tasks that end with the owner.
struct GenerationFlowContext {
    QObject& parent;
    GenerationFlowPort& owner;
    TaskBag& tasks;
};

// One part of a generation sheet's model: a child of the model on the GUI thread, deleted before
// the records it reaches. It writes only the record handed to its constructor; the others it reads
// and changes through the port. changed() follows every change of its record; the model passes it on.
class GenerationFlowPart : public QObject {
    Q_OBJECT
signals:
    void changed();

protected:
    explicit GenerationFlowPart(const GenerationFlowContext& context);
    ~GenerationFlowPart() override;

    void notify() { emit changed(); }
    // Writes `value` into a field of the part's record, and tells it when it differs.
    template <class T, class U>
    void assign(T& field, U&& value)
    {
        if (field == value)
            return;
        field = std::forward<U>(value);
        notify();
    }

    GenerationFlowPort& owner_;
    TaskBag& tasks_;
};

} // namespace sorvel
