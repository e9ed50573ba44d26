#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelFormSheet.h"
#include "SorvelFeatureSubjects/NewSubjectViewModel.h"

#include <QPointer>
#include <functional>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLineEdit;

namespace sorvel {

class SorvelSheetHost;

class SorvelButton;
class ThemedText;

// The form that starts a subject over the session's new-subject view model: what the learner
// studies (with the official corpus for a recognised exam), the exam date and an optional review
// start. It loads each time it is shown. A created subject goes to `onCreated` (after an alert
// when a later step failed), an existing one of the same name to `onOpenExisting`; the host closes
// the sheet, which never closes itself after a hand-over. Its host tells it when it has gone.
class NewSubjectSheet : public SorvelFormSheet {
    Q_OBJECT
public:
    NewSubjectSheet(NewSubjectViewModel& viewModel, std::function<void(const NewSubjectViewModel::Outcome& outcome)> onCreated,
                    std::function<void(const FlashcardSet& subject)> onOpenExisting, QWidget* parent = nullptr);

    void didDisappear();
    // The alert of a created subject whose plan or corpus step failed, while it is up.
    SorvelSheetHost* noticeAlert() const;
    // "≈ in 2 months · you can change it anytime" for an exam date in the calendar of `viewModel`.
    static QString examPhrase(const NewSubjectViewModel& viewModel);
    // As tall as the form at its fullest, the rows that come as it is filled in counted while hidden.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void create();
    void refresh();
    void handOver(const NewSubjectViewModel::Outcome& outcome);

    QPointer<NewSubjectViewModel> viewModel_;
    std::function<void(const NewSubjectViewModel::Outcome&)> onCreated_;
    std::function<void(const FlashcardSet&)> onOpenExisting_;
    QLineEdit* name_ = nullptr;
    ThemedText* nameFooter_ = nullptr;
    SorvelButton* openExisting_ = nullptr;
    QCheckBox* corpus_ = nullptr;
    QDateEdit* examDate_ = nullptr;
    QCheckBox* reviewToggle_ = nullptr;
    QDateEdit* reviewDate_ = nullptr;
    ThemedText* examFooter_ = nullptr;
    ThemedText* examNote_ = nullptr;
    ThemedText* error_ = nullptr;
    QWidget* busy_ = nullptr;
    QPointer<QWidget> notice_;
    std::optional<NewSubjectViewModel::Outcome> noticedOutcome_;
    bool handedOver_ = false;
    bool loaded_ = false;
};

} // namespace sorvel
