<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Chat</name>
    <message numerus="yes">
        <source>%Ln pages</source>
        <translation>
            <numerusform>%Ln page</numerusform>
            <numerusform>%Ln pages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>+%Ln more</source>
        <translation>
            <numerusform>+%Ln more</numerusform>
            <numerusform>+%Ln more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Searching %Ln files…</source>
        <comment>chatHome.files.searching</comment>
        <translation>
            <numerusform>Searching %Ln file…</numerusform>
            <numerusform>Searching %Ln files…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Search %Ln files</source>
        <comment>chatHome.files.searchN</comment>
        <translation>
            <numerusform>Search %Ln file</numerusform>
            <numerusform>Search %Ln files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln earlier answers</source>
        <translation>
            <numerusform>%Ln earlier answers</numerusform>
            <numerusform>%Ln earlier answers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Show answers, %Ln so far</source>
        <translation>
            <numerusform>Show answers, %Ln so far</numerusform>
            <numerusform>Show answers, %Ln so far</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>You can attach up to %Ln images per message.</source>
        <translation>
            <numerusform>You can attach up to %Ln image per message.</numerusform>
            <numerusform>You can attach up to %Ln images per message.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Coverage</name>
    <message numerus="yes">
        <source>%Ln parts left out.</source>
        <translation>
            <numerusform>%Ln part left out.</numerusform>
            <numerusform>%Ln parts left out.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Dashboard</name>
    <message numerus="yes">
        <source>%Ln min</source>
        <translation>
            <numerusform>%Ln min</numerusform>
            <numerusform>%Ln min</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln hr</source>
        <translation>
            <numerusform>%Ln hr</numerusform>
            <numerusform>%Ln hr</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 hr %Ln min</source>
        <translation>
            <numerusform>%1 hr %Ln min</numerusform>
            <numerusform>%1 hr %Ln min</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FilePreparation</name>
    <message numerus="yes">
        <source>%Ln questions</source>
        <translation>
            <numerusform>%Ln question</numerusform>
            <numerusform>%Ln questions</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln ready</source>
        <translation>
            <numerusform>%Ln ready</numerusform>
            <numerusform>%Ln ready</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln p.</source>
        <translation>
            <numerusform>%Ln p.</numerusform>
            <numerusform>%Ln p.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln pages read</source>
        <translation>
            <numerusform>%1 of %Ln page read</numerusform>
            <numerusform>%1 of %Ln pages read</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln pages analyzed</source>
        <translation>
            <numerusform>%1 of %Ln page analyzed</numerusform>
            <numerusform>%1 of %Ln pages analyzed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln passages prepared</source>
        <translation>
            <numerusform>%1 of %Ln passage prepared</numerusform>
            <numerusform>%1 of %Ln passages prepared</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln sections processed</source>
        <translation>
            <numerusform>%1 of %Ln section processed</numerusform>
            <numerusform>%1 of %Ln sections processed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> · about %Ln min left</source>
        <translation>
            <numerusform> · about %Ln min left</numerusform>
            <numerusform> · about %Ln min left</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> · about %Ln min of reading left</source>
        <translation>
            <numerusform> · about %Ln min of reading left</numerusform>
            <numerusform> · about %Ln min of reading left</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>~%Ln min</source>
        <translation>
            <numerusform>~%Ln min</numerusform>
            <numerusform>~%Ln min</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln readable</source>
        <translation>
            <numerusform>%Ln readable</numerusform>
            <numerusform>%Ln readable</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln stopped</source>
        <translation>
            <numerusform>%Ln stopped</numerusform>
            <numerusform>%Ln stopped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln uploading</source>
        <translation>
            <numerusform>%Ln uploading</numerusform>
            <numerusform>%Ln uploading</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln reading</source>
        <translation>
            <numerusform>%Ln reading</numerusform>
            <numerusform>%Ln reading</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln organizing</source>
        <translation>
            <numerusform>%Ln organizing</numerusform>
            <numerusform>%Ln organizing</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln sections</source>
        <translation>
            <numerusform>%Ln section</numerusform>
            <numerusform>%Ln sections</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Flashcards</name>
    <message numerus="yes">
        <source>%Ln cards</source>
        <translation>
            <numerusform>%Ln card</numerusform>
            <numerusform>%Ln cards</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 · %Ln pages</source>
        <translation>
            <numerusform>%1 · %Ln page</numerusform>
            <numerusform>%1 · %Ln pages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Delete %Ln cards?</source>
        <translation>
            <numerusform>Delete %Ln card?</numerusform>
            <numerusform>Delete %Ln cards?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln selected</source>
        <translation>
            <numerusform>%Ln selected</numerusform>
            <numerusform>%Ln selected</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln buried</source>
        <translation>
            <numerusform>%Ln buried</numerusform>
            <numerusform>%Ln buried</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln suspended</source>
        <translation>
            <numerusform>%Ln suspended</numerusform>
            <numerusform>%Ln suspended</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln pages</source>
        <translation>
            <numerusform>%Ln page</numerusform>
            <numerusform>%Ln pages</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Library</name>
    <message numerus="yes">
        <source>%Ln days</source>
        <translation>
            <numerusform>%Ln day</numerusform>
            <numerusform>%Ln days</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Materials</name>
    <message numerus="yes">
        <source>%1 of %Ln pages read</source>
        <translation>
            <numerusform>%1 of %Ln page read</numerusform>
            <numerusform>%1 of %Ln pages read</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>No change for %Ln min · we keep trying</source>
        <translation>
            <numerusform>No change for %Ln min · we keep trying</numerusform>
            <numerusform>No change for %Ln min · we keep trying</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>in about %Ln s</source>
        <translation>
            <numerusform>in about %Ln s</numerusform>
            <numerusform>in about %Ln s</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Previously prepared · %Ln pages</source>
        <translation>
            <numerusform>Previously prepared · %Ln page</numerusform>
            <numerusform>Previously prepared · %Ln pages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln pages read</source>
        <translation>
            <numerusform>%Ln page read</numerusform>
            <numerusform>%Ln pages read</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 / %Ln pages</source>
        <translation>
            <numerusform>%1 / %Ln page</numerusform>
            <numerusform>%1 / %Ln pages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Previously prepared · %Ln sections</source>
        <translation>
            <numerusform>Previously prepared · %Ln section</numerusform>
            <numerusform>Previously prepared · %Ln sections</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln sections identified</source>
        <translation>
            <numerusform>%Ln section identified</numerusform>
            <numerusform>%Ln sections identified</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 sections · %Ln pages analyzed</source>
        <translation>
            <numerusform>%1 sections · %Ln page analyzed</numerusform>
            <numerusform>%1 sections · %Ln pages analyzed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 / %Ln passages</source>
        <translation>
            <numerusform>%1 / %Ln passage</numerusform>
            <numerusform>%1 / %Ln passages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln passages searchable</source>
        <translation>
            <numerusform>%Ln passage searchable</numerusform>
            <numerusform>%Ln passages searchable</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Last progress update %Ln min ago</source>
        <translation>
            <numerusform>Last progress update %Ln min ago</numerusform>
            <numerusform>Last progress update %Ln min ago</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Moves</name>
    <message numerus="yes">
        <source>Move %Ln cards to…</source>
        <comment>moveTo.menu.cards</comment>
        <translation>
            <numerusform>Move %Ln card to…</numerusform>
            <numerusform>Move %Ln cards to…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Occlusion</name>
    <message numerus="yes">
        <source>All %Ln pieces read on it are %1.</source>
        <translation>
            <numerusform>All %Ln pieces read on it are %1.</numerusform>
            <numerusform>All %Ln pieces read on it are %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Joined from %Ln pieces.</source>
        <translation>
            <numerusform>Joined from %Ln piece.</numerusform>
            <numerusform>Joined from %Ln pieces.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Up to %Ln figures per run. Start with these, then pick more.</source>
        <translation>
            <numerusform>Up to %Ln figure per run. Start with these, then pick more.</numerusform>
            <numerusform>Up to %Ln figures per run. Start with these, then pick more.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Keep all %Ln</source>
        <translation>
            <numerusform>Keep all %Ln</numerusform>
            <numerusform>Keep all %Ln</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln left to check</source>
        <translation>
            <numerusform>%Ln left to check</numerusform>
            <numerusform>%Ln left to check</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This looks like %Ln diagrams.</source>
        <translation>
            <numerusform>This looks like %Ln diagram.</numerusform>
            <numerusform>This looks like %Ln diagrams.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Split into %Ln</source>
        <translation>
            <numerusform>Split into %Ln</numerusform>
            <numerusform>Split into %Ln</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Onboarding</name>
    <message numerus="yes">
        <source>Continue (%Ln selected)</source>
        <translation>
            <numerusform>Continue (%Ln selected)</numerusform>
            <numerusform>Continue (%Ln selected)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Set up %Ln study options</source>
        <translation>
            <numerusform>Set up %Ln study options</numerusform>
            <numerusform>Set up %Ln study options</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Errata only corrects your material. Remove %Ln and upload the PDF you study from.</source>
        <translation>
            <numerusform>Errata only corrects your material. Remove %Ln and upload the PDF you study from.</numerusform>
            <numerusform>Errata only corrects your material. Remove %Ln and upload the PDF you study from.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln options</source>
        <translation>
            <numerusform>%Ln option</numerusform>
            <numerusform>%Ln options</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Plan</name>
    <message numerus="yes">
        <source>%Ln today</source>
        <comment>planPanel.facts.today</comment>
        <extracomment>Plan fact: tasks left today</extracomment>
        <translation>
            <numerusform>%Ln today</numerusform>
            <numerusform>%Ln today</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Exam %1 · in %Ln days</source>
        <comment>planPanel.facts.exam</comment>
        <extracomment>Plan fact: the exam date and the days left</extracomment>
        <translation>
            <numerusform>Exam %1 · in %Ln days</numerusform>
            <numerusform>Exam %1 · in %Ln days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Exam in %Ln days</source>
        <comment>planPanel.subject.examIn</comment>
        <extracomment>Chip beside a subject&apos;s name: days until its exam</extracomment>
        <translation>
            <numerusform>Exam in %Ln days</numerusform>
            <numerusform>Exam in %Ln days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln due</source>
        <comment>planPanel.facts.due</comment>
        <extracomment>Plan fact: flashcards due now</extracomment>
        <translation>
            <numerusform>%Ln due</numerusform>
            <numerusform>%Ln due</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Exam %1 · %Ln today</source>
        <comment>planPanel.subjects.row</comment>
        <extracomment>Plan sheet subject row: the exam date and tasks left today</extracomment>
        <translation>
            <numerusform>Exam %1 · %Ln today</numerusform>
            <numerusform>Exam %1 · %Ln today</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Quick quiz counted: progress on %Ln objectives.</source>
        <translation>
            <numerusform>Quick quiz counted: progress on %Ln objective.</numerusform>
            <numerusform>Quick quiz counted: progress on %Ln objectives.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Assessed %Ln objectives. Mastery updated on each.</source>
        <translation>
            <numerusform>Assessed %Ln objective. Mastery updated on it.</numerusform>
            <numerusform>Assessed %Ln objectives. Mastery updated on each.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Assessed %Ln objectives from %1. Mastery updated on each.</source>
        <translation>
            <numerusform>Assessed %Ln objective from %1. Mastery updated on it.</numerusform>
            <numerusform>Assessed %Ln objectives from %1. Mastery updated on each.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln objectives</source>
        <translation>
            <numerusform>%Ln objective</numerusform>
            <numerusform>%Ln objectives</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>You missed %Ln study days. %1</source>
        <translation>
            <numerusform>You missed %Ln study day. %1</numerusform>
            <numerusform>You missed %Ln study days. %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>You missed %Ln study days. Today&apos;s plan picks up from the latest progress.</source>
        <translation>
            <numerusform>You missed %Ln study day. Today's plan picks up from the latest progress.</numerusform>
            <numerusform>You missed %Ln study days. Today's plan picks up from the latest progress.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The plan shifted into review with %Ln days until the exam.</source>
        <translation>
            <numerusform>The plan shifted into review with %Ln day until the exam.</numerusform>
            <numerusform>The plan shifted into review with %Ln days until the exam.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The plan shifted into reading with %Ln days until the exam.</source>
        <translation>
            <numerusform>The plan shifted into reading with %Ln day until the exam.</numerusform>
            <numerusform>The plan shifted into reading with %Ln days until the exam.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Read your files</source>
        <comment>planBuild.step.read</comment>
        <translation>
            <numerusform>Read your files</numerusform>
            <numerusform>Read your files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Reading your files</source>
        <comment>planBuild.step.reading</comment>
        <translation>
            <numerusform>Reading your files</numerusform>
            <numerusform>Reading your files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln pages</source>
        <comment>planBuild.count.pages</comment>
        <translation>
            <numerusform>%Ln page</numerusform>
            <numerusform>%Ln pages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln tasks</source>
        <translation>
            <numerusform>%Ln task</numerusform>
            <numerusform>%Ln tasks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>About %Ln minutes remaining</source>
        <translation>
            <numerusform>About %Ln minute remaining</numerusform>
            <numerusform>About %Ln minutes remaining</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Show %Ln more</source>
        <translation>
            <numerusform>Show %Ln more</numerusform>
            <numerusform>Show %Ln more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>~%Ln min</source>
        <translation>
            <numerusform>~%Ln min</numerusform>
            <numerusform>~%Ln min</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 · %Ln min</source>
        <translation>
            <numerusform>%1 · %Ln min</numerusform>
            <numerusform>%1 · %Ln min</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln sections due for review</source>
        <comment>Today header when reviews come due every day</comment>
        <translation>
            <numerusform>%Ln section due for review</numerusform>
            <numerusform>%Ln sections due for review</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Review day · %Ln due</source>
        <comment>Today header on the weekly review day: how many sections are due</comment>
        <translation>
            <numerusform>Review day · %Ln due</numerusform>
            <numerusform>Review day · %Ln due</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Reviews wait for %1 · %Ln due</source>
        <comment>Today header on a day that holds reviews: the review weekday, then how many sections are due</comment>
        <translation>
            <numerusform>Reviews wait for %1 · %Ln due</numerusform>
            <numerusform>Reviews wait for %1 · %Ln due</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Quizzes</name>
    <message numerus="yes">
        <source>Answer all %Ln questions before completing this planner task.</source>
        <translation>
            <numerusform>Answer the %Ln question before completing this planner task.</numerusform>
            <numerusform>Answer all %Ln questions before completing this planner task.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Answers (%Ln)</source>
        <translation>
            <numerusform>Answers (%Ln)</numerusform>
            <numerusform>Answers (%Ln)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln questions</source>
        <translation>
            <numerusform>%Ln question</numerusform>
            <numerusform>%Ln questions</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln source images could not be recovered. Check the source PDF.</source>
        <translation>
            <numerusform>%Ln source image could not be recovered. Check the source PDF.</numerusform>
            <numerusform>%Ln source images could not be recovered. Check the source PDF.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Ungraded review · %Ln without a source answer</source>
        <translation>
            <numerusform>Ungraded review · %Ln without a source answer</numerusform>
            <numerusform>Ungraded review · %Ln without a source answer</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Starting in %Lns</source>
        <translation>
            <numerusform>Starting in %Lns</numerusform>
            <numerusform>Starting in %Lns</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln objectives assessed</source>
        <translation>
            <numerusform>%Ln objective assessed</numerusform>
            <numerusform>%Ln objectives assessed</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Reminders</name>
    <message numerus="yes">
        <source>%Ln tasks left for today.</source>
        <translation>
            <numerusform>%Ln task left for today.</numerusform>
            <numerusform>%Ln tasks left for today.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SetFiles</name>
    <message numerus="yes">
        <source>%Ln pages</source>
        <translation>
            <numerusform>%Ln page</numerusform>
            <numerusform>%Ln pages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln pages with tables</source>
        <translation>
            <numerusform>%Ln page with tables</numerusform>
            <numerusform>%Ln pages with tables</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Change the dates of at most %Ln sections at a time.</source>
        <translation>
            <numerusform>Change the dates of at most %Ln section at a time.</numerusform>
            <numerusform>Change the dates of at most %Ln sections at a time.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Subjects</name>
    <message numerus="yes">
        <source>Keep the name to %Ln characters or fewer.</source>
        <translation>
            <numerusform>Keep the name to %Ln character or fewer.</numerusform>
            <numerusform>Keep the name to %Ln characters or fewer.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Upload</name>
    <message numerus="yes">
        <source>· %Ln sections not written</source>
        <comment>uploadObjectives.blockedCount</comment>
        <translation>
            <numerusform>· %Ln section not written</numerusform>
            <numerusform>· %Ln sections not written</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln sections processed</source>
        <comment>uploadObjectives.sectionsUnit</comment>
        <translation>
            <numerusform>%Ln section processed</numerusform>
            <numerusform>%Ln sections processed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln objectives</source>
        <comment>uploadObjectives.countNoun</comment>
        <translation>
            <numerusform>%Ln objective</numerusform>
            <numerusform>%Ln objectives</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln objectives written so far</source>
        <comment>uploadObjectives.countNounSoFar</comment>
        <translation>
            <numerusform>%Ln objective written so far</numerusform>
            <numerusform>%Ln objectives written so far</numerusform>
        </translation>
    </message>
</context>
</TS>
