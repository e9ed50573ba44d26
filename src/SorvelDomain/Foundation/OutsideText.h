#pragma once

#include <QString>
#include <QStringView>

namespace sorvel {

// Text from outside (a file's name, a name the server sent) made safe to put into a sentence: every
// control character and line or paragraph separator becomes one space, the bidirectional embedding,
// override and isolate controls go, and a text holding a right-to-left letter is isolated (between
// U+2068 and U+2069) so that it never turns the sentence around it. Joiners and marks stay.
QString shownInSentence(QStringView outside);

} // namespace sorvel
