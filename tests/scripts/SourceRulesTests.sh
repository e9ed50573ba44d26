#!/usr/bin/env bash
# Roads the code keeps to one of: what a rule forbids is found by name anywhere in the sources, so a
# new screen cannot bring back a second way silently.
# With --sites it lists, and counts, what the rules still let through on their lists of screens not
# moved yet.
set -uo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/src"
failures=0

forbid() { # what, pattern, paths...
  local what=$1 pattern=$2
  shift 2
  local found
  found=$(grep -rnE --include='*.h' --include='*.cpp' "$pattern" "$@" 2>/dev/null)
  if [[ -n "$found" ]]; then
    echo "FAIL: $what"
    echo "$found" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
}

features=("$src"/SorvelFeature* "$src"/SorvelPlaces "$src"/SorvelAppShared)
sites=0

# What a check found (one "path:line..." a line), but for the files of an allow-list (paths under
# src/): those are counted under --sites and pass until they are struck from the list.
allowed_or_fail() { # what, allowed-array-name, found
  local what=$1
  local -n allowed=$2
  local found=$3 kept=() line file
  while IFS= read -r line; do
    [[ -z "$line" ]] && continue
    file=${line%%:*}
    file=${file#"$src"/}
    if [[ " ${allowed[*]} " == *" $file "* ]]; then
      sites=$((sites + 1))
      ((show_sites)) && echo "  site: $what: ${line#"$src"/}"
    else
      kept+=("$line")
    fi
  done <<< "$found"
  if ((${#kept[@]} > 0)); then
    echo "FAIL: $what"
    printf '  %s\n' "${kept[@]}"
    failures=$((failures + 1))
  fi
}
# The same as forbid, for the files of an allow-list.
forbid_but() { # what, pattern, allowed-array-name, paths...
  local what=$1 pattern=$2 allowed=$3
  shift 3
  allowed_or_fail "$what" "$allowed" "$(grep -rnE --include='*.h' --include='*.cpp' "$pattern" "$@" 2>/dev/null)"
}
show_sites=0
[[ "${1-}" == "--sites" ]] && show_sites=1
views=("${features[@]}" "$src"/SorvelDesignSystem)

# Sheets: one road, the sheet host over the window.
forbid "a sheet in a window of its own" 'makeSorvelSheet|QuizViews::openSheet' "$src"
forbid "a sheet held by a bare pointer (hold it in a SorvelHeldSheet declared last)" 'QPointer<SorvelSheetHost> [A-Za-z]+_;' "${features[@]}"
forbid "a dialog class outside the design system" 'class [A-Za-z]+ : public QDialog' "${features[@]}"
# Keyboard: only the rules place it, nothing is given back by name.
forbid "the keyboard given back by name" '\b(holdKeyboard|giveKeyboardBack|replaceKeepingKeyboard|focusedNameIn|HeldKeyboard|strictRules)\b' "$src"
# Jobs: the pending generations belong to the session.
# A control turned right to left to stand at a row's end puts its title at the end with it: the
# row lays the title first and the control after.
forbid "a control turned right to left to end its row" 'setLayoutDirection\(Qt::RightToLeft\)' "$src"
forbid "a process-wide store of pending generations" 'PendingGenerationsStore::shared' "$src"
# Hearing: views follow the change road only.
forbid "a view that subscribes by hand" 'subscribeCoalesced' "${views[@]}"
found=$(grep -rnE --include='*.h' --include='*.cpp' --exclude-dir=Stores '(events|road)(_|\(\))?(\.|->)subscribe\(' "${views[@]}" \
  | grep -v '/SorvelDesignSystem/Support/ChangeFollower.cpp:')
if [[ -n "$found" ]]; then
  echo "FAIL: a view that subscribes to the road by hand (follow it with a ChangeFollower)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
# Widgets go one way: discardWidget and clearLayout in the design system's page layout.
forbid "a layout-emptying helper of a feature's own (use clearLayout)" 'void clear[A-Za-z]*Layout\(' "${features[@]}"
# Layouts: the item a layout hands back for a replaced widget is deleted where it comes back.
forbid "a replaced widget's layout item left to leak" '^[^/]*[^e] [A-Za-z_>()-]*replaceWidget\(' "$src"
# Work run later is tied to what it touches: a timer, a queued call or a connection names the
# object whose going cancels it.
laterCalls="$(dirname "${BASH_SOURCE[0]}")/UntiedLaterCalls.pl"
found=$(perl "$laterCalls" "$src")
if [[ -n "$found" ]]; then
  echo "FAIL: work run later that no object's life ends (give it its context object)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
# A check script run over the fixtures: it finds `count` places in the fixture `faulty` and none in
# `sound`.
checks_itself() { # what, script, faulty, count, sound
  local found passed
  found=$(perl "$2" "$fixtures" | grep -c "/$3:")
  passed=$(perl "$2" "$fixtures" | grep "/$5:")
  if [[ "$found" != "$4" || -n "$passed" ]]; then
    echo "FAIL: the check of $1 found $found of the $4 forms, and these sound ones:"
    echo "$passed" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
}
# The check itself: each untied form is found, each tied one passes.
fixtures=$(mktemp -d)
trap 'rm -rf "$fixtures"' EXIT
cat >"$fixtures/Untied.cpp" <<'CPP'
QTimer::singleShot(0, fit);
QTimer::singleShot(std::chrono::seconds(2), Qt::PreciseTimer, [this] { tick(); });
QTimer::singleShot(0, qApp, [this] { render(); });
QMetaObject::invokeMethod(QCoreApplication::instance(), [self = QPointer(this)] { self->render(); }, Qt::QueuedConnection);
QObject::connect(model, &QFileSystemModel::directoryLoaded, [details, fit] { fit(details->header()); });
connect(button, &QAbstractButton::clicked,
        [this](bool on) { setOn(on, tr("a, b")); }, Qt::QueuedConnection);
connect(timer, &QTimer::timeout, fit);
connect(reply, &Reply::done, qApp, [&] { done(); });
CPP
cat >"$fixtures/Tied.cpp" <<'CPP'
QTimer::singleShot(0, details, fit);
QTimer::singleShot(0, this, &View::render);
QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
QTimer::singleShot(0, qApp, [open = options_.open, task] { open(task); });
QMetaObject::invokeMethod(this, [this] { render(); }, Qt::QueuedConnection);
connect(button, &QAbstractButton::clicked, this, [this] { render(qOverload<int, bool>(&View::show)); });
QObject::connect(made, &QTimer::timeout, made, [] { tick(); });
connect(list, SIGNAL(activated(int)), SLOT(open(int)));
connect(list, &List::activated, &View::open);
disconnect(list, &List::activated, nullptr, nullptr);
CPP
checks_itself "work run later" "$laterCalls" Untied.cpp 8 Tied.cpp

# Keyboard: no screen finds a control by its name to give it the keyboard (it holds the control it
# made, or the design system's landing and successor rules decide).
byName="$(dirname "${BASH_SOURCE[0]}")/KeyboardByName.pl"
found=$(perl "$byName" "${features[@]}")
if [[ -n "$found" ]]; then
  echo "FAIL: a control found by its name and given the keyboard (hold the control made once)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
# The check itself: each form found by name and given the keyboard is found, each other passes.
cat >"$fixtures/ByName.cpp" <<'CPP'
if (auto* again = content_->findChild<QWidget*>(focusName))
    again->setFocus();
if (auto* receipt = self->findChild<QWidget*>(QStringLiteral("chat.fileChoice.receipt")))
    receipt->setFocus(Qt::OtherFocusReason);
auto* make = review->findChild<QWidget*>(QStringLiteral("occlusion.make"));
if (content_ == Content::nothingLeft && make && make->isVisible() && make->isEnabled())
    make->setFocus(Qt::OtherFocusReason);
for (QWidget* row : rows->findChildren<QWidget*>(QStringLiteral("row")))
    KeyboardConventions::giveKeyboardWithRing(row);
view->findChild<QWidget*>(QStringLiteral("plan.glanceTiles"))->setFocus(Qt::OtherFocusReason);
KeyboardConventions::giveKeyboardWithRing(view->findChild<QWidget*>(QStringLiteral("quiz.footer.sure")));
view->findChild<QWidget*>(QStringLiteral("nav.newSubject"))
    ->setFocus(Qt::OtherFocusReason);
auto* field = sheet->findChild<QLineEdit*>(
    QStringLiteral("library.search"));
field->setFocus();
CPP
cat >"$fixtures/Held.cpp" <<'CPP'
if (QWidget* tiles = columnPart_->sectionWidget(PlanHomeContent::Section::glanceTiles))
    tiles->setFocus(Qt::OtherFocusReason);
auto* note = holder->findChild<QuizOptionReasonNote*>(QString(), Qt::FindDirectChildrenOnly);
note->setFocus();
if (auto* retry = callout->findChild<SorvelButton*>(QStringLiteral("support.retry")))
    retry->setEnabled(!refreshing);
CPP
checks_itself "controls given the keyboard by name" "$byName" ByName.cpp 8 Held.cpp
# The check itself: each loop that discards rows is found, a part discarded alone passes.
cat >"$fixtures/Discarded.cpp" <<'CPP'
for (const Row& row : std::as_const(rows_))
    discardWidget(row.button);
for (QWidget* old : holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (old != part)
        discardWidget(old);
for (const Card& gone : std::as_const(cards_)) discardWidget(gone.widget);
for (int index = layout->count() - 1; index >= 0; --index) {
    QWidget* widget = layout->itemAt(index)->widget();
    if (widget && widget != kept_) {
        delete layout->takeAt(index);
        discardWidget(widget);
    }
}
CPP
cat >"$fixtures/Kept.cpp" <<'CPP'
if (tokens_)
    discardWidget(tokens_);
discardWidget(quote_);
for (const Row& row : std::as_const(rows_))
    column->addWidget(row.widget);
if (overview_) {
    discardWidget(overview_);
}
CPP
checks_itself "rows discarded in a loop" "$(dirname "${BASH_SOURCE[0]}")/DiscardedInALoop.pl" Discarded.cpp 4 Kept.cpp

# Surroundings are told, not searched for: nothing of the design system's lower layers (Support,
# Theme, Icons, Accessibility) includes its controls' folders (a control tells the rules under it
# what it is by a trait), no part outside it walks up the widget tree asking each widget for its
# type (it takes its owner's control or its sheet when it is made; the page it scrolls in is the
# design system's pageAround), and no owner reaches down for its parts by a feature's type (it
# keeps those it made, or is told of those its parts make).
searches="$(dirname "${BASH_SOURCE[0]}")/SearchesByType.pl"
found=$(perl "$searches" "$src")
if [[ -n "$found" ]]; then
  echo "FAIL: an include running back up the design system, or a part searched for by its type (tell the part what it needs)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
# The check itself: each include running up, each walk by a type and each reach-down by a feature's
# type is found, the sound forms pass.
mkdir -p "$fixtures/Up/SorvelDesignSystem/Support" "$fixtures/Up/SorvelDesignSystem/Buttons" "$fixtures/Up/SorvelFeatureX"
cat >"$fixtures/Up/SorvelDesignSystem/Support/Rule.cpp" <<'CPP'
#include "SorvelDesignSystem/Support/Keyboard/Traits.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
  #include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
CPP
cat >"$fixtures/Up/SorvelDesignSystem/Buttons/Button.cpp" <<'CPP'
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
for (QWidget* up = parentWidget(); up; up = up->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(up))
        return area;
CPP
cat >"$fixtures/Up/SorvelFeatureX/Parts.h" <<'CPP'
class OcclusionQueuePanel final : public QWidget {
struct ChatActionCard {
CPP
cat >"$fixtures/Up/SorvelFeatureX/Walks.cpp" <<'CPP'
for (QWidget* up = parentWidget(); up && !sheet; up = up->parentWidget())
    sheet = qobject_cast<PlanSheetView*>(up);
for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* stack = qobject_cast<ChatNavigationStack*>(w))
        return stack;
}
QWidget* at = this;
while (at && !at->inherits("sorvel::OcclusionReviewView"))
    at = at->parentWidget();
for (OcclusionQueuePanel* panel : findChildren<OcclusionQueuePanel*>())
    panel->bringStepIntoView();
auto* card = holder->findChild<const ChatActionCard *>(QString(), Qt::FindDirectChildrenOnly);
CPP
cat >"$fixtures/Up/SorvelFeatureX/Told.cpp" <<'CPP'
// for (QWidget* up = parentWidget(); up; up = up->parentWidget()) qobject_cast<Sheet*>(up);
for (QWidget* widget = anchor; widget && widget != host_; widget = widget->parentWidget())
    watch(widget);
for (const QWidget* at = widget; at && !at->isWindow(); at = at->parentWidget())
    if (KeyboardConventions::isHeldNotice(at))
        return at;
for (QWidget* child : findChildren<QWidget*>())
    if (auto* button = qobject_cast<QAbstractButton*>(child->parentWidget()))
        button->setEnabled(false);
for (SorvelButton* button : findChildren<SorvelButton*>())
    button->setEnabled(false);
CPP
found=$(perl "$searches" "$fixtures/Up")
if [[ $(grep -c 'Support/Rule.cpp:' <<<"$found") != 2 || $(grep -c '/Walks.cpp:' <<<"$found") != 5 \
  || -n $(grep -e '/Told.cpp:' -e '/Buttons/' -e '/Parts.h:' <<<"$found") ]]; then
  echo "FAIL: the check of includes running up and parts searched for by type found:"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi

# Lists: a screen hands its rows to a keyed list of the design system (SorvelLazyColumn,
# SorvelLazyRowList: setRows(keys, make, update)), which keeps them by key and hands the keyboard of a
# row that goes to the row in its place. A screen keeps no map of its row widgets and picks no
# successor itself.
forbid "a keyed map of row widgets kept by hand (give the rows to a keyed list)" \
  '(QHash|QMap|std::map|std::unordered_map)<QString, *(const )?[A-Za-z_:]+ *\*> +[a-zA-Z]+_;|(QHash|QMap|std::map|std::unordered_map)<QString, *[A-Za-z_:]*(Row|Parts|Entry|Note)> +[a-zA-Z]+_;|QList<std::pair<QString, *[A-Za-z_:]+ *\*>> +[a-zA-Z]+_;' \
  "${features[@]}"
forbid "a successor picked by hand (a keyed list hands the keyboard on)" \
  'QWidget\* *([A-Za-z_]+::)?successor[A-Za-z]*\(|\bhandKeyboard[A-Za-z]*\(|for \((qsizetype|int|auto) before = [^;]*- 1;|\b(gone|going)\b[^;]*isAncestorOf\((focus|QApplication::focusWidget\(\))' \
  "${features[@]}"
# The screens that still empty a layout to make its rows or parts again on each render, one line
# each; a line goes as its screen gives its rows to a keyed list or sets its parts in place.
remade_not_moved=(
)
forbid_but "rows or parts made again on each render (a keyed list, or parts set in place)" \
  '\bclearLayout\(' remade_not_moved "${features[@]}"
# The screens that still discard rows or parts in a loop to make them again, one line each; a line
# goes as its screen gives its rows to a keyed list.
discarded_not_moved=(
)
allowed_or_fail "rows or parts discarded in a loop to be made again (give them to a keyed list)" discarded_not_moved \
  "$(perl "$(dirname "${BASH_SOURCE[0]}")/DiscardedInALoop.pl" "${features[@]}")"
# The screens that still retire a part and make it again in one function (a card's footer, a
# page's content), one line each; a line goes as its screen sets the part in place or gives what
# comes and goes to a keyed piece (a box of parts, a slot for one replaceable part, a stack of pages).
remade_in_one_function_not_moved=(
)
# What the rule allows, each with why: a whole screen or status made anew on purpose, which lands
# the keyboard by the design system's rules as it shows.
remade_in_one_function_allowed=(
  SorvelFeatureReviewShell/Views/SubjectReviewView.cpp # the subject's place, made anew only as the learner goes to another place (news is set in place); it lands the keyboard as a screen that opens
  SorvelPlaces/Assessment/AssessmentSessionHost.cpp # one attempt screen for each quiz opened, which lands the keyboard as it shows
  SorvelDesignSystem/FilePreparation/PreparationFileView.cpp # a file's status drawn anew at each poll; its toggle and the caller's accessory stand outside it, and its own controls hand the keyboard on by place
)
remade_in_one_function_passing=("${remade_in_one_function_not_moved[@]}" "${remade_in_one_function_allowed[@]}")
allowed_or_fail "a part retired and made again in one function (set it in place, or give it to a keyed piece)" \
  remade_in_one_function_passing "$(perl "$(dirname "${BASH_SOURCE[0]}")/RemadeInOneFunction.pl" "${features[@]}" "$src"/SorvelDesignSystem | sed 's/ [A-Za-z0-9_]*$//')"
# The check itself: each part retired and made again is found, each sound form passes.
cat >"$fixtures/Remade.cpp" <<'CPP'
namespace sorvel {
void A::render()
{
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget;
}
void B::render()
{
    discardWidget(std::exchange(footer_, nullptr));
    footer_ = new QWidget;
}
void C::render()
{
    delete callout_;
    if (error)
        callout_ = makeCallout(*error);
}
void D::render()
{
    discardWidget(state_);
    state_ = make(status_);
}
} // namespace sorvel
CPP
cat >"$fixtures/SetInPlace.cpp" <<'CPP'
namespace sorvel {
void A::render()
{
    if (!content_)
        content_ = new QWidget;
    content_->setText(text);
}
void B::hideToast()
{
    discardWidget(toast_);
    toast_ = new SorvelToast(notice);
    delete retestModel_;
    retestModel_ = new QuizRetestModel;
}
void C::build()
{
    footer_ = new QWidget;
}
void C::clear()
{
    discardWidget(footer_);
}
// A class defined in the file: its functions are read one by one.
class D final : public QWidget {
public:
    void refresh()
    {
        discardWidget(std::exchange(panel_, nullptr));
    }
    void show()
    {
        panel_ = new QWidget;
    }
};
} // namespace sorvel
CPP
checks_itself "parts remade in one function" "$(dirname "${BASH_SOURCE[0]}")/RemadeInOneFunction.pl" Remade.cpp 4 SetInPlace.cpp
if ((show_sites)); then
  echo "sites left: $sites"
fi

# Notices: a timed offer with an action (an Undo, a dismiss) stays while the keyboard is on it. A wait
# that ends a notice, an undo window or an offer lives in a file pair that holds it by ExpiryHold
# (told by KeyboardConventions::holdWhileReached); the notices that carry no action, one line
# each, have nothing the keyboard can be on.
timed_messages_only=(
  SorvelFeatureDashboard/Cards/TodayAcrossViewModel.cpp
  SorvelFeatureDocuments/Viewer/PdfViewerView.cpp
  SorvelFeaturePlan/BookMap/SectionMapViewModel.cpp
  SorvelFeaturePlan/Focus/FocusesViewModel.cpp
  SorvelFeaturePlan/PlanHomeViewModel.cpp
)
timed_offers() { # paths...
  local line file
  grep -rnE --include='*.cpp' '(sleep\([^;]*([lL]ifetime|[eE]xpiry|[wW]indow)\b|restartExpiry<)' "$@" 2>/dev/null |
    while IFS= read -r line; do
      file=${line%%:*}
      grep -qs 'ExpiryHold' "$file" "${file%.cpp}.h" || echo "$line"
    done
}
allowed_or_fail "a timed notice with an action that goes while the keyboard is on it (hold it by ExpiryHold and holdWhileReached)" \
  timed_messages_only "$(timed_offers "${views[@]}")"
# The check itself: each timed wait of an offer without a hold is found, a held one passes.
mkdir -p "$fixtures/Unheld" "$fixtures/Held"
cat >"$fixtures/Unheld/Offer.cpp" <<'CPP'
    this, [clock = clock_] { clock->sleep(undoLifetime); },
        this, [clock = inputs_.clock, window = inputs_.undoWindow] { clock->sleep(window); },
    restartExpiry<Model>(this, tasks_, toastTask_, clock_, toastLifetime, [](Model& m) { m.clear(); });
        inputs_.waitForUndoWindow = [clock = inputs_.clock] { clock->sleep(undoWindow); };
CPP
cat >"$fixtures/Held/Offer.cpp" <<'CPP'
    this, [clock = clock_] { clock->sleep(lifetime); }, [this] { if (hold_.ranOut()) expire(); },
    clock->sleep(pollInterval);
CPP
echo 'ExpiryHold hold_;' >"$fixtures/Held/Offer.h"
found=$(timed_offers "$fixtures/Unheld" | grep -c .)
passed=$(timed_offers "$fixtures/Held")
if [[ "$found" != 4 || -n "$passed" ]]; then
  echo "FAIL: the check of timed offers found $found of the 4 forms, and these held ones:"
  echo "$passed" | sed 's/^/  /'
  failures=$((failures + 1))
fi

# A timed notice's time runs from when it comes on screen: its host tells its owner by
# KeyboardConventions::whenOnScreen and the owner starts it once (an `...Shown()`), so a screen slow
# to draw or one behind another takes none of the learner's time. These still start it as they set it.
timed_from_set=()
timed_before_shown() { # paths...
  local line file
  grep -rnE --include='*.cpp' '(sleep\([^;]*([lL]ifetime|[eE]xpiry|[wW]indow)\b|restartExpiry<)' "$@" 2>/dev/null |
    while IFS= read -r line; do
      file=${line%%:*}
      grep -qsE '[a-z]Shown\(|whenOnScreen\(' "$file" || echo "$line"
    done
}
allowed_or_fail "a timed notice whose time runs before it is on screen (start it from KeyboardConventions::whenOnScreen)" \
  timed_from_set "$(timed_before_shown "${views[@]}")"
# The check itself: a wait started as the notice is set is found, one started when it shows passes.
mkdir -p "$fixtures/SetTimed" "$fixtures/ShownTimed"
printf '%s\n' 'void M::post() { restartExpiry<M>(this, tasks_, task_, clock_, toastLifetime, [](M& m) { m.clear(); }); }' \
  >"$fixtures/SetTimed/Notice.cpp"
printf '%s\n' 'void M::toastShown()' '{' '    restartExpiry<M>(this, tasks_, task_, clock_, toastLifetime, [](M& m) { m.clear(); });' '}' \
  >"$fixtures/ShownTimed/Notice.cpp"
if [[ $(timed_before_shown "$fixtures/SetTimed" | grep -c .) != 1 || -n $(timed_before_shown "$fixtures/ShownTimed") ]]; then
  echo "FAIL: the check of notices timed before they show missed its fixtures"
  failures=$((failures + 1))
fi

# A sheet's or a card's own Close is a way out (markNavigation): the keyboard lands on what it
# offers, not on the button a Space or Return meant for it would take.
found=$(grep -rlE --include='*.cpp' '"Close"\)' "${features[@]}" | xargs -r grep -LE 'markNavigation\(|\.doneText = [A-Za-z:]*\("Close"\)')
if [[ -n "$found" ]]; then
  echo "FAIL: a Close button not marked as a way out (KeyboardConventions::markNavigation)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
# A sheet's header bar is the design system's SorvelSheetBar, which marks its Done or Close and the
# Cancel or Back it leads with as ways out: a way out marked by hand is a header bar built by hand.
# The files below mark controls that leave a screen or change its place, not a sheet's bar, one line
# each: a top bar's, a reader's or a pushed page's Back, the main view's sidebar, a workspace's tabs,
# a card's own Close.
screens_own_ways=(
  SorvelAppShared/Root/AppMainView.cpp
  SorvelAppShared/Root/MainKeyboard.cpp
  SorvelPlaces/Support/PushedScreenPage.cpp
  SorvelFeatureChat/Support/ChatNavigationStack.cpp
  SorvelFeatureChat/ReaderAnswer/ReaderAnswerCardView.cpp
  SorvelFeatureDocuments/Viewer/PdfViewerView.cpp
  SorvelFeaturePlan/Reading/PdfStudySessionView.cpp
  SorvelFeaturePlan/Reading/ReadingBars.cpp
  SorvelFeaturePlan/PlanHomeView/PlanBookMapMode.cpp
  SorvelFeatureFlashcards/FlashcardReviewerView/FlashcardReviewerView.cpp
  SorvelFeatureFlashcards/CardList/FlashcardListView.cpp
  SorvelFeatureReviewShell/Views/SubjectReviewView.cpp
  SorvelDesignSystem/Coverage/CoverageResultView.cpp
)
ways_out_by_hand() { # paths...
  local line file
  grep -rnE --include='*.cpp' '\bmarkNavigation\(' "$@" 2>/dev/null |
    grep -vE '/SorvelDesignSystem/(Surfaces/SorvelSheetBar|Support/Keyboard/Landing)\.cpp:' |
    while IFS= read -r line; do
      file=${line%%:*}
      file=${file#"$src"/}
      [[ " ${screens_own_ways[*]} " == *" $file "* ]] || echo "$line"
    done
}
# The sheets that still build their header bar by hand, one line each; a line goes as its sheet
# moves to SorvelSheetBar.
sheet_bars_not_moved=(
)
allowed_or_fail "a sheet's header bar built by hand (build it as a SorvelSheetBar, which marks its ways out)" \
  sheet_bars_not_moved "$(ways_out_by_hand "${views[@]}")"
# The check itself: each way out marked by hand is found, a bar of the design system's passes.
mkdir -p "$fixtures/Bars"
cat >"$fixtures/Bars/Hand.cpp" <<'CPP'
    auto* close = new SorvelButton(chatTr("Close"), SorvelTextButtonStyle{}, this);
    // A way out of the sheet: the keyboard lands on what it offers, not here.
    KeyboardConventions::markNavigation(close);
    done_ = new SorvelButton(docText("Done"), SorvelGhostButtonStyle{}, bar);
    markNavigation(done_);
CPP
cat >"$fixtures/Bars/Bar.cpp" <<'CPP'
    auto* bar = new SorvelSheetBar({.title = localized("Talk to the team"), .doneText = localized("Close"), .doneLeads = true});
    bar->addLeadingWayOut(back_);
    KeyboardConventions::markLanding(field_);
CPP
[[ "$(ways_out_by_hand "$fixtures/Bars" | grep -c '/Hand.cpp:')" == 2 && -z "$(ways_out_by_hand "$fixtures/Bars" | grep '/Bar.cpp:')" ]] ||
  { echo "FAIL: the check of sheet bars built by hand misses a way out marked by hand or flags a SorvelSheetBar"; failures=$((failures + 1)); }
# OpenSSL: set up for the whole process (OpenSslSetUp.h) wherever a first use of it may begin.
found=$(grep -rlE --include='*.cpp' '"lib(curl|crypto|ssl)\.so|QStringLiteral\("SorvelWebSocket"\)' "$src" \
  | xargs -r grep -L 'setUpOpenSslForTheProcess')
if [[ -n "$found" ]]; then
  echo "FAIL: OpenSSL opened before the process set it up (call setUpOpenSslForTheProcess first)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
# Dates: a day is written for the learner by LocaleText's dates alone (the locale's pattern for a
# long, short or weekday date, and its pickers' format), so two screens never write one day two ways.
# Machine forms ("yyyy-MM-dd" keys, log stamps) name no month or weekday and pass. Qt's own day and
# month names fail too: its "C" locale writes the narrow weekdays as digits.
handMadeDate='"[^"]*\b(MMM|MMMM|ddd|dddd|EEE|EEEE|MMMd|yMMMd|MMMEd|dd/MM|MM/dd|d/M|M/d)\b[^"]*"|setDisplayFormat\(|(date|dateTime)Format\(QLocale|Qt::(TextDate|RFC2822Date)|\b(standalone)?([dD]ay|[mM]onth)Name\('
found=$(grep -rnE --include='*.h' --include='*.cpp' "$handMadeDate" "$src" \
  | grep -vE '^[^:]+:[0-9]+: *//' \
  | grep -v -e '/SorvelDomain/Foundation/LocaleText.cpp:' -e '/SorvelDesignSystem/Controls/SorvelCalendar.cpp:')
if [[ -n "$found" ]]; then
  echo "FAIL: a date written in a format of its own (use LocaleText's longDate, shortDate, weekdayDate or weekday)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
# Clock times: a time of day is written for the learner by LocaleText (timeOfDay, dateAndTime: the
# locale's short time), so no screen writes "03:26:47" beside another's "3:22 AM". Qt's own time
# formats and clock patterns made by hand fail; machine forms (the log's stamp, ISO 8601) pass.
handMadeTime='toString\([^;]*QLocale::(Short|Long|Narrow)Format\)|\btimeFormat\(|QTime[^;]*\.toString\(|"[^"]*\b(h|hh|H|HH):mm\b[^"]*"'
clock_times_by_hand() { # paths...
  grep -rnE --include='*.h' --include='*.cpp' "$handMadeTime" "$@" 2>/dev/null \
    | grep -vE '^[^:]+:[0-9]+: *//' | grep -vE "yyyy-MM-dd[' T]*HH:mm" | grep -v '/SorvelDomain/Foundation/LocaleText.cpp:'
}
found=$(clock_times_by_hand "$src")
if [[ -n "$found" ]]; then
  echo "FAIL: a time of day written in a format of its own (use LocaleText::timeOfDay or dateAndTime)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
mkdir -p "$fixtures/Times"
cat >"$fixtures/Times/Clock.cpp" <<'CPP'
    footer = QLocale().toString(message.createdAt.toLocalTime().time(), QLocale::ShortFormat);
    label = at.time().toString(QStringLiteral("h:mm AP"));
    other = QLocale().toString(at, QStringLiteral("HH:mm"));
    stamp = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    iso = utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    day = locale.standaloneDayName(weekday, QLocale::LongFormat);
CPP
[[ "$(clock_times_by_hand "$fixtures/Times" | wc -l)" == 3 ]] ||
  { echo "FAIL: the clock-time check misses a hand-made time or flags a machine form"; failures=$((failures + 1)); }
# A date field shows its day in that same pattern and opens the program's calendar: each one a
# file makes is handed to SorvelCalendar::useIn (Qt's own field writes the locale's numeric date).
date_fields_unstyled() { # paths...
  grep -rlE --include='*.cpp' 'new [A-Za-z]*Date(Time)?Edit\b' "$@" 2>/dev/null | while IFS= read -r file; do
    made=$(grep -cE 'new [A-Za-z]*Date(Time)?Edit\b' "$file")
    styled=$(grep -c 'SorvelCalendar::useIn(' "$file")
    ((styled >= made)) || echo "$file: $made date fields, $styled given the calendar"
  done
}
found=$(date_fields_unstyled "$src")
if [[ -n "$found" ]]; then
  echo "FAIL: a date field in Qt's own format (hand it to SorvelCalendar::useIn)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
mkdir -p "$fixtures/Dates"
cat >"$fixtures/Dates/Own.cpp" <<'CPP'
    auto* exam = new QDateEdit(parent);
    SorvelCalendar::useIn(exam);
    auto* start = new ExamDateEdit(parent);
CPP
cat >"$fixtures/Dates/Styled.cpp" <<'CPP'
    auto* exam = new QDateEdit(parent);
    SorvelCalendar::useIn(exam);
CPP
[[ "$(date_fields_unstyled "$fixtures/Dates" | grep -c '/Own.cpp:')" == 1 && -z "$(date_fields_unstyled "$fixtures/Dates" | grep '/Styled.cpp:')" ]] ||
  { echo "FAIL: the date-field check misses a field in Qt's format or flags a styled one"; failures=$((failures + 1)); }
# Words of a desktop: the learner clicks and presses keys, so a text they read says so, not "tap",
# "swipe", "touch", "pinch" or "long-press". The texts below are screens' own texts kept word for
# word with their touch word, one each; any other text with one fails.
touch_texts_kept=(
  'Tap to dismiss'
  'Ask anything about this PDF, or select text and tap Explain.'
  'Tap + to add a PDF, note or photo, then ask a question.'
  'Type what I should search for, then tap Send.'
  'Type your instructions, then tap Send.'
  'Open My copy and tap a bookmark beside any figure or table.'
  'Tap to enlarge'
  'Swipe the card right to cover, left to leave visible.'
  'Or tap it on the figure.'
  '%Ln label is covered. Tap any label on the figure to fix it, cover it or leave it visible.'
  '%Ln labels are covered. Tap any label on the figure to fix it, cover it or leave it visible.'
)
touch_texts() { # paths...
  grep -rnoE --include='*.h' --include='*.cpp' \
    '"([^"\\]|\\.)*\b([Tt]ap(s|ped|ping)?|[Ss]wip(e|es|ed|ing)|[Tt]ouch(es|ed|ing)?|[Pp]inch(es|ed|ing)?|[Ll]ong[- ]?press(es|ed|ing)?)\b([^"\\]|\\.)*"' "$@" 2>/dev/null |
    grep -vE '^[^:]+:[0-9]+:"[a-z0-9_.-]*"$' |
    while IFS= read -r line; do
      local said=${line#*:*:\"} kept=0 text
      said=${said%\"}
      for text in "${touch_texts_kept[@]}"; do
        [[ "$said" == "$text" ]] && kept=1
      done
      ((kept)) || echo "$line"
    done
}
found=$(touch_texts "$src")
if [[ -n "$found" ]]; then
  echo "FAIL: a touch word in a text the learner reads (they click and press keys)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
# The check itself: a new touch word is found, a kept text and an identifier pass.
mkdir -p "$fixtures/Touch"
cat >"$fixtures/Touch/Hint.cpp" <<'CPP'
    hint->setText(text("Tap a row to open it."));
    pinch->setText(text("Pinch to zoom, or touch and hold a label."));
    other->setText(text("Tap to enlarge"));
    FeatureLog::info(QStringLiteral("quiz.list.row.tap"));
CPP
[[ "$(touch_texts "$fixtures/Touch" | wc -l)" == 2 ]] || { echo "FAIL: the touch-word check misses a new text or flags a kept one"; failures=$((failures + 1)); }

# Texts for the learner: no pointer to a web app the learner has none of, no tagging jargon, and the
# app's name in lower case only in the sentences whose words are the system's own, quoted as given.
forbid "a text that sends the learner to a web app, or names KC tags" '"[^"]*\b(web app|KC tags?)\b[^"]*"' "$src"
# The texts below are those sentences, each kept word for word (as the source spells it); a text
# is a literal with a space in it, so keys such as "sorvel.appearance" or "sorvel://" pass.
lower_name_texts_kept=(
  '. To confirm this change, open sorvel on the web (reload this page if you'"'"'re there).'
  "Couldn't reach sorvel. Try again."
  'Upload your PDFs \u2014 sorvel turns them into a day-by-day plan.'
  'Upload a PDF inside a subject and sorvel builds your daily reading, quizzes, and flashcards automatically.'
  '本試験の過去問（厚生労働省公開）と sorvel 作成の模擬試験を、本番と同じ時間配分で受験できます。'
  "We'll notify you to stay on track. Here is every reminder sorvel sends, and when."
  "We'll email you to stay on track. Here is every reminder sorvel sends, and when."
)
lower_name_texts() { # paths...
  {
    grep -rnE --include='*.h' --include='*.cpp' 'sorvel' "$@" 2>/dev/null | grep -vE '^[^:]+:[0-9]+: *//' |
      perl -CSD -ne 'my ($at, $code) = /^([^:]+:[0-9]+:)(.*)$/ or next;
        while ($code =~ /"((?:[^"\\]|\\.)*)"/g) {
          my $said = $1;
          print "$at$said\n" if $said =~ /\s/ && $said =~ m{(?<![\w./:-])sorvel(?![\w/-]|[.:][\w/])};
        }'
    # Texts shown outside the C++ sources, each whole, one word or more: the desktop entry's names
    # and comment (not its command or schemes), and the translations' sources and forms.
    { grep -rnE --include='*.desktop' '^(Name|GenericName|Comment|Keywords)(\[[^]]*\])?=' "$@" 2>/dev/null |
        sed -E 's/^([^:]+:[0-9]+:)[^=]*=(.*)$/\1\2/'
      grep -rnE --include='*.ts' '<(source|translation|numerusform)>' "$@" 2>/dev/null |
        sed -E 's#^([^:]+:[0-9]+:).*<(source|translation|numerusform)>(.*)</(source|translation|numerusform)>.*$#\1\3#'
    } | perl -CSD -ne 'my ($at, $said) = /^([^:]+:[0-9]+:)(.*)$/ or next;
          print "$at$said\n" if $said =~ m{(?<![\w./:-])sorvel(?![\w/-]|[.:][\w/])};'
  } |
    while IFS= read -r line; do
      local said=${line#*:*:} kept=0 text
      for text in "${lower_name_texts_kept[@]}"; do
        [[ "$said" == "$text" ]] && kept=1
      done
      ((kept)) || echo "$line"
    done
}
found=$(lower_name_texts "$src")
if [[ -n "$found" ]]; then
  echo "FAIL: the app's name in lower case in a text for the learner (write Sorvel)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
# The check itself: the name in lower case is found wherever it stands in a new sentence; a kept
# sentence, a key, a link, a namespace and a comment pass.
mkdir -p "$fixtures/Name"
cat >"$fixtures/Name/Copy.cpp" <<'CPP'
    hint->setText(text("sorvel's plan is ready."));
    other->setText(text("Made by sorvel!"));
    third->setText(text("Ask sorvel: what next?"));
    kept->setText(text("Couldn't reach sorvel. Try again."));
    settings.value(QStringLiteral("sorvel.appearance"));
    open(QUrl(QStringLiteral("sorvel://dashboard")));
    namespace sorvel { void f(); }
    // "sorvel turns them into a plan" is the sheet's own sentence.
CPP
cat >"$fixtures/Name/app.desktop" <<'DESKTOP'
Name=sorvel
Comment=Plans made by sorvel
Exec=sorvel %U
MimeType=x-scheme-handler/sorvel;
DESKTOP
printf '%s\n' '<source>%n cards from sorvel</source>' '<translation>sorvel.appearance</translation>' >"$fixtures/Name/forms.ts"
[[ "$(lower_name_texts "$fixtures/Name" | wc -l)" == 6 ]] || { echo "FAIL: the lower-case name check misses a new text or flags a kept one"; failures=$((failures + 1)); }
# Outside text in a sentence: a file's name (from the disk or the server) is put into a text through
# shownInSentence, so a tab or a line break in it does not break the sentence and a
# right-to-left override does not turn it around.
file_names_in_texts() { # paths...
  grep -rnE --include='*.cpp' \
    '\.arg\([^;]*[Ff]ileName|<< *QFileInfo\(.*\)\.fileName\(\)|[Ff]ileName *\+ *(QStringLiteral|QLatin1|u"|")|(QStringLiteral\([^)]*\)|") *\+ *[A-Za-z_.>()*-]*[Ff]ileName\b' \
    "$@" 2>/dev/null | grep -v 'shownInSentence(' | grep -vE '^[^:]+:[0-9]+: *//|filePath\(|QStringLiteral\("/'
}
found=$(file_names_in_texts "${views[@]}")
if [[ -n "$found" ]]; then
  echo "FAIL: a file's name put into a text as it came (pass it through shownInSentence)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
# The check itself: each form of a name put into a text is found, a name made safe or a path passes.
mkdir -p "$fixtures/FileNames"
cat >"$fixtures/FileNames/Sentences.cpp" <<'CPP'
    return homeTr("%1 buried until tomorrow.").arg(fileName);
        .arg(model->fileName())
        refused << QFileInfo(localPath(url)).fileName();
    bar->setAccessibleName(in_.file.fileName + QStringLiteral(" · ") + step);
    toggle->setAccessibleName(part.title + QStringLiteral(", ") + file.fileName + QLatin1Char(')'));
    return homeTr("%1 buried until tomorrow.").arg(shownInSentence(fileName));
    const QString cut = directory + QStringLiteral("/.") + QFileInfo(partPath).fileName() + QStringLiteral(".cut");
    file = QDir(folder).filePath(QFileInfo(source).fileName());
CPP
[[ "$(file_names_in_texts "$fixtures/FileNames" | wc -l)" == 5 ]] ||
  { echo "FAIL: the file-name check misses a name put into a text or flags a safe one"; failures=$((failures + 1)); }
# Settings: every preference the learner sets reaches a PreferencesFile (through UserDefaultsStore,
# the one PreferencesStore), whose failed writes the window tells (PreferencesWriteNotice). A store of
# its own, or Qt's settings, would be a road whose failure nobody hears.
found=$(grep -rnE --include='*.h' --include='*.cpp' '(:|,) *public PreferencesStore\b|\bQSettings\b' "$src" \
  | grep -vE '^[^:]+:[0-9]+: *//' | grep -v '/SorvelData/Stores/UserDefaultsStore.h:')
if [[ -n "$found" ]]; then
  echo "FAIL: a setting kept outside the preferences file, whose failed writes nobody tells"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
# Bury menus and sheets: a buried item comes back at 4:00, the study-day start, which between
# midnight and 4:00 is the calendar's today: every place that offers the days says so (a menu made
# by FlashcardSuspendPresets says it through it).
found=$(grep -rlE --include='*.cpp' '"Bury until"|"Cards come back on"|addMenu\([a-zA-Z:]*\("Bury"\)\)' "$src" \
  | xargs grep -LE 'Comes back at 4:00 AM|\)\.addTo\(|::comesBackNote\(\)' 2>/dev/null)
if [[ -n "$found" ]]; then
  echo "FAIL: a bury menu or sheet that does not say a buried item comes back at 4:00 AM"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
# Windows: brought forward as the learner left them, and made once.
forbid "a window un-maximized to bring it forward (MainWindow::comeForward keeps its state)" '\bshowNormal\(' "$src"
# OpenGL stays out of the program: its driver costs every learner who loads it about a hundred
# megabytes, and a window that comes to compose through OpenGL is made anew (Qt makes a shown window's
# native window again for it). Card pages are the only view of the kind, drawn by Qt Quick's
# software renderer (the card web engine's plugin chooses it before its first view).
found=$(grep -rnE --include='*.h' --include='*.cpp' '\b(QOpenGLWidget|QOpenGLWindow|QQuickWidget|QQuickWindow|QQuickView|QWebEngineView|QRhiWidget)\b' "$src" \
  | grep -v -e '/SorvelCardWebEngine/CardWebEnginePlugin.cpp:')
if [[ -n "$found" ]]; then
  echo "FAIL: a view drawn through OpenGL (the driver would load, and Qt would make its window anew)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
grep -q 'QQuickWindow::setGraphicsApi(QSGRendererInterface::Software)' "$src/SorvelCardWebEngine/CardWebEnginePlugin.cpp" \
  || { echo "FAIL: card pages no longer drawn by Qt Quick's software renderer (SorvelCardWebEngine)"; failures=$((failures + 1)); }
# Nor is an OpenGL context made: the card web engine only stands an unmade one in for QtGui's shared
# context, which its module looks for as it loads.
engine="$src/SorvelFeatureFlashcards/CardRendering/CardWebEngine.cpp"
found=$( { grep -rnE --include='*.h' --include='*.cpp' 'AA_ShareOpenGLContexts|AA_UseDesktopOpenGL|AA_UseOpenGLES|OpenGLSurface|\bQOpenGLContext\b' "$src" \
             | grep -v -e "^$engine:"
           grep -nE '(->|\.)create\(\)' "$engine" | sed "s|^|$engine:|"; } \
         | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//')
if [[ -n "$found" ]]; then
  echo "FAIL: OpenGL made by the program (its driver would load)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi

# Controls that do something: an action handed to a control or a screen ("onOpenSurface", a click's
# handler) is never a function that does nothing, which would leave a control shown that does
# nothing when used. Where a host has no such action it leaves the field empty, and the screen
# shows no control for it.
forbid "an action that does nothing handed on (leave it empty, so its control is not shown)" \
  '\.on[A-Z][A-Za-z]* *= *\[[^]]*\] *\([^)]*\) *(mutable *)?\{ *\}|connect\(.*\[[^]]*\] *(\([^)]*\))? *\{ *\} *\)' "$src"
# The check itself: an empty handler on a field or a connection is found, one that acts passes.
fixtures=$(mktemp -d)
cat > "$fixtures/Handlers.cpp" <<'CPP'
    auto* chat = new ChatView({.onOpenSurface = [](SubjectTab) {},
    connect(button, &QAbstractButton::clicked, this, [] {});
    connect(button, &QAbstractButton::clicked, this, [this] { open(); });
    auto* pane = new QuizHelpPane({.onDone = [this] { close(); }});
CPP
[[ "$(grep -cE '\.on[A-Z][A-Za-z]* *= *\[[^]]*\] *\([^)]*\) *(mutable *)?\{ *\}|connect\(.*\[[^]]*\] *(\([^)]*\))? *\{ *\} *\)' "$fixtures/Handlers.cpp")" == 2 ]] ||
  { echo "FAIL: the check of actions that do nothing misses an empty one or flags one that acts"; failures=$((failures + 1)); }
rm -rf "$fixtures"
# Refusals come first: what the session cannot take is said where the learner would choose it, not
# after a file dialog. A file dialog opens only in the choosers below, each with what the demo does
# with its pick; a new one is looked at the same way before it joins them.
#   UploadFileChooser: PDFs taken (their note said beside Choose PDFs), Anki decks refused in place
#     of the chooser (deckImportRefusal);
#   ChatPhotoSources: chat photos refused as Add a photo is chosen or one is pasted (photoRefusal);
#   QuizPhotoAnswerSheet: a long answer's photo, taken;
#   FileDialogs: the design system's one way to open a dialog.
found=$(grep -rnE --include='*.h' --include='*.cpp' 'new QFileDialog\b|QFileDialog::get[A-Za-z]+\(|\bopenFileDialog\(' "$src" \
  | grep -vE -e '/SorvelDesignSystem/Support/UploadFileChooser.cpp:' -e '/SorvelFeatureChat/ComposerBar/ChatPhotoSources.cpp:' \
    -e '/SorvelFeatureQuizzes/AttemptView/QuizPhotoAnswerSheet.cpp:' -e '/SorvelDesignSystem/Support/FileDialogs\.(h|cpp):')
if [[ -n "$found" ]]; then
  echo "FAIL: a file dialog outside the choosers that say the session's refusal before it opens"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi
# Web pages: only card pages, through the card web engine. The engine keeps a wheel its page does
# not scroll by and tells nothing around the view, so the page it lies in never heard it; the card
# view hands such a wheel on (CardHTMLView). Another web view would eat the wheel again.
found=$(grep -rnE --include='*.h' --include='*.cpp' '\bQ(WebEngineView|QuickWidget)\b' "$src" | grep -v '/SorvelCardWebEngine/')
if [[ -n "$found" ]]; then
  echo "FAIL: a web or Qt Quick view outside the card web engine (it keeps the wheel from the page around it)"
  echo "$found" | sed 's/^/  /'
  failures=$((failures + 1))
fi

exit $((failures > 0))
