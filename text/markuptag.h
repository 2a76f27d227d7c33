// The tags of the rich-text markup: recognising one tag at a slash, reading
// its numbers, and removing chosen tags from a markup text.
#pragma once
#include <cstdint>
#include <string>

// The tags, as the writer produces them:
//   "/fc{%i}" code page, "/fo{%s}" face name ("/f{%s}" older face name),
//   "/p{%i}" size, "/l{%i}" line spacing, "/sb{%i}" "/sa{%i}" space before
//   and after, "/il{%i}" "/ir{%i}" "/if{%i}" indents, "/c{%i,%i,%i,%i}"
//   colour, "/su" "/sd" "/sn" scripts, "/u1" "/u0" underline,
//   "/al" "/ac" "/ar" "/aj" alignment ("/an" none), "//" a slash.
enum class MarkupTag : uint8_t {
    plain,        // a slash and a character that starts no tag: the character
    slash,        // "//"
    codePage,     // "/fc{}"
    faceName,     // "/fo{}"
    oldFaceName,  // "/f{}"
    size,         // "/p{}"
    lineSpacing,  // "/l{}"
    spaceBefore,  // "/sb{}"
    spaceAfter,   // "/sa{}"
    leftIndent,   // "/il{}"
    rightIndent,  // "/ir{}"
    firstIndent,  // "/if{}"
    colour,       // "/c{}"
    superscript,  // "/su"
    subscript,    // "/sd"
    noScript,     // "/sn" and a slash, s and another letter
    underlineOn,  // "/u1"
    underlineOff, // "/u0" and a slash, u and another character
    alignLeft,    // "/al"
    alignCentre,  // "/ac"
    alignRight,   // "/ar"
    alignJustify, // "/aj"
    alignNone,    // "/an" and a slash, a and another letter
};

// One tag found at a slash. `argument` points into the scanned text (the
// text between the braces, up to the closing brace or the end); a tag that
// needs an argument but has none changes nothing and may leave a character
// that stands as text.
struct MarkupToken {
    MarkupTag tag;
    bool hasArgument;
    const char* argument;
    int32_t argumentLength;
    bool hasCharacter; // `character` stands as text
    char character;
    int32_t length; // bytes taken from the text, the slash included
};

// Reads the tag at text[0] == '/' (end is one past the last byte). Always
// takes at least the slash.
void scanMarkupTag(const char* text, const char* end, MarkupToken* token);

// The stripMarkup mask bit that selects the tag (0 for plain characters).
int32_t getMarkupTagMask(MarkupTag tag);

// Reads a number of an argument: optional blanks, optional sign, digits;
// stops at the first other character; no digits give 0; values beyond the
// 32-bit range saturate. `*text` moves past what was read.
int32_t readMarkupNumber(const char** text, const char* end);

// Mask bits of stripMarkup.
inline constexpr int32_t kStripSlash = 0x01;
inline constexpr int32_t kStripFont = 0x02;
inline constexpr int32_t kStripSize = 0x04;
inline constexpr int32_t kStripColour = 0x08;
inline constexpr int32_t kStripLineSpacing = 0x10;
inline constexpr int32_t kStripSpacing = 0x20;
inline constexpr int32_t kStripIndents = 0x40;
inline constexpr int32_t kStripAlignment = 0x80;
inline constexpr int32_t kStripCharFlags = 0x100;
inline constexpr int32_t kStripAll = 0x1FF;

// The text without the tags the mask selects. Returns the text itself when
// it holds no slash (or when no copy can be allocated), else a new string the
// caller frees with freeMem.
char* stripMarkup(const char* text, int32_t mask);
// stripMarkup with every tag selected.
char* markupToPlainText(const char* text);
// The markup that shows plain characters as they stand: a slash is written
// twice.
std::string plainToMarkup(const char* text);
