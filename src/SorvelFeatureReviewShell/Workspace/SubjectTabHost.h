#pragma once

#include "SorvelFeatureReviewShell/Workspace/SubjectTabContexts.h"

namespace sorvel {

// A place's content that takes a newer context in place. The workspace keeps such a widget while
// its place, side, assistant and subject stay, and hands it each newer payload or counter through
// `apply`, so what the place made once (its models, an open quiz) lives on. A content that is not
// one is built again instead.
class SubjectTabHost {
public:
    virtual ~SubjectTabHost() = default;

    virtual void apply(const SubjectHomeTabContext&) {}
    virtual void apply(const SubjectDocumentsTabContext&) {}
    virtual void apply(const SubjectFlashcardsTabContext&) {}
    virtual void apply(const SubjectQuizzesTabContext&) {}
    // The place's tab chosen again while it shows: a screen the place pushed over its first one (a
    // list, an upload) gives way to it, as the place's own back button would.
    virtual void returnToFirstScreen() {}
};

// A place's content that shows the subject's name and follows it when it changes (the workspace
// learns the name after the content was made, and a rename changes it). Nothing else of the
// content's context changes this way.
class SubjectNameFollower {
public:
    virtual ~SubjectNameFollower() = default;

    virtual void subjectNameChanged(const QString& name) = 0;
};

} // namespace sorvel
