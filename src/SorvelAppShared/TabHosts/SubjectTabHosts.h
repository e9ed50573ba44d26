#pragma once

#include "SorvelDomain/Library/LibraryTree.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceInput.h"

class QWidget;

namespace sorvel {

class UploadSessions;

// The content of each place of a subject workspace, built from the place's context and the
// workspace's bundles. Each returns a new widget without parent. The flashcards side opens the
// review session; the other places are titled pages so far, and the plan home, documents, quizzes,
// subject settings and subject chat come with their features.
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
