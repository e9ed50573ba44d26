#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// A keyed piece of the design system (a list, a stack, a slot, a tree) driven as a model, the way
// QAbstractItemModelTester drives a model: thousands of random steps of what its owner and the
// learner do (records added, removed, reordered, updated, made again, turned off, hidden, folded;
// the keyboard put anywhere in and around it, by a key, a click or a sheet given back), and after
// each step one checker of what every keyed piece promises: nothing crashed, the piece shows the
// records it was given and each row it made is up to date, and the keyboard is in a live row, on
// the stop the owner named, or where it was outside the rows, its ring with it. A piece takes part
// through an adapter of a few calls. A failure (a crash too) prints its seed and the steps that led
// there, so `SORVEL_MODEL_SEED=<seed>` replays it.
namespace sorvel::testing {

// One record of the model: what its row is to show now.
struct ModelRecord {
    enum class Kind {
        pair, // two buttons, "<key>.open" and "<key>.more"
        landing, // the same, "<key>.more" marked as the row's main control
        bare, // no control at all
        self, // the row is a control itself, named by its key
    };
    QString key;
    Kind kind = Kind::pair;
    int version = 0;
    bool hidden = false;
    bool off = false; // the row turned off as a whole
    bool openOff = false;
    bool moreOff = false;
    // Its next update refuses (it cannot show what its key holds now): the row is made again.
    bool refuses = false;
    // Its controls keep the keyboard while they are off (a decision in flight).
    bool keepsWhileOff = false;
    // In a tree: how deep it lies (its parent is the nearest record before it one level up), and
    // whether its children are folded away.
    int depth = 0;
    bool folded = false;
};

// The row the tester makes for a record; its owner's setters bring it up to date.
class ModelRow final : public QWidget {
public:
    explicit ModelRow(const ModelRecord& record);
    // Brings the row up to date with its record, as an owner's setters would.
    void apply(const ModelRecord& record);
    const QString& key() const { return key_; }
    ModelRecord::Kind kind() const { return kind_; }
    int version() const { return version_; }
    QWidget* open() const { return open_; }
    QWidget* more() const { return more_; }

private:
    QString key_;
    ModelRecord::Kind kind_;
    int version_ = 0;
    bool hiddenByRecord_ = false;
    QWidget* open_ = nullptr;
    QWidget* more_ = nullptr;
};

// A keyed piece as the tester sees it.
class KeyedPieceAdapter {
public:
    using Make = std::function<ModelRow*(const ModelRecord& record)>;
    using Update = std::function<bool(ModelRow& row, const ModelRecord& record)>;

    virtual ~KeyedPieceAdapter() = default;
    virtual std::string name() const = 0;
    // The piece itself (inside the tester's window).
    virtual QWidget* piece() const = 0;
    // Hands the piece its records: the keys they name, `make` for a new key's row, `update` for
    // a made row whose key stays.
    virtual void setRecords(const QList<ModelRecord>& records, const Make& make, const Update& update) = 0;
    // The next `setRecords` takes `going` away and `coming` stands in its place.
    virtual void handOnTo(const QString& going, const QString& coming) = 0;
    // The keys the piece shows (in order), as it says.
    virtual QList<QString> keys() const = 0;
    // The made row of a key, if any.
    virtual QWidget* rowOf(const QString& key) const = 0;
    // The widgets in or around the piece that are no row and the keyboard can be put on (the
    // container itself, a viewport, a header and its controls).
    virtual QList<QWidget*> placesInside() const = 0;
    // The keys of `records` the piece lists, in order: a tree leaves out those under a folded record.
    virtual QList<QString> listedKeys(const QList<ModelRecord>& records) const;
    // Whether the row of the record at `index` among the listed ones shows (a stack shows its
    // current one only).
    virtual bool shows(const QList<ModelRecord>& listed, qsizetype index) const;
    // Scrolls the piece to `fraction` of its length, when it scrolls.
    virtual void scrollTo(double fraction);
    // Whether the piece keeps a tree (records have depths, and fold).
    virtual bool folds() const { return false; }
    // Folds or unfolds the record of `key` as the learner does in the piece (its row's own
    // control): the piece tells its owner, who gives it `records` (the records as they are now) again.
    virtual void fold(const QList<ModelRecord>& records, const QString& key, bool folded);
    // The most records a run holds.
    virtual int mostRecords() const { return 24; }
    // Whether an owner hides a row itself (a stack shows and hides its pages: its owner does not).
    virtual bool ownerHidesRows() const { return true; }
    // Where the keyboard of a row that went goes when no row has a control to take it, before the
    // owner's stop: the row of the key returned holds it itself for the landing to come (a stack's
    // shown page); none goes to the stop.
    virtual std::optional<QString> holdsForItsLanding(const QList<ModelRecord>& listed) const;
    // Whether the piece lands the keyboard it hands to another of its rows as a page that opens
    // does (KeyboardConventions::landIn): with the row's landing not there yet, it waits for it.
    virtual bool landsWhatItShows() const { return false; }
    // Whether the rows are pushed screens that remember their opener (a stack showing the last):
    // the keyboard on the row shown as it goes goes back to the control of the row now shown that
    // had it as the row went over it, when that control still takes it.
    virtual bool remembersOpeners() const { return false; }
    // Whether the keyboard the piece lands in another of its rows comes ringed, as the program put
    // it there (a stack's pages), also after a click.
    virtual bool ringsWhatItLands() const { return false; }
};

// Runs the model over a piece made anew for each seed.
class KeyedPieceTester {
public:
    struct Window {
        QWidget* window = nullptr;
        QWidget* outside = nullptr; // a control outside the piece
        QWidget* emptyStop = nullptr; // the stop the owner names for when no row is left
        QWidget* area = nullptr; // where the piece goes (a widget with a vertical layout)
    };
    // Makes the piece inside `window.area`, its empty stop set to `window.emptyStop`.
    using MakePiece = std::function<std::unique_ptr<KeyedPieceAdapter>(const Window& window)>;

    // The seeds to run: SORVEL_MODEL_SEED replays one (or several, by commas); SORVEL_MODEL_SEEDS=<n>
    // runs n fresh ones (printed); else the fixed ones CI runs.
    static QList<quint64> seeds(const QList<quint64>& fixed);
    // The steps of one run: SORVEL_MODEL_STEPS, else `fallback`.
    static int steps(int fallback);

    // Runs `steps` steps from `seed` over a piece made by `make`; a failure is a test failure that
    // names the seed and the steps. Returns whether the run held.
    static bool run(const MakePiece& make, quint64 seed, int steps);
};

} // namespace sorvel::testing
