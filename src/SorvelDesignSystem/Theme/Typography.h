#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace sorvel::Theme::Typography {

// All text is set in the application's two families: Manrope for text, JetBrains Mono for code.
// Sizes are device-independent pixels and scale with the user's text size.

enum class TextStyle { largeTitle, title, title2, title3, headline, subheadline, body, callout, footnote, caption, caption2 };
enum class Design { default_, serif, rounded, monospaced };
enum class Weight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// The nine faces, in registration order; each file is named after its face ("Manrope-Bold.ttf").
const QStringList& faceNames();

qreal sizeFor(TextStyle style);
// "JetBrainsMono-<suffix>" for the monospaced design, else "Manrope-<suffix>"; heavy and black use
// the bold face.
QString faceName(Design design, Weight weight);
// The face at the style's size, scaled with the user's text size (capped at `maximumScale`).
QFont font(TextStyle style, Design design = Design::default_, Weight weight = Weight::regular);
QFont faceFont(const QString& face, qreal size, TextStyle relativeTo, double maximumScale = 1e9);
// Manrope-Regular at the style's size whatever the weight, for code that needs one plain font.
QFont platformFont(TextStyle style);

// A ready-made font: a face, its size and the style it scales with.
struct FontToken {
    QString face;
    qreal size;
    TextStyle relativeTo;
    QFont font() const { return faceFont(face, size, relativeTo); }
};

const FontToken& largeTitle();
const FontToken& title2Bold();
const FontToken& title();
const FontToken& title2();
const FontToken& title3();
const FontToken& headline();
const FontToken& subheadline();
const FontToken& body();
const FontToken& callout();
const FontToken& footnote();
const FontToken& caption();
const FontToken& caption2();
const FontToken& code();
const FontToken& titleSemibold();
const FontToken& display32();
const FontToken& display48();
const FontToken& display64();
const FontToken& hero();

// Makes the faces available once; every font request triggers it first. A face whose file is in the
// system's font folders, which the system's font configuration has read, is taken from there without
// reading the file again; one beside the program is registered with the process.
void registerFonts();
// The faces available so far, by face name.
QStringList registeredFaces();

// Where the font files are looked up, first match wins: beside the program ("fonts/"), then the
// system's Manrope and JetBrains Mono folders.
QStringList fontDirectories();
// The path of a face's file in those folders, or an empty string.
QString fontFile(const QString& face, const QStringList& directories);

// CSS @font-face rules that give HTML content the same faces (Manrope 400/600/700, JetBrains Mono
// 400) as Base64 data, one per line; a face whose file is missing is left out. Built once.
const QString& webFontFaceCSS();
QString buildWebFontFaceCSS(const QStringList& directories);

} // namespace sorvel::Theme::Typography
