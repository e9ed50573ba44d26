#pragma once

#include "SorvelDomain/SetFiles/SetFile.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <variant>

class QStackedWidget;

namespace sorvel {

struct DocumentsFeatureDependencies;

// The learner's pick in the add-cards sheet.
class FlashcardAddCardsChoice {
public:
    enum class Kind { newCard, generate, occlusion, importAnki };

    static FlashcardAddCardsChoice newCard() { return FlashcardAddCardsChoice(Kind::newCard); }
    static FlashcardAddCardsChoice generate() { return FlashcardAddCardsChoice(Kind::generate); }
    static FlashcardAddCardsChoice occlusion(SetFile file) { return FlashcardAddCardsChoice(std::move(file)); }
    static FlashcardAddCardsChoice importAnki() { return FlashcardAddCardsChoice(Kind::importAnki); }

    Kind kind() const { return kind_; }
    // The chosen PDF of an `occlusion` pick.
    const std::optional<SetFile>& file() const { return file_; }

    bool operator==(const FlashcardAddCardsChoice&) const = default;

private:
    explicit FlashcardAddCardsChoice(Kind kind) : kind_(kind) {}
    explicit FlashcardAddCardsChoice(SetFile file) : kind_(Kind::occlusion), file_(std::move(file)) {}

    Kind kind_;
    std::optional<SetFile> file_;
};

size_t qHash(const FlashcardAddCardsChoice& choice, size_t seed = 0);

// Every way of adding cards to a subject, as rows of a peek sheet; with more than one PDF to offer
// for image occlusion, a second page lists them. It only reports the pick: it neither closes itself
// nor opens anything.
class FlashcardAddCardsSheet : public QWidget {
    Q_OBJECT
public:
    FlashcardAddCardsSheet(QList<SetFile> occlusionFiles, std::function<void(const FlashcardAddCardsChoice&)> onChoose,
                           QWidget* parent = nullptr);

    bool isChoosingOcclusionFile() const;
    // Back from the file page to the list.
    void showList();

    // The PDFs of `files` offered for image occlusion: with an occlusion repository, the PDFs that
    // are not decks, have not failed and are neither processing nor being read, in list order.
    static QList<SetFile> occlusionFiles(const QList<SetFile>& files, const std::optional<DocumentsFeatureDependencies>& documents,
                                         const QString& setId);

private:
    QWidget* listPage();
    QWidget* filePage();

    QList<SetFile> files_;
    std::function<void(const FlashcardAddCardsChoice&)> onChoose_;
    QStackedWidget* pages_ = nullptr;
    QWidget* list_ = nullptr;
    QWidget* filePage_ = nullptr;
};

} // namespace sorvel
