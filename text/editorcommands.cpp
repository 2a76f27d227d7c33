// Cut, copy and paste of rich texts in three formats, text files, the
// context menu and its format commands, and the special character table.
#include "text/editorcommands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "framework/windows/canvas.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/menus.h"
#include "framework/windows/windowmessages.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"
#include "text/chartable.h"
#include "text/editormarkup.h"
#include "text/editorrtf.h"
#include "text/markuptag.h"
#include "text/textedit.h"
#include "text/textformatdialog.h"
#include "text/texthost.h"
#include "text/textundo.h"

namespace {

// insertTextFile reads its file through one buffer of this size: a file of 20000 bytes is read as
// 8192, 8192 and 3616 bytes.
constexpr int32_t kReadPiece = 8192;

// Global: the character table remembers the font and the character last
// chosen, for every text of the program.
int16_t rememberedFont = 0;
char rememberedChar = 0;
// Global: the colour model of the font and colour commands of the context
// menu, kept from one use to the next.
ColourModelPair menuColourModel{colourmodel::rgb, 0};

// Opens a change bracket unless one is open already (a command inside
// another's bracket is part of that one), and closes what it opened.
class ChangeBracket {
public:
    // Tests the open flag before touching the change state, so a nested bracket stays passive.
    // When plain text is pasted, pasteIntoEditor opens the bracket and the one inside
    // insertTextFile finds kChangeOpen set: both steps end up in one change, under the outer
    // label.
    ChangeBracket(TextEditor* editor, StringId label)
        : editor_(editor), label_(label), opened_(!(editor->changeState & kChangeOpen)) {
        if (opened_) bracketEditorChange(editor_, 1, label_);
    }
    // Runs on early returns too, so a command cannot leave its change open. A bracket that found
    // another one open must not close it, or the outer command's remaining edits would fall
    // outside its change.
    ~ChangeBracket() {
        if (opened_) bracketEditorChange(editor_, 0, label_);
    }
    // A copy would carry opened_ along and close the same bracket twice.
    ChangeBracket(const ChangeBracket&) = delete;
    ChangeBracket& operator=(const ChangeBracket&) = delete;

private:
    // Not owned; the editor must outlive the bracket, because the destructor still uses it.
    TextEditor* editor_;
    StringId label_;
    bool opened_;
};

// setClipboardOwner takes a callback, but copyEditorToClipboard puts its data right after taking
// the clipboard, so nothing is left to supply later.
int32_t idleRenderer(int16_t, void*) { return 0; }

// The cursor lies before the anchor after a backward selection, so the two are put in order here:
// anchor 9 and cursor 4 give from 4 and to 9, with the character at 9 excluded. Equal offsets mean
// an empty selection.
void selectionRange(const TextEditor* editor, int32_t* from, int32_t* to) {
    *from = std::min(editor->anchor.offset, editor->cursor.offset);
    *to = std::max(editor->anchor.offset, editor->cursor.offset);
}

// The range that a text file gets: the selection when asked and not empty,
// else the whole text.
void fileRange(const TextEditor* editor, int16_t selectionOnly, int32_t* from, int32_t* to) {
    selectionRange(editor, from, to);
    if (!selectionOnly || *from == *to) {
        *from = 0;
        *to = editor->length;
    }
}

// Writes the range with CR LF after each paragraph.
bool writeRange(const TextEditor* editor, StreamFile* stream, int32_t from, int32_t to) {
    std::string out;
    // Leaves room for one carriage return per 16 characters, so 1600 characters reserve 1700
    // bytes. This is only a hint: a text with shorter paragraphs makes the string grow further.
    out.reserve(static_cast<size_t>(to - from) + static_cast<size_t>(to - from) / 16);
    for (int32_t i = from; i < to; ++i) {
        if (editor->text[i] == '\n') out += '\r';
        out += editor->text[i];
    }
    // An empty range succeeds without a write.
    return out.empty() || writeBytes(stream, out.data(), static_cast<int32_t>(out.size()));
}

// A buffer of n characters; false after the out-of-memory message.
bool makeBuffer(std::vector<char>& buffer, int32_t n) {
    try {
        buffer.assign(static_cast<size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        alertMessage(ids::framework::outOfMemory);
        return false;
    }
    return true;
}

// Works in two passes: the first counts the characters, the second fills a buffer of exactly that
// size. Both calls must get the same arguments, or the count would not fit the second pass. A
// failure here is not reported to copyEditorToClipboard, whose result depends on the plain text
// alone.
void putMarkup(TextEditor* editor) {
    const int32_t n = getEditorMarkupLength(editor, nullptr, nullptr, 1);
    std::vector<char> buffer;
    if (n <= 0 || !makeBuffer(buffer, n)) return;
    getEditorMarkup(editor, buffer.data(), n, nullptr, nullptr, 1);
    putClipboardData(kClipMarkup, kClipLengthPrefix, buffer.data(), n);
}

// Same two passes as putMarkup, but stored as zero-terminated text instead of with a length
// prefix. pasteIntoEditor relies on that difference: it cuts RTF at the first zero and reads
// markup by its count.
void putRtf(TextEditor* editor) {
    const int32_t n = getEditorRtfLength(editor, kRtfSelection);
    std::vector<char> buffer;
    if (n <= 0 || !makeBuffer(buffer, n)) return;
    getEditorRtf(editor, buffer.data(), n, kRtfSelection);
    putClipboardData(kClipRtf, kClipText0, buffer.data(), n);
}

// These four characters are the only word boundaries, so punctuation belongs to the word: "end."
// is one word of four characters, while "well-known" is two words.
bool isWordChar(char c) { return c != ' ' && c != '-' && c != '\t' && c != '\n'; }

// A format change of the command range inside its own bracket.
int16_t applyChange(TextEditor* editor, const TextFormat& changes, int32_t bits, int16_t wholeParagraphs) {
    ChangeBracket bracket(editor, ids::framework::formatting);
    // No explicit range is passed. The callers run getCommandRange first, which may turn a cursor
    // inside a word into a selection of that word, and the change then works on that selection.
    return applyEditorFormat(editor, &changes, -1, -1, bits, wholeParagraphs, 1);
}

} // namespace

// The request and both text buffers are static, so the pointers stay valid for the whole run, and
// what the form leaves in them is still there when it is opened for another text.
SearchRequest* getSharedSearchRequest() {
    // Global: the one search form of the program serves every text.
    static char searchText[kSearchTextSize];
    static char replaceText[kSearchTextSize];
    static SearchRequest request{.flags = 0,
                                 .searchText = searchText,
                                 .replaceText = replaceText,
                                 .position = -1,
                                 .callerValue = 0,
                                 .replaceCount = -1,
                                 .form = {}};
    return &request;
}

int16_t writeEditorTextFile(TextEditor* editor, const char* path, int16_t selectionOnly) {
    int32_t from = 0, to = 0;
    fileRange(editor, selectionOnly, &from, &to);
    // An empty text is a success without a file: nothing is created, and a file already at the
    // path is left as it is.
    if (from == to) return 1;
    StreamFile stream{};
    if (!createStream(&stream, path)) {
        showMessage(ids::framework::fileNotWritten, 1, path);
        return 0;
    }
    bool ok = writeRange(editor, &stream, from, to);
    // closeStream stands first so that it runs even after a failed write; the other way round, &&
    // would skip it and leave the stream open. A failed close counts as a failed write, and the
    // incomplete file is then deleted.
    ok = closeStream(&stream) && ok;
    if (!ok) {
        deleteFile(path);
        showMessage(ids::framework::fileNotWritten, 1, path);
        return 0;
    }
    return 1;
}

// Writes the plain text to a file before taking the clipboard, so that a failed write leaves the
// previous clipboard contents in place. Only then does it take the clipboard and add the formats
// asked for, plain text first.
int16_t copyEditorToClipboard(TextEditor* editor, int32_t formats) {
    StreamFile stream{};
    char path[kMaxPath];
    if (!createClipboardFile(&stream, path)) {
        showMessage(ids::framework::fileNotWritten, 1, path);
        return 0;
    }
    int32_t from = 0, to = 0;
    // An empty selection makes this the whole text, as in writeEditorTextFile.
    fileRange(editor, 1, &from, &to);
    bool ok = writeRange(editor, &stream, from, to);
    ok = closeStream(&stream) && ok;
    if (!ok) {
        deleteFile(path);
        showMessage(ids::framework::fileNotWritten, 1, path);
        return 0;
    }
    // Taking the clipboard empties it.
    if (!setClipboardOwner(idleRenderer, kAnnounceText)) {
        deleteFile(path);
        return 0;
    }
    // The file exists whichever formats were asked for. With plain text it is handed over by its
    // path; without, it has served no purpose and is removed.
    if (formats & kCopyPlainText) {
        if (!putClipboardData(kClipText, kClipText0 | kClipFile, path, 0)) return 0;
    } else {
        deleteFile(path);
    }
    if (formats & kCopyMarkup) putMarkup(editor);
    if (formats & kCopyRtf) putRtf(editor);
    return 1;
}

// Tries the richest format first: RTF, then markup, then plain text. A format is passed over when
// it is not asked for, not on the clipboard, or cannot be fetched. RTF and markup are loaded while
// the clipboard is still open, since their bytes are reached through the block.
int16_t pasteIntoEditor(TextEditor* editor, int32_t formats) {
    if (!openClipboard()) return 0;
    int16_t result = 0;
    ClipboardBlock block{};
    if ((formats & kCopyRtf) && isClipboardFormatAvailable(kClipRtf) && getClipboardData(&block, kClipRtf, 0)) {
        // The block may be longer than the text in it, so the RTF ends at the first zero: a block
        // of 64 bytes with a zero at index 40 gives n = 40. Without a zero the whole block is
        // taken, and the search stays within block.size.
        const void* zero = std::memchr(block.data, 0, static_cast<size_t>(block.size));
        const auto n = zero ? static_cast<int32_t>(static_cast<const uint8_t*>(zero) - block.data) : block.size;
        ChangeBracket bracket(editor, ids::framework::inserting);
        result = loadEditorRtf(editor, reinterpret_cast<const char*>(block.data), n, nullptr);
    } else if ((formats & kCopyMarkup) && isClipboardFormatAvailable(kClipMarkup) &&
               getClipboardData(&block, kClipMarkup, 0)) {
        const uint8_t* markup = nullptr;
        int32_t n = 0;
        // A count beyond the block is refused rather than read past its end.
        if (clipboardCountedBytes(block, &markup, &n)) {
            ChangeBracket bracket(editor, ids::framework::inserting);
            result = loadEditorMarkup(editor, reinterpret_cast<const char*>(markup), n, nullptr);
        }
    } else if (formats & kCopyPlainText) {
        char path[kMaxPath];
        if (isClipboardFormatAvailable(kClipText) && getClipboardData(path, kClipText, kClipText0 | kClipFile)) {
            // Plain text arrives as a file whose path has been copied into the local buffer, so
            // the clipboard can be released before the insertion. This branch returns by itself,
            // so that closeClipboard is not called a second time below.
            closeClipboard();
            {
                // The inner scope closes the change before the file is deleted. insertTextFile has
                // a bracket of its own, which stays passive inside this one.
                ChangeBracket bracket(editor, ids::framework::inserting);
                result = insertTextFile(editor, path);
            }
            deleteFile(path);
            return result;
        }
    }
    closeClipboard();
    return result;
}

// Asks for availability only, without opening the clipboard or fetching data, so pasteIntoEditor
// can still return 0 after a 1 from here.
int16_t canPasteIntoEditor(int32_t formats) {
    const bool rtf = (formats & kCopyRtf) && isClipboardFormatAvailable(kClipRtf);
    const bool markup = (formats & kCopyMarkup) && isClipboardFormatAvailable(kClipMarkup);
    const bool plain = (formats & kCopyPlainText) && isClipboardFormatAvailable(kClipText);
    return rtf || markup || plain ? 1 : 0;
}

int16_t cutEditorSelection(TextEditor* editor, int32_t formats) {
    if (!copyEditorToClipboard(editor, formats)) return 0;
    // Opened after the copy, so a failed copy leaves no change behind and the undo step covers the
    // deletion alone.
    ChangeBracket bracket(editor, ids::framework::cutting);
    return deleteEditorSelection(editor);
}

int16_t deleteSelectionAsChange(TextEditor* editor) {
    ChangeBracket bracket(editor, ids::framework::deleting);
    return deleteEditorSelection(editor);
}

int16_t insertTextFile(TextEditor* editor, const char* path) {
    int32_t size = 0;
    // An empty file is refused with the same message as one that cannot be opened.
    if (!getFileSize(path, &size) || size <= 0) {
        showMessage(ids::framework::fileNotOpened, 1, path);
        return 0;
    }
    StreamFile stream{};
    if (!openStream(&stream, path, 'r')) {
        showMessage(ids::framework::fileNotOpened, 1, path);
        return 0;
    }
    std::string text;
    std::vector<char> piece;
    if (!makeBuffer(piece, kReadPiece)) {
        closeStream(&stream);
        return 0;
    }
    bool read = true;
    for (int32_t left = size; left > 0;) {
        const int32_t n = std::min(left, kReadPiece);
        // A piece that fails is dropped as a whole. If the second piece of a 20000-byte file
        // fails, the text holds what the first 8192 bytes gave, and the function still returns 0
        // after inserting it.
        if (!readBytes(&stream, piece.data(), n)) {
            showMessage(ids::framework::fileNotRead, 1, path);
            read = false;
            break;
        }
        // Dropping the carriage returns turns CR LF into the single '\n' that ends a paragraph in
        // the editor, the reverse of what writeRange does.
        for (int32_t i = 0; i < n; ++i)
            if (piece[static_cast<size_t>(i)] != '\r') text += piece[static_cast<size_t>(i)];
        left -= n;
    }
    closeStream(&stream);
    // Opened after reading, so the failures above leave the undo history alone.
    ChangeBracket bracket(editor, ids::framework::inserting);
    // What was read before a failed read is inserted all the same.
    if (!insertEditorText(editor, text.data(), static_cast<int32_t>(text.size()), 0, nullptr)) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    return read ? 1 : 0;
}

void getCommandRange(TextEditor* editor, int32_t* start, int32_t* length, int16_t extendToWord) {
    int32_t from = 0, to = 0;
    selectionRange(editor, &from, &to);
    // Only a cursor with word characters on both sides is extended. In "one two" the cursor at 5
    // grows to start 4 and length 3, whereas at 4 it follows a space and the range stays empty.
    // The two bounds tests come first because they keep the reads at from - 1 and from inside the
    // text.
    if (extendToWord && from == to && from > 0 && from < editor->length && isWordChar(editor->text[from - 1]) &&
        isWordChar(editor->text[from])) {
        while (from > 0 && isWordChar(editor->text[from - 1])) --from;
        while (to < editor->length && isWordChar(editor->text[to])) ++to;
        const TextPos anchor{from, 0}, cursor{to, 0};
        // The word becomes the real selection, because applyChange passes no range. It stays
        // selected even when the user then cancels the dialog.
        setEditorSelection(editor, &anchor, &cursor, 0, 0);
    }
    *start = from;
    *length = to - from;
}

int16_t editSelectionFont(ColourModelPair* model, TextEditor* editor) {
    int32_t start = 0, length = 0;
    getCommandRange(editor, &start, &length, 1);
    TextFormat format;
    // The dialogs start from the format at the start of the range, even if the range holds several
    // formats.
    getFormatAt(editor, start, &format);
    FontDescription font{};
    if (!getFamilyStyleOfFont(format.font, -1, font.family, font.style, nullptr))
        getFamilyStyleOfFont(format.font, 0, font.family, font.style, nullptr);
    font.codePage = -1;
    font.size = format.size;
    font.colour = format.colour;
    font.underline = (format.charFlags & kCharUnderline) ? 1 : 0;
    // Kept for comparison after the dialog, so that just the properties the user altered get a
    // change bit. In a selection with sizes 10 and 12, switching on underline alone must not give
    // all of it the size found at its start.
    const FontDescription before = font;
    uint16_t flags = fontfield::family | fontfield::style | fontfield::size | fontfield::underline;
    if (editTextFormat(model, &font, &flags, 0x17, 0) != 1) return 0;
    // Starts as a copy of the current format; the fields without a bit are merely carried along.
    TextFormat changes = format;
    int32_t bits = 0;
    if (std::strcmp(font.family, before.family) != 0 || std::strcmp(font.style, before.style) != 0) {
        changes.font = getFontIdByFamilyStyle(font.family, font.style, font.codePage, 1);
        bits |= kChangeFont;
    }
    if (font.size != before.size) {
        changes.size = font.size;
        bits |= kChangeSize;
    }
    if (font.underline != before.underline) {
        changes.charFlags = static_cast<int16_t>(font.underline ? (changes.charFlags | kCharUnderline)
                                                                : (changes.charFlags & ~kCharUnderline));
        bits |= kCharUnderline;
    }
    // Confirming without altering anything ends here, before applyChange opens a bracket.
    if (!bits) return 0;
    return applyChange(editor, changes, bits, 0);
}

int16_t editSelectionParagraph(TextEditor* editor) {
    int32_t start = 0, length = 0;
    getCommandRange(editor, &start, &length, 1);
    TextFormat format;
    getFormatAt(editor, start, &format);
    if (editTabStops(&format) != 1) return 0;
    constexpr int32_t kParagraphBits = kChangeAlignment | kChangeLineSpacing | kChangeSpaceBefore | kChangeSpaceAfter |
                                       kChangeLeftIndent | kChangeRightIndent | kChangeFirstIndent | kChangeTabs;
    // Eight flags in bits 11 to 18. The assertion stops the build if one of the constants moves or
    // two of them come to overlap.
    static_assert(kParagraphBits == 0x7F800);
    // The last argument extends the change to whole paragraphs, because these properties belong to
    // paragraphs and not to single characters.
    return applyChange(editor, format, kParagraphBits, 1);
}

int16_t editSelectionColour(ColourModelPair* model, TextEditor* editor) {
    int32_t start = 0, length = 0;
    getCommandRange(editor, &start, &length, 1);
    TextFormat format;
    getFormatAt(editor, start, &format);
    if (editColour(*model, &format.colour) != 1) return 0;
    return applyChange(editor, format, kChangeColour, 0);
}

int16_t setSelectionScript(TextEditor* editor, int16_t kind) {
    int32_t start = 0, length = 0;
    getCommandRange(editor, &start, &length, 1);
    TextFormat format;
    getFormatAt(editor, start, &format);
    // Both script flags are cleared first, so the two cannot be set together. kScriptNormal
    // matches neither test below and leaves them cleared.
    int16_t flags = static_cast<int16_t>(format.charFlags & ~(kCharSuperscript | kCharSubscript));
    if (kind == kScriptSubscript) flags |= kCharSubscript;
    if (kind == kScriptSuperscript) flags |= kCharSuperscript;
    format.charFlags = flags;
    // Both bits are named even if one flag is set, so that changing superscript to subscript also
    // removes the old flag.
    return applyChange(editor, format, kCharSuperscript | kCharSubscript, 0);
}

int16_t insertSpecialChar(TextEditor* editor, int16_t preferSymbolFont) {
    TextPos anchor, cursor;
    // Saved before the table runs and set again before the insertion, so that the characters
    // replace exactly the range selected when the command began.
    getEditorSelection(editor, &anchor, &cursor);
    int32_t start = 0, length = 0;
    getCommandRange(editor, &start, &length, 0);
    TextFormat format;
    getFormatAt(editor, start, &format);
    // The preference counts only until a character has been picked; from then on the remembered
    // font wins, in whichever text the command is used.
    if (!rememberedFont || !rememberedChar) rememberedFont = preferSymbolFont ? getSymbolFontId() : format.font;
    // Fifteen characters and the terminating zero, the 16 bytes pickSpecialCharacters needs. On
    // first use the remembered character is 0, which makes this an empty string.
    char text[kMaxPickedCharacters + 1] = {rememberedChar, 0};
    int16_t font = rememberedFont;
    int16_t option = preferSymbolFont;
    if (pickSpecialCharacters(text, &font, &option) != 1 || !text[0]) return 0;
    rememberedFont = font;
    // Of up to 15 picked characters only the first is remembered, as the one the table starts with
    // next time.
    rememberedChar = text[0];
    ChangeBracket bracket(editor, ids::framework::inserting);
    setEditorSelection(editor, &anchor, &cursor, 0, 0);
    format.font = font;
    // The picked characters are plain text, while loadEditorMarkup reads markup; it is used here
    // because it accepts a start format, which brings in the chosen font.
    const std::string markup = plainToMarkup(text);
    return loadEditorMarkup(editor, markup.c_str(), static_cast<int32_t>(markup.size()), &format) ? 1 : 0;
}

namespace {

// Context menu commands.
namespace cmd {
constexpr int16_t cut = 1, copy = 2, paste = 3, font = 4, colour = 5, paragraph = 6, normal = 7, subscript = 8,
                  superscript = 9, special = 10, search = 11;
} // namespace cmd

struct MenuRow {
    StringId text; // 0: a separator
    int16_t command;
    bool editingOnly;
};
// The order here is the order in the menu. A text that is not being edited gets the five rows
// marked false: three scripts, a separator and the special characters.
constexpr MenuRow kMenuRows[] = {
    {ids::framework::menuCut, cmd::cut, true},
    {ids::framework::menuCopy, cmd::copy, true},
    {ids::framework::menuPaste, cmd::paste, true},
    {0, 0, true},
    {ids::framework::menuFont, cmd::font, true},
    {ids::framework::menuParagraph, cmd::paragraph, true},
    {ids::framework::menuColour, cmd::colour, true},
    {ids::framework::menuSearch, cmd::search, true},
    {ids::framework::menuNormalScript, cmd::normal, false},
    {ids::framework::menuSuperscript, cmd::superscript, false},
    {ids::framework::menuSubscript, cmd::subscript, false},
    {0, 0, false},
    {ids::framework::menuSpecialCharacter, cmd::special, false},
};

bool rowEnabled(const TextEditor* editor, int16_t command) {
    // Cut and Copy need a selection here, although copyEditorToClipboard itself would take the
    // whole text for an empty one.
    if (command == cmd::cut || command == cmd::copy) return editor->anchor.offset != editor->cursor.offset;
    if (command == cmd::paste) return canPasteIntoEditor(kCopyAll) != 0;
    return true;
}

void openSearchFor(TextEditor* editor) {
    SearchRequest* request = getSharedSearchRequest();
    request->position = editor->anchor.offset;
    // Clears bit 0 and bits 4 to 8 and keeps the others, so part of the settings from the previous
    // search survives.
    request->flags = static_cast<uint16_t>(request->flags & 0xFE0E);
    openSearchDialog(request, 1);
}

} // namespace

int16_t runEditorContextMenu(QplWindow* window, TextEditor* editor, const QplMouseEvent* event, int16_t editing) {
    PopupMenu* menu = createPopupMenu();
    if (!menu) return 0;
    for (const MenuRow& row : kMenuRows) {
        if (row.editingOnly && !editing) continue;
        char text[80] = "---";
        if (row.text) copyResString(row.text, text, sizeof text);
        if (!addPopupMenuItem(menu, 0, text, row.command, rowEnabled(editor, row.command) ? 1 : 0)) {
            destroyPopupMenu(menu);
            return 0;
        }
    }
    int32_t x = event->x - 16, y = event->y + 16;
    mapWindowPoint(nullptr, window, &x, &y);
    const auto command = static_cast<int16_t>(runPopupMenu(menu, static_cast<int16_t>(x), static_cast<int16_t>(y)));
    destroyPopupMenu(menu);
    // Covers a cancelled menu and the separators, whose command is 0.
    if (command <= 0) return 0;
    const bool whole = command == cmd::font || command == cmd::colour || command == cmd::normal ||
                       command == cmd::subscript || command == cmd::superscript;
    // For font, colour and script an empty selection means the whole text. Selecting it here,
    // before the command runs, keeps getCommandRange from picking just the word at the cursor: in
    // a text of 20 characters the range becomes 0 to 20. Paragraph is left out and works from the
    // cursor.
    if (whole && editor->anchor.offset == editor->cursor.offset) {
        const TextPos anchor{0, 0}, cursor{editor->length, 0};
        setEditorSelection(editor, &anchor, &cursor, 0, 0);
    }
    switch (command) {
        case cmd::cut: cutEditorSelection(editor, kCopyAll); break;
        case cmd::copy: copyEditorToClipboard(editor, kCopyAll); break;
        case cmd::paste: pasteIntoEditor(editor, kCopyAll); break;
        case cmd::font: editSelectionFont(&menuColourModel, editor); break;
        case cmd::colour: editSelectionColour(&menuColourModel, editor); break;
        case cmd::paragraph: editSelectionParagraph(editor); break;
        case cmd::normal: setSelectionScript(editor, kScriptNormal); break;
        case cmd::subscript: setSelectionScript(editor, kScriptSubscript); break;
        case cmd::superscript: setSelectionScript(editor, kScriptSuperscript); break;
        case cmd::special: insertSpecialChar(editor, editing ? 0 : 1); break;
        case cmd::search: openSearchFor(editor); break;
        default: break;
    }
    beginHostDrawing(editor);
    // Tells that a command was chosen, not that it changed the text: a dialog cancelled afterwards
    // still gives 1.
    return 1;
}
