#pragma once

#include "SorvelDomain/Library/LibraryTree.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceInput.h"

class QWidget;

namespace sorvel {

class UploadSessions;

// The content of each place of a subject workspace, built from the place's context and the
// workspace's bundles. Each returns a new widget without parent. The plan home, the documents (files
// and the upload screen), the flashcards side (which opens the review session), the quizzes (which
// open a quiz in the assessment host), the subject settings and the tutor chat (`SubjectChatScreen`)
// are the features' screens.
// The place a plan intent word leads to: the launcher words of plan tasks ("read_section",
// "open_review_queue", "generate_quiz", ...) and the places' own words; any other word, the empty
// one included, leads home. Whole words, case-sensitive, untrimmed.
SubjectTab tabForIntent(const QString& intent);

QWidget* makeHomeTabHost(const SubjectHomeTabContext& context, const SubjectWorkspaceDependencies& dependencies,
                         UploadSessions& uploadSessions);
QWidget* makeDocumentsTabHost(const SubjectDocumentsTabContext& context, const SubjectWorkspaceDependencies& dependencies,
                              UploadSessions& uploadSessions);
QWidget* makeFlashcardsTabHost(const SubjectFlashcardsTabContext& context,
                               const SubjectWorkspaceDependencies& dependencies, UploadSessions& uploadSessions);
QWidget* makeQuizzesTabHost(const SubjectQuizzesTabContext& context, const SubjectWorkspaceDependencies& dependencies,
                            UploadSessions& uploadSessions);
QWidget* makeSettingsTabHost(const SubjectSettingsTabContext& context, const SubjectWorkspaceDependencies& dependencies);
QWidget* makeChatTabHost(const SubjectChatContext& context, const SubjectWorkspaceDependencies& dependencies,
                         UploadSessions& uploadSessions, LibraryTreeProvider libraryTree);

} // namespace sorvel
