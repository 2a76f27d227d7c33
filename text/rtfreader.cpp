// Reading RTF: a tokenizer of groups, control words and characters, a stack
// of group states, the font and colour tables, and the text runs handed on
// with the TextFormat of the current properties.
#include "text/rtfreader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "framework/base/national.h"
#include "graphics/charset.h"
#include "graphics/fontman.h"
#include "platform/os/cp850.h"
#include "text/rtfwords.h"

namespace {

struct CharProps {
    int16_t font; // RTF font number
    int16_t size; // half-points
    uint8_t underline, superscript, subscript, bold, italic;
    uint8_t red, green, blue; // the components of the colour table entry being read
    int16_t colour;           // colour number
};

inline constexpr int kRtfTabs = 25;

struct ParaProps {
    int16_t leftIndent, rightIndent, firstIndent, spaceBefore, spaceAfter, lineSpacing; // twips
    int16_t tabPositions[kRtfTabs];
    uint8_t tabKinds[kRtfTabs];
    int16_t tabCount;
    uint8_t pendingTabKind;
    uint8_t justification; // 0 left, 1 right, 2 centred, 3 justified
};

struct DocProps {
    int16_t defaultFont;
    uint8_t charset; // 1 ansi, 2 mac, 3 pc, 4 pca
};

enum Destination : uint8_t { destText, destSkip, destFonts, destColours };

struct GroupState {
    CharProps chars;
    ParaProps para;
    DocProps doc;
    Destination destination;
    int16_t fontCharset; // \fcharset of the font table entry being read
    uint8_t unicodeSkip; // \uc: fallback characters after a \u character
};

struct FontEntry {
    char name[82];
    int16_t programFont;
    int16_t number;
    int16_t charset;
};

inline constexpr int kRunLimit = 512;
inline constexpr int kNameLimit = 80;

struct RtfError {
    int16_t code;
};

class RtfReader {
public:
    RtfReader(CharSource source, void* context, TextInserter* out, const RtfFontNotice* notice)
        : source_(source), context_(context), out_(out), notice_(notice) {}

    int16_t run();

private:
    CharSource source_;
    void* context_;
    TextInserter* out_;
    const RtfFontNotice* notice_;
    GroupState state_{};
    std::vector<GroupState> stack_;
    std::vector<FontEntry> fonts_;
    std::vector<int16_t> fontByNumber_; // entry of each RTF font number, -1 for none; made with the first entry
    std::vector<ColourRecord> colours_;
    int16_t arialFont_ = 0;
    char decimalChar_ = '.';
    int32_t pushedBack_ = -2;
    bool skipNext_ = false;    // \* seen: an unknown next word skips the group
    bool cellPending_ = false; // a table cell ended: a tab goes before more text of its row
    int32_t fallbackLeft_ = 0; // characters of a \u character's fallback still to skip
    bool finished_ = false;
    int32_t rawLeft_ = 0;
    char runText_[kRunLimit];
    int32_t runLength_ = 0;
    char fontName_[kNameLimit + 2];
    int32_t fontNameLength_ = 0;

    int32_t next() {
        if (pushedBack_ != -2) {
            const int32_t c = pushedBack_;
            pushedBack_ = -2;
            return c;
        }
        return source_(context_);
    }
    void pushBack(int32_t c) { pushedBack_ = c; }

