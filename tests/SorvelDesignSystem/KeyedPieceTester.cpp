#include "KeyedPieceTester.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <unistd.h>

namespace sorvel::testing {

ModelRow::ModelRow(const ModelRecord& record) : key_(record.key), kind_(record.kind)
{
    setObjectName(record.key);
    setFixedHeight(40);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    if (kind_ == ModelRecord::Kind::self) {
        setFocusPolicy(Qt::StrongFocus);
        if (record.keepsWhileOff)
            KeyboardConventions::keepKeyboardWhileOff(this);
    } else if (kind_ != ModelRecord::Kind::bare) {
        const auto button = [&](const char* part) {
            auto* made = new SorvelButton(key_ + QLatin1String(part), SorvelSecondaryButtonStyle{});
            made->setObjectName(key_ + QLatin1String(part));
            line->addWidget(made);
            if (record.keepsWhileOff)
                KeyboardConventions::keepKeyboardWhileOff(made);
            return made;
        };
        open_ = button(".open");
        more_ = button(".more");
        if (kind_ == ModelRecord::Kind::landing)
            KeyboardConventions::markLanding(more_);
    }
    // Made hidden, it stays hidden until its update shows it; made shown, it is shown as it is placed.
    apply(record);
}

void ModelRow::apply(const ModelRecord& record)
{
    version_ = record.version;
    setEnabled(!record.off);
    if (open_)
        open_->setEnabled(!record.openOff);
    if (more_)
        more_->setEnabled(!record.moreOff);
    // Shown again only where its record hid it: a stack hides the pages it does not show.
    if (record.hidden && !std::exchange(hiddenByRecord_, true))
        hide();
    else if (!record.hidden && std::exchange(hiddenByRecord_, false))
        show();
}

QList<QString> KeyedPieceAdapter::listedKeys(const QList<ModelRecord>& records) const
{
    QList<QString> keys;
    keys.reserve(records.size());
    for (const ModelRecord& record : records)
        keys.append(record.key);
    return keys;
}

bool KeyedPieceAdapter::shows(const QList<ModelRecord>&, qsizetype) const { return true; }

void KeyedPieceAdapter::scrollTo(double) {}

std::optional<QString> KeyedPieceAdapter::holdsForItsLanding(const QList<ModelRecord>&) const { return std::nullopt; }

void KeyedPieceAdapter::fold(const QList<ModelRecord>&, const QString&, bool) {}

namespace {

// The steps of the run under way, kept written out so that a crash prints them too.
std::string runLog;
struct sigaction previousHandlers[NSIG];

void printRunLog(int signal)
{
    static const char heading[] = "\n*** the keyed model crashed; its seed and the steps that led there:\n";
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, heading, sizeof heading - 1);
    written = ::write(STDERR_FILENO, runLog.data(), runLog.size());
    // The handler that was there (the sanitizer's, or the default one) takes the signal on: a fault
    // comes back as the instruction runs again, an abort raises it again.
    sigaction(signal, &previousHandlers[signal], nullptr);
}

class CrashReport {
public:
    CrashReport()
    {
        struct sigaction action {};
        action.sa_handler = printRunLog;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        for (const int each : fatalSignals)
            sigaction(each, &action, &previousHandlers[each]);
    }
    ~CrashReport()
    {
        for (const int each : fatalSignals)
            sigaction(each, &previousHandlers[each], nullptr);
        runLog.clear();
    }

private:
    static constexpr int fatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
};

std::string text(const QString& value) { return value.toStdString(); }

std::string joined(const QList<QString>& keys)
{
    return keys.isEmpty() ? std::string("(none)") : keys.join(QLatin1Char(' ')).toStdString();
}

bool takesKeyboard(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

// The part of its row a widget is.
enum class Part { row, open, more, other };

class Run {
public:
    Run(const KeyedPieceTester::MakePiece& make, quint64 seed, int steps) : random_(seed), seed_(seed), steps_(steps)
    {
        auto* column = new QVBoxLayout(&window_);
        outside_ = new SorvelButton(QStringLiteral("outside"), SorvelSecondaryButtonStyle{});
        outside_->setObjectName(QStringLiteral("outside"));
        stop_ = new SorvelButton(QStringLiteral("empty"), SorvelSecondaryButtonStyle{});
        stop_->setObjectName(QStringLiteral("empty"));
        area_ = new QWidget;
        auto* areaColumn = new QVBoxLayout(area_);
        areaColumn->setContentsMargins(0, 0, 0, 0);
        column->addWidget(outside_);
        column->addWidget(stop_);
        column->addWidget(area_, 1);
        piece_ = make({&window_, outside_, stop_, area_});
        window_.resize(400, 320);
        window_.show();
        QApplication::setActiveWindow(&window_);
        QApplication::processEvents();
        runLog = "model of " + piece_->name() + ", seed " + std::to_string(seed) + " (SORVEL_MODEL_SEED=" + std::to_string(seed)
                 + " replays it)\n";
    }

    bool run()
    {
        for (step_ = 1; step_ <= steps_ && !failed_; ++step_)
            oneStep();
        return !failed_;
    }

private:
    // Where the keyboard is before a step.
    struct Before {
        QPointer<QWidget> focus;
        bool ringed = false;
        // Unringed where the learner's own click put it (not given back after one).
        bool clicked = false;
        // The key of the live row holding it, and that row's place among the listed keys.
        std::optional<QString> key;
        qsizetype index = -1;
        Part part = Part::other;
        // The control turned off while it held the keyboard, waiting for it at `focus`.
        QPointer<QWidget> waiting;
        // The control of the row that holds the keyboard: the one waiting in the row, else `focus`.
        QPointer<QWidget> holding;
        // The row holds it itself for its landing to come.
        bool holdsForItsLanding = false;
    };
    // Where the keyboard is to be after a change of the records.
    struct Expected {
        enum class Kind {
            untouched, // where it was
            control, // `name`, in the live row of `key`, or the empty stop
            parked, // waiting for the control that had it, off now
            anywhere, // the rule says nothing (no row and no stop takes it)
        } kind = Kind::anywhere;
        QString key; // empty for the stop
        QString name;
        QString why;
        // The ring it had goes with it (a part holding the keyboard for its landing shows none).
        bool ringed = true;
        // Only once the events due have run (a landing comes a turn later).
        bool later = false;
        // Back on the control that opened the screen that went: no landing is waited for.
        bool opener = false;
    };

    std::uniform_int_distribution<int> upTo(int most) { return std::uniform_int_distribution<int>(0, most); }
    int pick(int most) { return upTo(most)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    void note(const std::string& line)
    {
        const std::string entry = std::to_string(step_) + ": " + line + "\n";
        log_ += entry;
        runLog += entry;
    }

    void fail(const std::string& what)
    {
        if (failed_)
            return;
        failed_ = true;
        ADD_FAILURE() << "the keyed model of " << piece_->name() << " failed at step " << step_ << " of seed " << seed_
                      << " (SORVEL_MODEL_SEED=" << seed_ << " replays it): " << what << "\nthe steps:\n"
                      << log_;
    }

    QWidget* focus() const { return window_.focusWidget(); }

    std::string describe(const QWidget* widget) const
    {
        if (!widget)
            return "nothing";
        std::string name = widget->objectName().isEmpty() ? std::string(widget->metaObject()->className()) : text(widget->objectName());
        if (widget == piece_->piece())
            name += " (the piece)";
        return name + (KeyboardConventions::hasRing(widget) ? " ringed" : "");
    }

    const ModelRecord* recordOf(const QString& key) const
    {
        for (const ModelRecord& record : records_)
            if (record.key == key)
                return &record;
        return nullptr;
    }

    // The live row `widget` lies in, if any: a row the tester made that the piece shows for its key.
    ModelRow* liveRowOf(const QWidget* widget) const
    {
        for (const QWidget* at = widget; at && at != &window_; at = at->parentWidget())
            if (const auto* row = dynamic_cast<const ModelRow*>(at))
                return piece_->rowOf(row->key()) == row ? const_cast<ModelRow*>(row) : nullptr;
        return nullptr;
    }

    // Any row the tester made that `widget` lies in.
    const ModelRow* madeRowOf(const QWidget* widget) const
    {
        for (const QWidget* at = widget; at && at != &window_; at = at->parentWidget())
            if (const auto* row = dynamic_cast<const ModelRow*>(at))
                return row;
        return nullptr;
    }

    // Where the keyboard waits for a control turned off: the nearest part around it that is on
    // (what takes the keyboard for that part, a scroll area for its viewport).
    static QWidget* parkingPlaceOf(const QWidget* control)
    {
        QWidget* area = control->parentWidget();
        while (area && !area->isWindow() && !area->isEnabled())
            area = area->parentWidget();
        while (area && area->focusProxy())
            area = area->focusProxy();
        return area;
    }

    static Part partOf(const ModelRow* row, const QWidget* widget)
    {
        if (widget == row)
            return Part::row;
        if (widget == row->open())
            return Part::open;
        if (widget == row->more())
            return Part::more;
        return Part::other;
    }

    Before before() const
    {
        Before now;
        now.focus = focus();
        if (!now.focus)
            return now;
        now.ringed = KeyboardConventions::hasRing(now.focus);
        now.clicked = !now.ringed && !KeyboardConventions::givenBackAfterAClick(now.focus);
        now.waiting = KeyboardConventions::controlWaitingForTheKeyboardAt(now.focus);
        now.holdsForItsLanding = now.focus == landingHeld_.data();
        if (ModelRow* row = liveRowOf(now.focus)) {
            now.key = row->key();
            now.index = piece_->listedKeys(records_).indexOf(row->key());
            now.holding = now.waiting && row->isAncestorOf(now.waiting) ? now.waiting : now.focus;
            now.part = partOf(row, now.holding);
        }
        return now;
    }

    // The control the keyboard goes to in the row of `records[index]` among the listed: its marked
    // landing, else the row when it is a control, else its first control that is on; none for a
    // hidden row, one turned off or one the piece does not show.
    QString mainControlOf(const QList<ModelRecord>& listed, qsizetype index) const
    {
        const ModelRecord& record = listed[index];
        if (record.hidden || record.off || !piece_->shows(listed, index))
            return {};
        const QString open = record.key + QStringLiteral(".open");
        const QString more = record.key + QStringLiteral(".more");
        switch (record.kind) {
        case ModelRecord::Kind::bare:
            return {};
        case ModelRecord::Kind::self:
            return record.key;
        case ModelRecord::Kind::landing:
            if (!record.moreOff)
                return more;
            [[fallthrough]];
        case ModelRecord::Kind::pair:
            return !record.openOff ? open : !record.moreOff ? more : QString();
        }
        return {};
    }

    // Whether the part of a row still takes the keyboard with the record as it is now.
    bool partTakes(const QList<ModelRecord>& listed, qsizetype index, Part part) const
    {
        const ModelRecord& record = listed[index];
        if (record.hidden || record.off || !piece_->shows(listed, index))
            return false;
        switch (part) {
        case Part::row:
            return true;
        case Part::open:
            return !record.openOff;
        case Part::more:
            return !record.moreOff;
        case Part::other:
            return true;
        }
        return true;
    }

    QList<ModelRecord> listedRecords(const QList<ModelRecord>& records) const
    {
        const QList<QString> keys = piece_->listedKeys(records);
        QHash<QString, const ModelRecord*> byKey;
        for (const ModelRecord& record : records)
            byKey.insert(record.key, &record);
        QList<ModelRecord> listed;
        for (const QString& key : keys)
            listed.append(*byKey.value(key));
        return listed;
    }

    // In a tree, the row `key` lay in that stays and folds as `key` goes with it, if any: the
    // nearest row it lay in that stays, folded now and open before.
    std::optional<QString> foldedOver(const QString& key, const QList<ModelRecord>& oldRecords, const QList<ModelRecord>& newRecords) const
    {
        if (!piece_->folds())
            return std::nullopt;
        const QList<ModelRecord> before = listedRecords(oldRecords);
        const QList<ModelRecord> after = listedRecords(newRecords);
        const auto find = [](const QList<ModelRecord>& records, const QString& wanted) -> const ModelRecord* {
            for (const ModelRecord& record : records)
                if (record.key == wanted)
                    return &record;
            return nullptr;
        };
        if (find(after, key))
            return std::nullopt;
        qsizetype at = -1;
        for (qsizetype i = 0; i < before.size() && at < 0; ++i)
            if (before[i].key == key)
                at = i;
        if (at < 0)
            return std::nullopt;
        int depth = before[at].depth;
        for (qsizetype i = at - 1; i >= 0; --i) {
            if (before[i].depth >= depth)
                continue;
            depth = before[i].depth;
            const ModelRecord* now = find(after, before[i].key);
            if (!now)
                continue;
            if (!before[i].folded && now->folded)
                return before[i].key;
            return std::nullopt;
        }
        return std::nullopt;
    }

    // The keyboard rule of every keyed piece, from the model alone.
    Expected expected(const Before& was, const QList<ModelRecord>& oldRecords, const QList<ModelRecord>& newRecords,
                      const std::optional<std::pair<QString, QString>>& inItsPlace, const QSet<QString>& refused) const
    {
        if (!was.key) {
            // Off and back on in this change, the control waiting takes it back.
            if (was.waiting) {
                const ModelRow* row = liveRowOf(was.waiting);
                const QList<ModelRecord> listed = listedRecords(newRecords);
                const qsizetype at = row ? piece_->listedKeys(newRecords).indexOf(row->key()) : -1;
                if (at >= 0 && !refused.contains(row->key()) && partTakes(listed, at, partOf(row, was.waiting)))
                    return {Expected::Kind::control, row->key(), was.waiting->objectName(), "the control waiting is on again"};
            }
            return {Expected::Kind::untouched, {}, {}, "it held no row"};
        }
        const QList<QString> oldKeys = piece_->listedKeys(oldRecords);
        const QList<ModelRecord> listed = listedRecords(newRecords);
        const QList<QString> newKeys = piece_->listedKeys(newRecords);
        qsizetype at = newKeys.indexOf(*was.key);
        if (at < 0 && inItsPlace && inItsPlace->first == *was.key)
            at = newKeys.indexOf(inItsPlace->second);
        // A tree's row folded away: the row folded over it takes its place.
        if (const std::optional<QString> over = inItsPlace ? std::nullopt : foldedOver(*was.key, oldRecords, newRecords); at < 0 && over)
            at = newKeys.indexOf(*over);
        const bool rowStays = newKeys.contains(*was.key) && !refused.contains(*was.key);
        if (rowStays) {
            const qsizetype stays = newKeys.indexOf(*was.key);
            const ModelRecord& record = listed[stays];
            // The control waiting in this row is on again: it takes the keyboard back.
            if (was.holding == was.waiting && partTakes(listed, stays, was.part))
                return {Expected::Kind::control, record.key, was.waiting->objectName(), "the control waiting is on again"};
            // A row holding the keyboard itself for its landing hands it to the first control that
            // comes; a control standing in for the landing, to the landing once it comes.
            if (was.holdsForItsLanding && partTakes(listed, stays, Part::row)) {
                const QString main = mainControlOf(listed, stays);
                const bool landing = record.kind == ModelRecord::Kind::landing && !record.moreOff;
                if (!main.isEmpty() && (was.part == Part::row || landing) && main != was.focus->objectName())
                    return {Expected::Kind::control, record.key, main, "the landing it held the keyboard for came", false, true};
            }
            if (was.holding == was.focus && partTakes(listed, stays, was.part))
                return {Expected::Kind::untouched, {}, {}, "its row stays and still takes it"};
            const bool offNow = record.off || (was.part == Part::open && record.openOff) || (was.part == Part::more && record.moreOff);
            if (record.keepsWhileOff && was.part != Part::other && !(was.part == Part::row && record.kind != ModelRecord::Kind::self)
                && offNow && !record.hidden && piece_->shows(listed, stays))
                return {Expected::Kind::parked, record.key, was.holding->objectName(), "turned off, it waits for its control"};
        }
        // A pushed screen that goes gives the keyboard back to its opener in the screen now shown.
        if (!rowStays && piece_->remembersOpeners() && !oldKeys.isEmpty() && oldKeys.last() == *was.key && !newKeys.isEmpty()) {
            const QPointer<QWidget> opener = openers_.value(*was.key);
            const ModelRow* row = opener ? liveRowOf(opener) : nullptr;
            if (row && row->key() == newKeys.last() && !refused.contains(row->key())
                && partTakes(listed, listed.size() - 1, partOf(row, opener)))
                return {Expected::Kind::control, row->key(), opener->objectName(), "the opener of the screen that went", true, false, true};
        }
        qsizetype place = at;
        if (place < 0) {
            // After the nearest row before it that stays.
            place = 0;
            for (qsizetype i = was.index - 1; i >= 0; --i)
                if (const qsizetype before = newKeys.indexOf(oldKeys.value(i)); before >= 0) {
                    place = before + 1;
                    break;
                }
        }
        for (qsizetype i = place; i < listed.size(); ++i)
            if (const QString main = mainControlOf(listed, i); !main.isEmpty())
                return {Expected::Kind::control, listed[i].key, main, "the row in its place"};
        for (qsizetype i = std::min(place, listed.size()) - 1; i >= 0; --i)
            if (const QString main = mainControlOf(listed, i); !main.isEmpty())
                return {Expected::Kind::control, listed[i].key, main, "the row before"};
        if (const std::optional<QString> holds = piece_->holdsForItsLanding(listed))
            return {Expected::Kind::control, *holds, *holds, "no row has a control: the one shown holds it for its landing", false};
        if (takesKeyboard(stop_))
            return {Expected::Kind::control, {}, stop_->objectName(), "no row is left: the stop"};
        return {Expected::Kind::anywhere, {}, {}, "nothing takes it"};
    }

    // Whether the keyboard is where `expect` says; `settled` once the events due have run.
    std::optional<std::string> misplaced(const Before& was, const Expected& expect, bool settled) const
    {
        QWidget* now = focus();
        if (expect.later && !settled)
            return std::nullopt;
        switch (expect.kind) {
        case Expected::Kind::anywhere:
            return std::nullopt;
        case Expected::Kind::untouched:
            if (was.focus && now != was.focus.data())
                return "the keyboard was on " + describe(was.focus) + " (" + text(expect.why) + ") and went to " + describe(now);
            if (was.ringed && now && !KeyboardConventions::hasRing(now))
                return "the ring round " + describe(now) + " went";
            return std::nullopt;
        case Expected::Kind::parked:
            if (!settled)
                return std::nullopt;
            if (!was.holding)
                return std::string("the control turned off that waits for the keyboard was deleted");
            if (KeyboardConventions::controlWaitingForTheKeyboard() != was.holding.data())
                return "the control turned off, " + describe(was.holding) + ", no longer waits for the keyboard (it is on "
                       + describe(now) + "; " + describe(KeyboardConventions::controlWaitingForTheKeyboard()) + " waits)";
            if (now != parkingPlaceOf(was.holding))
                return "the keyboard waits for its control on " + describe(now) + ", not on " + describe(parkingPlaceOf(was.holding))
                       + ", the nearest part around it that is on";
            return std::nullopt;
        case Expected::Kind::control: {
            const bool right = now && now->objectName() == expect.name
                               && (expect.key.isEmpty() ? now == stop_ : liveRowOf(now) == piece_->rowOf(expect.key));
            if (!right)
                return "the keyboard went from " + describe(was.focus) + " to " + describe(now) + "; the rule gives "
                       + text(expect.name) + " (" + text(expect.why) + ")";
            const bool moved = now != was.focus.data();
            if (!expect.ringed)
                return std::nullopt;
            if (was.ringed && !KeyboardConventions::hasRing(now))
                return "the keyboard went ringed from " + describe(was.focus) + " and came to " + describe(now) + " without it";
            // A page that lands the keyboard the program moved into it rings it, after a click too.
            const bool landedInAnother = piece_->ringsWhatItLands() && was.key && !expect.opener && !expect.key.isEmpty() && liveRowOf(now)
                                         && (!was.focus || liveRowOf(was.focus) != liveRowOf(now))
                                         // (a page holding it itself for its landing shows no ring)
                                         && now != piece_->rowOf(expect.key);
            if (landedInAnother && !KeyboardConventions::hasRing(now))
                return "the keyboard landed in another page, on " + describe(now) + ", without the ring";
            if (moved && was.clicked && !was.waiting && !landedInAnother && !expect.opener && KeyboardConventions::hasRing(now))
                return "the keyboard the learner clicked onto " + describe(was.focus) + " came ringed to " + describe(now);
            return std::nullopt;
        }
        }
        return std::nullopt;
    }

    // What every keyed piece keeps after every step.
    void checkInvariants()
    {
        // A landing waits only while the keyboard stays where it waits.
        if (focus() != landingHeld_.data())
            landingHeld_ = nullptr;
        const QList<QString> listed = piece_->listedKeys(records_);
        if (piece_->keys() != listed)
            return fail("the piece shows " + joined(piece_->keys()) + ", its records are " + joined(listed));
        const QList<ModelRecord> shown = listedRecords(records_);
        QSet<const QWidget*> live;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const ModelRecord& record = shown[i];
            QWidget* widget = piece_->rowOf(record.key);
            if (!widget)
                continue;
            const auto* row = dynamic_cast<const ModelRow*>(widget);
            if (!row || row->key() != record.key)
                return fail("the row of " + text(record.key) + " is not the one made for it");
            live.insert(row);
            if (row->kind() != record.kind || row->version() != record.version)
                return fail("the row of " + text(record.key) + " shows version " + std::to_string(row->version()) + " of kind "
                            + std::to_string(int(row->kind())) + ", its record is version " + std::to_string(record.version)
                            + " of kind " + std::to_string(int(record.kind)));
            const bool visible = row->isVisibleTo(piece_->piece());
            if (visible != (!record.hidden && piece_->shows(shown, i)))
                return fail("the row of " + text(record.key) + (visible ? " shows" : " is hidden") + " against its record");
            if (row->isEnabled() == record.off)
                return fail("the row of " + text(record.key) + (record.off ? " is on" : " is off") + " against its record");
        }
        for (const QPointer<ModelRow>& row : std::as_const(made_))
            if (row && !live.contains(row) && row->isVisible())
                return fail("a row of " + text(row->key()) + " that went still shows");
        QWidget* now = focus();
        if (!now)
            return fail("no widget of the window has the keyboard");
        if (const ModelRow* row = madeRowOf(now); row && !live.contains(row) && !liveRowOf(now))
            return fail("the keyboard is on " + describe(now) + ", in a row that went");
        if (!now->isVisible() && !KeyboardConventions::controlWaitingForTheKeyboardAt(now))
            return fail("the keyboard is on " + describe(now) + ", which does not show");
    }

    void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    QString freshKey() { return QStringLiteral("k%1").arg(nextKey_++); }

    ModelRecord freshRecord()
    {
        ModelRecord record;
        record.key = freshKey();
        const int kind = pick(19);
        record.kind = kind < 10 ? ModelRecord::Kind::pair
                      : kind < 13 ? ModelRecord::Kind::landing
                      : kind < 16 ? ModelRecord::Kind::self
                                  : ModelRecord::Kind::bare;
        record.keepsWhileOff = chance(0.3);
        record.hidden = chance(0.05) && piece_->ownerHidesRows();
        return record;
    }

    // Depths stay those of a tree: the first at the top, each at most one below the one before.
    static void keepATree(QList<ModelRecord>& records)
    {
        int depth = -1;
        for (ModelRecord& record : records)
            depth = record.depth = std::min(record.depth, depth + 1);
    }

    // A record to act on: the one holding the keyboard half the time, when there is one.
    qsizetype someRecord(const QList<ModelRecord>& records)
    {
        if (records.isEmpty())
            return -1;
        if (const ModelRow* row = liveRowOf(focus()); row && chance(0.5))
            for (qsizetype i = 0; i < records.size(); ++i)
                if (records[i].key == row->key())
                    return i;
        return pick(int(records.size()) - 1);
    }

    std::string recordsText(const QList<ModelRecord>& records) const
    {
        std::string line;
        for (const ModelRecord& record : records) {
            if (!line.empty())
                line += ' ';
            if (piece_->folds())
                line += std::string(size_t(record.depth), '>');
            line += text(record.key);
            static const char* const kinds[] = {"", "*", "_", "@"};
            line += kinds[int(record.kind)];
            if (record.hidden)
                line += "(hidden)";
            if (record.off)
                line += "(off)";
            if (record.openOff)
                line += "(open off)";
            if (record.moreOff)
                line += "(more off)";
            if (record.folded)
                line += "(folded)";
        }
        return line.empty() ? "(none)" : line;
    }

    // Hands the piece the new records and checks where the keyboard went.
    void change(const std::string& what, QList<ModelRecord> records, std::optional<std::pair<QString, QString>> inItsPlace = {})
    {
        if (piece_->folds())
            keepATree(records);
        const Before was = before();
        QSet<QString> refused;
        for (ModelRecord& record : records)
            if (std::exchange(record.refuses, false) && piece_->rowOf(record.key))
                refused.insert(record.key);
        // The records as the piece sees them: a refused row is asked once and made again.
        QList<ModelRecord> given = records;
        for (ModelRecord& record : given)
            record.refuses = refused.contains(record.key);
        note(what + " -> " + recordsText(records) + "; the keyboard on " + describe(was.focus)
             + (was.waiting ? " waiting for " + describe(was.waiting) : std::string()));
        const Expected expect = expected(was, records_, records, inItsPlace, refused);
        if (inItsPlace)
            piece_->handOnTo(inItsPlace->first, inItsPlace->second);
        const QList<ModelRecord> oldRecords = std::exchange(records_, records);
        const QList<QString> shownBefore = piece_->listedKeys(oldRecords);
        const auto noteOpener = [this, &was, shownBefore, records] {
            // Pushed screens: the control of the one shown before that had the keyboard opened the
            // one shown now over it.
            const QList<QString> shownNow = piece_->listedKeys(records);
            for (auto it = openers_.begin(); it != openers_.end();)
                it = !shownNow.contains(it.key()) || !it.value() ? openers_.erase(it) : std::next(it);
            if (!piece_->remembersOpeners() || shownBefore.isEmpty() || shownNow.isEmpty() || shownNow.last() == shownBefore.last()
                || !shownNow.contains(shownBefore.last()))
                return;
            // A place the keyboard is parked on while its control is off opened nothing.
            const QWidget* under = piece_->rowOf(shownBefore.last());
            if (was.focus && under && (under == was.focus.data() || under->isAncestorOf(was.focus)) && !was.waiting
                && (was.focus->focusPolicy() & Qt::TabFocus))
                openers_.insert(shownNow.last(), was.focus);
        };
        piece_->setRecords(given, [this](const ModelRecord& record) { return make(record); },
                           // A refusal is for this change only: the piece may keep `update` and
                           // call it again later (a tree folding), when the row shows what its key holds.
                           [this, refusing = std::make_shared<QSet<QString>>(refused)](ModelRow& row, const ModelRecord& record) {
                               return update(row, record, refusing->remove(record.key));
                           });
        if (failed_)
            return;
        noteOpener();
        if (const auto wrong = misplaced(was, expect, false))
            return fail(*wrong + ", as the records changed");
        settle();
        if (const auto wrong = misplaced(was, expect, true))
            return fail(*wrong + ", once the events due ran");
        // A row left holding the keyboard for its landing keeps waiting for it until the keyboard
        // moves; so does a row the piece landed it in whose landing is not there yet. A control
        // that waited for the keyboard and took it back was not landed in.
        const bool tookItBack = was.waiting && focus() == was.waiting.data();
        const bool intoAnotherRow = (was.key != expect.key || refused.contains(expect.key)) && !tookItBack && !expect.opener;
        if (expect.kind == Expected::Kind::control && focus() && !expect.key.isEmpty()
            && ((!expect.ringed && focus()->objectName() == expect.key) || (piece_->landsWhatItShows() && intoAnotherRow)))
            landingHeld_ = focus();
        checkInvariants();
    }

    ModelRow* make(const ModelRecord& given)
    {
        // As an owner's make reads what its record holds now: the owner may have turned a control
        // off or on since it gave the records (a lazy list makes the row later).
        const ModelRecord* current = recordOf(given.key);
        ModelRecord record = current ? *current : given;
        record.refuses = false;
        auto* row = new ModelRow(record);
        made_.append(row);
        return row;
    }

    bool update(ModelRow& row, const ModelRecord& record, bool refuses)
    {
        if (row.key() != record.key) {
            fail("the update of " + text(record.key) + " was given " + describe(&row));
            return true;
        }
        if (refuses)
            return false;
        row.apply(record);
        return true;
    }

    // The learner (or the program) puts the keyboard somewhere.
    void moveKeyboard(QWidget* to, const std::string& why)
    {
        const int how = pick(2);
        note(std::string("the keyboard ") + (how == 0 ? "put by a key" : how == 1 ? "clicked" : "given back after a click") + " on "
             + describe(to) + " (" + why + ")");
        // A click ends a landing's wait, and so does a key that moves the keyboard.
        if (how != 0 || focus() != to)
            landingHeld_ = nullptr;
        if (how == 0) {
            KeyboardConventions::giveKeyboardWithRing(to);
        } else if (how == 1) {
            QTest::mouseClick(to, Qt::LeftButton, {}, to->rect().center());
        } else {
            QTest::mouseClick(outside_, Qt::LeftButton, {}, outside_->rect().center());
            KeyboardConventions::returnKeyboardToOpener(to, true);
        }
        settle();
        checkInvariants();
    }

    QList<QWidget*> controlsOfLiveRows() const
    {
        QList<QWidget*> controls;
        for (const QString& key : piece_->keys())
            if (ModelRow* row = dynamic_cast<ModelRow*>(piece_->rowOf(key)))
                for (QWidget* control : {static_cast<QWidget*>(row), row->open(), row->more()})
                    if (control && takesKeyboard(control))
                        controls.append(control);
        return controls;
    }

    // The owner turns a control off or on itself, outside a change of the records (a decision in
    // flight, its answer).
    void turnDirectly(bool on)
    {
        ModelRow* row = nullptr;
        Part part = Part::row;
        if (!on) {
            row = liveRowOf(focus());
            if (!row) {
                const QList<QWidget*> controls = controlsOfLiveRows();
                if (controls.isEmpty())
                    return note("nothing to turn off");
                QWidget* control = controls[pick(int(controls.size()) - 1)];
                row = liveRowOf(control);
                part = partOf(row, control);
            } else {
                part = partOf(row, focus());
                // A whole row turned off at times, with the keyboard in it on a control that keeps
                // it meanwhile. (One that does not keep it loses it there: Qt leaves the window
                // with no focus widget, and the window's own fallback lands it a turn later.)
                if (part == Part::other || (chance(0.2) && KeyboardConventions::keepsKeyboardWhileOff(focus())))
                    part = Part::row;
            }
        } else {
            QList<std::pair<ModelRow*, Part>> off;
            for (const ModelRecord& record : std::as_const(records_))
                if (auto* made = dynamic_cast<ModelRow*>(piece_->rowOf(record.key))) {
                    if (record.off)
                        off.append({made, Part::row});
                    if (record.openOff && made->open())
                        off.append({made, Part::open});
                    if (record.moreOff && made->more())
                        off.append({made, Part::more});
                }
            if (off.isEmpty())
                return note("nothing to turn on");
            std::tie(row, part) = off[pick(int(off.size()) - 1)];
        }
        ModelRecord* record = nullptr;
        for (ModelRecord& each : records_)
            if (each.key == row->key())
                record = &each;
        QWidget* control = part == Part::open ? row->open() : part == Part::more ? row->more() : row;
        note(std::string("the owner turns ") + describe(control) + (on ? " on" : " off") + "; the keyboard on " + describe(focus()));
        (part == Part::open ? record->openOff : part == Part::more ? record->moreOff : record->off) = !on;
        control->setEnabled(on);
        settle();
        checkInvariants();
    }

    void oneStep()
    {
        QList<ModelRecord> records = records_;
        const int most = piece_->mostRecords();
        const int choice = records.isEmpty() ? pick(2) : pick(99);
        if (choice < 14) {
            if (records.size() >= most)
                return change("a refresh", records);
            const int count = std::min(int(most - records.size()), 1 + pick(std::min(3, int(most - records.size()))));
            for (int i = 0; i < count; ++i) {
                ModelRecord record = freshRecord();
                const qsizetype at = pick(int(records.size()));
                record.depth = at > 0 ? records[at - 1].depth + pick(1) : 0;
                records.insert(at, record);
            }
            return change("rows added", records);
        }
        if (choice < 28) {
            QList<QString> gone;
            for (int count = 1 + pick(2); count > 0 && !records.isEmpty(); --count)
                gone.append(records.takeAt(someRecord(records)).key);
            return change("rows removed: " + joined(gone), records);
        }
        if (choice < 35) {
            if (chance(0.5)) {
                std::shuffle(records.begin(), records.end(), random_);
                return change("rows shuffled", records);
            }
            const qsizetype from = someRecord(records);
            const ModelRecord moving = records.takeAt(from);
            records.insert(pick(int(records.size())), moving);
            return change("a row moved: " + text(moving.key), records);
        }
        if (choice < 43) {
            for (ModelRecord& record : records)
                if (chance(0.4))
                    ++record.version;
            return change("rows updated", records);
        }
        if (choice < 48) {
            ModelRecord& record = records[someRecord(records)];
            record.refuses = true;
            ++record.version;
            if (chance(0.5))
                record.kind = ModelRecord::Kind(pick(3));
            return change("a row made again: " + text(record.key), records);
        }
        if (choice < 55) {
            ModelRecord& record = records[someRecord(records)];
            switch (pick(2)) {
            case 0:
                record.off = !record.off;
                break;
            case 1:
                record.openOff = !record.openOff;
                break;
            default:
                record.moreOff = !record.moreOff;
                break;
            }
            return change("a row's part turned off or on by its update: " + text(record.key), records);
        }
        if (choice < 60) {
            ModelRecord& record = records[someRecord(records)];
            if (!piece_->ownerHidesRows())
                return change("a refresh", records);
            record.hidden = !record.hidden;
            return change("a row hidden or shown by its update: " + text(record.key), records);
        }
        if (choice < 63) {
            // An editor gives way to what it made, placed elsewhere.
            const qsizetype at = someRecord(records);
            const QString going = records.takeAt(at).key;
            ModelRecord coming = freshRecord();
            records.insert(pick(int(records.size())), coming);
            return change("a row names what comes in its place: " + text(going) + " -> " + text(coming.key), records,
                          std::pair(going, coming.key));
        }
        if (choice < 66)
            return change("a refresh", records);
        if (choice < 67)
            return change("every row goes", {});
        if (choice < 70 && piece_->folds()) {
            ModelRecord& record = records[someRecord(records)];
            record.folded = !record.folded;
            note(std::string(record.folded ? "folds " : "unfolds ") + text(record.key) + "; the keyboard on " + describe(focus()));
            const Before was = before();
            const QList<ModelRecord> oldRecords = records_;
            const Expected expect = expected(was, oldRecords, records, std::nullopt, {});
            records_ = records;
            QList<ModelRecord> now = records;
            for (ModelRecord& each : now)
                if (each.key == record.key)
                    each.folded = !record.folded;
            piece_->fold(now, record.key, record.folded);
            settle();
            if (const auto wrong = misplaced(was, expect, true))
                return fail(*wrong + ", as the tree folded");
            return checkInvariants();
        }
        if (choice < 84) {
            const QList<QWidget*> controls = controlsOfLiveRows();
            if (controls.isEmpty())
                return note("no row to put the keyboard on");
            return moveKeyboard(controls[pick(int(controls.size()) - 1)], "a row's control");
        }
        if (choice < 89) {
            const QList<QWidget*> places = piece_->placesInside();
            QWidget* place = places[pick(int(places.size()) - 1)];
            note("the keyboard put on " + describe(place) + " (a part of the piece that is no row)");
            if (chance(0.5))
                KeyboardConventions::giveKeyboardWithRing(place);
            else
                place->setFocus(Qt::OtherFocusReason);
            settle();
            // A part that holds controls hands the keyboard on to its landing, which it waits for
            // until the owner's read has answered (landIn); the owner's has, so nothing waits for a
            // landing any more, where the keyboard was landed before either.
            KeyboardConventions::endLandingIn(&window_);
            settle();
            landingHeld_ = nullptr;
            return checkInvariants();
        }
        if (choice < 91)
            return moveKeyboard(stop_, "the empty stop");
        if (choice < 93)
            return moveKeyboard(outside_, "a control outside");
        if (choice < 97)
            return turnDirectly(false);
        if (choice < 99)
            return turnDirectly(true);
        const double fraction = pick(4) / 4.0;
        note("scrolled to " + std::to_string(fraction));
        piece_->scrollTo(fraction);
        settle();
        checkInvariants();
    }

    QWidget window_;
    QWidget* outside_ = nullptr;
    QWidget* stop_ = nullptr;
    QWidget* area_ = nullptr;
    std::unique_ptr<KeyedPieceAdapter> piece_;
    std::mt19937_64 random_;
    quint64 seed_;
    int steps_;
    int step_ = 0;
    int nextKey_ = 0;
    QList<ModelRecord> records_;
    QList<QPointer<ModelRow>> made_;
    QPointer<QWidget> landingHeld_;
    // Each pushed screen's opener, by key (remembersOpeners).
    QHash<QString, QPointer<QWidget>> openers_;
    std::string log_;
    bool failed_ = false;
};

} // namespace

QList<quint64> KeyedPieceTester::seeds(const QList<quint64>& fixed)
{
    if (qEnvironmentVariableIsSet("SORVEL_MODEL_SEED")) {
        QList<quint64> given;
        for (const QString& seed : qEnvironmentVariable("SORVEL_MODEL_SEED").split(QLatin1Char(','), Qt::SkipEmptyParts))
            given.append(seed.trimmed().toULongLong());
        return given;
    }
    const int fresh = qEnvironmentVariableIntValue("SORVEL_MODEL_SEEDS");
    if (fresh <= 0)
        return fixed;
    std::random_device device;
    QList<quint64> seeds;
    for (int i = 0; i < fresh; ++i)
        seeds.append((quint64(device()) << 32) | device());
    return seeds;
}

int KeyedPieceTester::steps(int fallback)
{
    const int steps = qEnvironmentVariableIntValue("SORVEL_MODEL_STEPS");
    return steps > 0 ? steps : fallback;
}

bool KeyedPieceTester::run(const MakePiece& make, quint64 seed, int steps)
{
    const CrashReport report;
    Run run(make, seed, steps);
    std::cout << "[ model    ] seed " << seed << ", " << steps << " steps\n" << std::flush;
    return run.run();
}

} // namespace sorvel::testing
