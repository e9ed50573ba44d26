#pragma once

#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceInput.h"

class QWidget;

namespace sorvel {

class UploadSessions;

// The content of each place of a subject workspace, built from the place's context and the
// workspace's bundles. Each returns a new widget without parent. So far every place is a titled
// page; the plan home, documents, flashcards, quizzes, subject settings and subject chat come with
// their features.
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
                         UploadSessions& uploadSessions);

} // namespace sorvel