    void openGroup();
    void closeGroup();
    void readControl();
    void readHexCharacter();
    void doWord(std::string_view name, bool hasNumber, int32_t number);
    void doProperty(const RtfWord& word, bool hasNumber, int32_t number);
    void character(uint8_t c);
    void textCharacter(uint8_t c);
    void addToRun(uint8_t c);
    void textOut(uint8_t c);
    void unicodeCharacter(bool hasNumber, int32_t number);
    void fontCharacter(uint8_t c);
    void colourCharacter(uint8_t c);
    void commitFont();
    void addTab(int16_t position);
    void flushRun();
    TextFormat currentFormat() const;
    int16_t programFont() const;
    const FontEntry* findFontEntry(int16_t number) const;
};

bool sameNameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// The lookups answer 0 both for font 0 and for no font: font 0 counts as
// found when its own name matches.
bool isFontOfName(int16_t id, const char* name) {
    if (id > 0) return true;
    char face[32];
    return getFontName(id, face, nullptr) && matchFontName(0, 0, name, face);
}

// To the nearest page unit, halves away from zero, so that twips written from
// page units come back as close as they can.
int32_t twipsToPage(int32_t twips) {
    const int64_t scaled = static_cast<int64_t>(twips) * 2540;
    return static_cast<int32_t>((scaled + (scaled < 0 ? -72 : 72)) / 144);
}

// Numbers land in 16- and 8-bit fields: a larger value takes the nearest one
// the field holds rather than wrapping into another.
int16_t clampToInt16(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }
uint8_t clampToByte(int32_t value) { return static_cast<uint8_t>(std::clamp<int32_t>(value, 0, UINT8_MAX)); }

int hexValue(int32_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isLetter(int32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int16_t RtfReader::run() {
    arialFont_ = getFontIdByName(0, 0, "Arial", 0, 1);
    char separator[4] = ".";
    if (getNationalSetting(national::decimalSeparator, separator) && separator[0]) decimalChar_ = separator[0];
    state_.chars.font = arialFont_;
    state_.chars.size = 24;
    state_.doc.defaultFont = arialFont_;
    state_.doc.charset = 1;
    state_.unicodeSkip = 1;
    try {
        while (!finished_) {
            const int32_t c = next();
            if (c < 0) break;
            if (rawLeft_ > 0) {
                character(static_cast<uint8_t>(c));
                continue;
            }
            switch (c) {
                case '\r':
                case '\n': break;
                case '\\': readControl(); break;
                case '{': openGroup(); break;
                case '}': closeGroup(); break;
                default: character(static_cast<uint8_t>(c)); break;
            }
        }
        flushRun();
    } catch (const RtfError& e) {
        // What was read before the damage is kept.
        if (e.code != kRtfNoMemory) {
            try {
                flushRun();
            } catch (const RtfError&) {
                return kRtfNoMemory;
            }
        }
        return e.code;
    } catch (const std::bad_alloc&) {
        return kRtfNoMemory;
    }
    return stack_.empty() ? kRtfOk : kRtfOpenGroups;
}

void RtfReader::openGroup() {
    flushRun();
    fallbackLeft_ = 0;
    if (stack_.size() >= static_cast<size_t>(kRtfMaxDepth)) throw RtfError{kRtfNoMemory};
    stack_.push_back(state_);
}

void RtfReader::closeGroup() {
    flushRun();
    fallbackLeft_ = 0;
    if (stack_.empty()) throw RtfError{kRtfTooManyClosings};
    if (state_.destination == destFonts && fontNameLength_ > 0) commitFont();
    state_ = stack_.back();
    stack_.pop_back();
    skipNext_ = false;
    if (stack_.empty()) finished_ = true;
}

void RtfReader::readControl() {
    flushRun();
    int32_t c = next();
    if (c < 0) throw RtfError{kRtfTruncated};
    if (!isLetter(c)) {
        switch (c) {
            case '\'': readHexCharacter(); return;
            case '*': skipNext_ = true; return;
            case '{':
            case '}':
            case '\\': character(static_cast<uint8_t>(c)); return;
            case '~': character(' '); return;
            case '_': character('-'); return;
            default:
                // Other control symbols mean nothing here, but one stands for a
                // character of a fallback.
                if (fallbackLeft_ > 0) --fallbackLeft_;
                return;
        }
    }
    // A control word: letters, an optional signed number, one optional space.
    // Names are at most 32 letters by the format; longer ones are read whole
    // but kept short, and numbers saturate.
    char name[33];
    int32_t n = 0;
    while (isLetter(c)) {
        if (n < 32) name[n++] = static_cast<char>(c);
        c = next();
    }
    bool hasNumber = false;
    bool negative = false;
    int64_t value = 0;
    if (c == '-') {
        negative = true;
        c = next();
    }
    while (c >= '0' && c <= '9') {
        hasNumber = true;
        if (value <= INT32_MAX) value = value * 10 + (c - '0');
        c = next();
    }
    if (c < 0) throw RtfError{kRtfTruncated};
    if (c != ' ') pushBack(c);
    if (value > INT32_MAX) value = INT32_MAX;
    const int32_t number = static_cast<int32_t>(negative ? -value : value);
    doWord(std::string_view(name, static_cast<size_t>(n)), hasNumber, number);
}

void RtfReader::readHexCharacter() {
    int digits[2];
    for (int& d : digits) {
        int32_t c;
        do c = next();
        while (c == '\r' || c == '\n');
        if (c < 0) throw RtfError{kRtfTruncated};
        d = hexValue(c);
        if (d < 0) {
            if (state_.destination == destSkip) {
                pushBack(c);
                return;
            }
            throw RtfError{kRtfBadHex};
        }
    }
    character(static_cast<uint8_t>(digits[0] * 16 + digits[1]));
}

void RtfReader::doWord(std::string_view name, bool hasNumber, int32_t number) {
    const bool afterStar = skipNext_;
    skipNext_ = false;
    if (fallbackLeft_ > 0) {
        // A control word inside a \u character's fallback counts as one of
        // its characters and is not carried out.
        --fallbackLeft_;
        return;
    }
    if (state_.destination == destSkip) {
        if (name == "bin" && hasNumber && number > 0) rawLeft_ = number;
        return;
    }
    const RtfWord* word = findRtfWord(name);
    if (!word) {
        if (afterStar) state_.destination = destSkip;
        return;
    }
    switch (word->kind) {
        case RtfWordKind::character:
            // Already a character of the program's set.
            if (state_.destination == destText)
                textOut(static_cast<uint8_t>(word->value));
            else
                character(static_cast<uint8_t>(word->value));
            return;
        case RtfWordKind::cell:
            // The tab goes in only when more of the row follows, so that a row
            // ends with its last cell's text and not with a tab.
            if (state_.destination != destText) return;
            if (cellPending_) addToRun('\t');
            cellPending_ = true;
            return;
        case RtfWordKind::row:
            if (state_.destination != destText) return;
            cellPending_ = false;
            addToRun('\n');
            return;
        case RtfWordKind::unicode: unicodeCharacter(hasNumber, number); return;
        case RtfWordKind::destination: state_.destination = static_cast<Destination>(word->value); return;
        case RtfWordKind::binary: rawLeft_ = hasNumber && number > 0 ? number : 0; return;
        default: doProperty(*word, hasNumber, number); return;
    }
}

void RtfReader::doProperty(const RtfWord& word, bool hasNumber, int32_t number) {
    const int32_t value = word.always || !hasNumber ? word.value : number;
    const int16_t i16 = clampToInt16(value);
    const uint8_t u8 = clampToByte(value);
    CharProps& c = state_.chars;
    ParaProps& p = state_.para;
    switch (word.kind) {
        case RtfWordKind::font: c.font = i16; break;
        case RtfWordKind::fontSize: c.size = i16; break;
        case RtfWordKind::underline: c.underline = u8; break;
        case RtfWordKind::bold: c.bold = u8; break;
        case RtfWordKind::italic: c.italic = u8; break;
        case RtfWordKind::superscript: c.superscript = 1, c.subscript = 0; break;
        case RtfWordKind::subscript: c.subscript = 1, c.superscript = 0; break;
        case RtfWordKind::noScript: c.superscript = 0, c.subscript = 0; break;
        case RtfWordKind::plain:
            c = CharProps{};
            c.font = state_.doc.defaultFont;
            c.size = 24;
            break;
        case RtfWordKind::justification: p.justification = u8; break;
        case RtfWordKind::paragraphDefault: p = ParaProps{}; break;
        case RtfWordKind::spaceBefore: p.spaceBefore = i16; break;
        case RtfWordKind::spaceAfter: p.spaceAfter = i16; break;
        case RtfWordKind::lineSpacing: p.lineSpacing = i16; break;
        case RtfWordKind::leftIndent: p.leftIndent = i16; break;
        case RtfWordKind::rightIndent: p.rightIndent = i16; break;
        case RtfWordKind::firstIndent: p.firstIndent = i16; break;
        case RtfWordKind::tabStop: addTab(i16); break;
        case RtfWordKind::tabKind: p.pendingTabKind = u8; break;
        case RtfWordKind::red: c.red = u8; break;
        case RtfWordKind::green: c.green = u8; break;
        case RtfWordKind::blue: c.blue = u8; break;
        case RtfWordKind::colour: c.colour = i16; break;
        case RtfWordKind::charset: state_.doc.charset = u8; break;
        case RtfWordKind::defaultFont: state_.doc.defaultFont = i16; break;
        case RtfWordKind::fontCharset: state_.fontCharset = i16; break;
        case RtfWordKind::unicodeSkip: state_.unicodeSkip = u8; break;
        case RtfWordKind::fontName:
            // The name that follows, up to ';', stands instead of what was read.
            if (state_.destination == destFonts) fontNameLength_ = 0;
            break;
        default: break;
    }
}

void RtfReader::addTab(int16_t position) {
    ParaProps& p = state_.para;
    int i = 0;
    while (i < p.tabCount && p.tabPositions[i] < position) ++i;
    if (i < p.tabCount && p.tabPositions[i] == position) {
        p.tabKinds[i] = p.pendingTabKind;
    } else if (p.tabCount < kRtfTabs) {
        for (int j = p.tabCount; j > i; --j) {
            p.tabPositions[j] = p.tabPositions[j - 1];
            p.tabKinds[j] = p.tabKinds[j - 1];
        }
        p.tabPositions[i] = position;
        p.tabKinds[i] = p.pendingTabKind;
        ++p.tabCount;
    }
    p.pendingTabKind = 0;
}

void RtfReader::character(uint8_t c) {
    if (rawLeft_ > 0) --rawLeft_;
    if (fallbackLeft_ > 0) {
        --fallbackLeft_;
        return;
    }
    switch (state_.destination) {
        case destText: textCharacter(c); break;
        case destFonts: fontCharacter(c); break;
        case destColours: colourCharacter(c); break;
        case destSkip: break;
    }
}

void RtfReader::textCharacter(uint8_t c) {
    if (c == 0) throw RtfError{kRtfTruncated};
    if (c >= 0x80 && state_.doc.charset == 1) {
        // Windows text: the program holds code page 850. Symbol fonts keep
        // their bytes, which are glyph numbers.
        const FontEntry* entry = findFontEntry(state_.chars.font);
        if (!entry || entry->charset != 2) c = convertCharFromAnsi(c);
    }
    textOut(c);
}

// A character of the text: after a table cell that is not the row's last,
// the tab between the cells goes first.
void RtfReader::textOut(uint8_t c) {
    if (cellPending_) {
        cellPending_ = false;
        addToRun('\t');
    }
    addToRun(c);
}

// \uN: the code point N (negative numbers count from 65536). The code page
// 850 character of that point is taken and the fallback characters that
// follow are skipped; a point the code page lacks leaves the fallback to be
// read as text.
void RtfReader::unicodeCharacter(bool hasNumber, int32_t number) {
    if (!hasNumber || number < INT16_MIN || number > UINT16_MAX) return;
    const auto point = static_cast<char32_t>(number < 0 ? number + 65536 : number);
    const int byte = os::unicodeToCp850(point);
    if (byte <= 0) return;
    switch (state_.destination) {
        case destText: textOut(static_cast<uint8_t>(byte)); break;
        case destFonts: fontCharacter(static_cast<uint8_t>(byte)); break;
        default: break;
    }
    fallbackLeft_ = state_.unicodeSkip;
}

void RtfReader::addToRun(uint8_t c) {
    if (runLength_ == kRunLimit) flushRun();
    runText_[runLength_++] = static_cast<char>(c);
}

void RtfReader::fontCharacter(uint8_t c) {
    if (c == ';') {
        commitFont();
        return;
    }
    if (fontNameLength_ == 0 && c == ' ') return;
    if (fontNameLength_ >= kNameLimit - 1) throw RtfError{kRtfLongFontName};
    fontName_[fontNameLength_++] = static_cast<char>(c);
}

void RtfReader::commitFont() {
    while (fontNameLength_ > 0 && fontName_[fontNameLength_ - 1] == ' ') --fontNameLength_;
    fontName_[fontNameLength_] = '\0';
    fontNameLength_ = 0;
    if (fonts_.size() >= static_cast<size_t>(kRtfMaxFonts)) return;
    FontEntry entry{};
    std::memcpy(entry.name, fontName_, sizeof fontName_);
    entry.number = state_.chars.font;
    entry.charset = state_.fontCharset;
    state_.fontCharset = 0;
    int16_t id = getFontIdByName(0, 0, entry.name, entry.charset, 0);
    if (!isFontOfName(id, entry.name)) {
        if (notice_ && notice_->missingFont) notice_->missingFont(notice_->owner, entry.name);
        id = getFontIdByName(0, 0, entry.name, entry.charset, 1);
        if (!isFontOfName(id, entry.name) && id < 1) id = getFontIdByName(0, 0, "Helvetica", 0, 0);
    }
    entry.programFont = id;
    if (fontByNumber_.empty()) fontByNumber_.assign(65536, -1);
    int16_t& slot = fontByNumber_[static_cast<uint16_t>(entry.number)];
    if (slot < 0) slot = static_cast<int16_t>(fonts_.size());
    fonts_.push_back(entry);
}

void RtfReader::colourCharacter(uint8_t c) {
    if (c != ';' || colours_.size() >= static_cast<size_t>(kRtfMaxColours)) return;
    const CharProps& p = state_.chars;
    const bool grey = p.red == p.green && p.green == p.blue;
    colours_.push_back(ColourRecord{p.red, p.green, p.blue, static_cast<int16_t>(grey ? 255 - p.red : 0)});
}

const FontEntry* RtfReader::findFontEntry(int16_t number) const {
    if (fontByNumber_.empty()) return nullptr;
    const int16_t i = fontByNumber_[static_cast<uint16_t>(number)];
    return i < 0 ? nullptr : &fonts_[static_cast<size_t>(i)];
}

int16_t RtfReader::programFont() const {
    const FontEntry* entry = findFontEntry(state_.chars.font);
    if (!entry) return arialFont_;
    const FontRecord* record = static_cast<const FontRecord*>(getArrayItem(&fontTable, entry->programFont));
    if (record && sameNameNoCase(record->familyName, entry->name))
        return findStyledFont(entry->programFont, state_.chars.bold ? 1 : -1, state_.chars.italic ? 1 : -1);
    return entry->programFont;
}

TextFormat RtfReader::currentFormat() const {
    const CharProps& c = state_.chars;
    const ParaProps& p = state_.para;
    TextFormat f{};
    f.font = programFont();
    f.size = std::max(static_cast<int32_t>(c.size) * 500, 1000);
    f.charFlags = static_cast<int16_t>((c.underline ? kCharUnderline : 0) | (c.superscript ? kCharSuperscript : 0) |
                                       (c.subscript ? kCharSubscript : 0));
    if (c.colour >= 0 && static_cast<size_t>(c.colour) < colours_.size())
        f.colour = colours_[c.colour];
    else
        f.colour = ColourRecord{0, 0, 0, 255};
    switch (p.justification) {
        case 3: f.alignment = kAlignJustify; break;
        case 1: f.alignment = kAlignRight; break;
        case 2: f.alignment = kAlignCentre; break;
        default: f.alignment = kAlignLeft; break;
    }
    // A negative spacing is an exact one: its size, at most the largest the
    // word can carry, so that it writes back as it reads.
    f.lineSpacing = twipsToPage(std::min<int32_t>(std::abs(static_cast<int32_t>(p.lineSpacing)), INT16_MAX));
    f.spaceBefore = twipsToPage(p.spaceBefore);
    f.spaceAfter = twipsToPage(p.spaceAfter);
    f.leftIndent = twipsToPage(p.leftIndent);
    f.rightIndent = twipsToPage(p.rightIndent);
    f.firstIndent = twipsToPage(p.firstIndent);
    f.tabCount = static_cast<int16_t>(std::min<int>(p.tabCount, kMaxTabStops));
    for (int i = 0; i < f.tabCount; ++i)
        f.tabs[i] = TabStop{twipsToPage(p.tabPositions[i]), p.tabKinds[i], static_cast<uint8_t>(decimalChar_)};
    return f;
}

void RtfReader::flushRun() {
    if (runLength_ == 0) return;
    const TextFormat format = currentFormat();
    const int32_t n = runLength_;
    runLength_ = 0;
    if (!out_->insert(out_->owner, runText_, n, &format)) throw RtfError{kRtfNoMemory};
}

} // namespace

int16_t readRtf(CharSource source, void* sourceContext, TextInserter* out, const RtfFontNotice* notice) {
    try {
        RtfReader reader(source, sourceContext, out, notice);
        return reader.run();
    } catch (const std::bad_alloc&) {
        return kRtfNoMemory;
    }
}
