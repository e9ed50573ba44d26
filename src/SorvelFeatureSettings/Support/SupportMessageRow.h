#pragma once

#include "SorvelDomain/Diagnostics/SupportRecords.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"

#include <QWidget>
#include <optional>

class QLabel;

namespace sorvel {

class FilledPanel;
class ThemedText;

// One entry of the support conversation: a service notice centred in small text, or a bubble (the
// learner's on the right, the staff's on the left) with the sender, the text as written (selectable,
// never interpreted), the time and, under the learner's newest message, its receipt.
class SupportMessageRow : public QWidget {
    Q_OBJECT
public:
    SupportMessageRow(const SupportMessage& message, std::optional<SupportReadReceipt> receipt, QWidget* parent = nullptr);

    const SupportMessage& message() const { return message_; }
    // The same row for an updated message or receipt.
    void update(const SupportMessage& message, std::optional<SupportReadReceipt> receipt);
    static QString receiptText(SupportReadReceipt receipt);

private:
    void refresh();

    SupportMessage message_;
    std::optional<SupportReadReceipt> receipt_;
    FilledPanel* bubble_ = nullptr;
    QLabel* text_ = nullptr;
    ThemedText* notice_ = nullptr;
    ThemedText* footer_ = nullptr;
};

} // namespace sorvel
