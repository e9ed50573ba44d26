#pragma once

#include <QWidget>

#include <optional>

namespace sorvel {

class SorvelKeyedSlot;
struct ReaderAskedExcerpt;

// A question asked from a PDF selection, read back: a tint bar over the leading edge of its caption
// ("Page N" or "Selection"), the selection (three lines at most) and the instruction under it. The
// reader's answer panel and the tutor chat's bubbles draw it alike; `name` names the quote, and its
// parts are named after it (".caption", ".selection", ".question").
class ExcerptQuote final : public QWidget {
    Q_OBJECT
public:
    ExcerptQuote(const ReaderAskedExcerpt& excerpt, const QString& name, QWidget* parent = nullptr);
    // Shows `excerpt` in `slot` as a quote named `name`, kept while the excerpt stays the same; none
    // empties the slot.
    static void showIn(SorvelKeyedSlot* slot, const std::optional<ReaderAskedExcerpt>& excerpt, const QString& name);
};

} // namespace sorvel
