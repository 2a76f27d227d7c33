// Form item texts, numbers and spin values.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/windows/formitems.h"
#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "framework/base/numbers.h"
#include "platform/win/controls.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

// A request of code 101: where the control copies its text.
struct ControlTextRequest {
    char* buffer;
    // Both callers pass one byte less than they own, so the closing zero, which they write
    // themselves, has room behind the control's text.
    int32_t size;
    intptr_t extra;
};

// Guards each use of items[id] below. lastItem is itself a valid index: with lastItem 4, ids 0 to
// 4 pass and 5 fails.
bool validFormTextItem(const QplForm* form, int16_t id) {
    return form && form->items && id >= 0 && id <= form->lastItem;
}

// Writes text into a template string of fixed width (its current length).
void writeFixedWidth(char* target, const char* text) {
    // The string's present length is its capacity, so text is cut or padded with spaces to exactly
    // that many characters. With a width of 5, "OK" is stored as "OK   " and "Cancel" as "Cance".
    // The width therefore stays the same through repeated calls.
    int width = static_cast<int>(std::strlen(target));
    std::string padded(static_cast<size_t>(width) + 1, '\0');
    std::snprintf(padded.data(), padded.size(), "%-*.*s", width, width, text ? text : "");
    // Copies the characters without a zero; the target's own closing zero stays where it was.
    std::memcpy(target, padded.data(), static_cast<size_t>(width));
}

std::string shownButtonText(const char* text) {
    std::string s = text;
    size_t at = s.find('[');
    // Only the first bracket changes: "[Save" is shown as "~Save". The stored template keeps its
    // bracket, since this works on a copy.
    if (at != std::string::npos) s[at] = '~';
    return s;
}

std::string shownStaticText(const char* text) {
    std::string s = text;
    size_t at = s.find('[');
    // A single first bracket is dropped, but a doubled one stays whole: "a[b" is shown as "ab",
    // "a[[b" unchanged. The size test keeps a bracket at the very end from being compared with a
    // character past it.
    if (at != std::string::npos && !(at + 1 < s.size() && s[at + 1] == '[')) s.erase(at, 1);
    return s;
}

void setWindowTextOf(QplForm* form, int16_t id, const std::string& text) {
    // An item without a window is passed over silently, so callers still succeed once their stored
    // text has changed.
    if (win::Hwnd h = formItemWindow(form, id)) win::setWindowText(h, text);
}

int16_t setEntryText(QplForm* form, int16_t id, QplEntryData* e, const char* text) {
    int32_t length = static_cast<int32_t>(std::strlen(text));
    int32_t oldLength = e->text ? static_cast<int32_t>(std::strlen(e->text)) : 0;
    int32_t size = std::max<int32_t>(length + 1, e->bufferSize);
    // The present room is taken as the larger of bufferSize and the old text with its zero. With
    // bufferSize 10 and an old text of 3 characters, 9 characters fit in place, while 10 need 11
    // bytes and a larger block.
    if (length + 1 > std::max<int32_t>(oldLength + 1, e->bufferSize)) {
        auto* grown = static_cast<char*>(reallocMem(e->text, size, oldLength + 1));
        if (!grown) {
            alertMessage(ids::framework::outOfMemory);
            return 0;
        }
        // The item takes the new block only after the null check, so when memory runs out it keeps
        // its old pointer and the window its old text.
        e->text = grown;
    }
    std::memcpy(e->text, text, static_cast<size_t>(length) + 1);
    setWindowTextOf(form, id, e->text);
    return 1;
}

// Multi-line texts get CR LF line ends unless every line feed already follows a CR.
int16_t setMultiLineText(QplForm* form, int16_t id, const char* text) {
    std::string converted = text;
    const char* last = std::strrchr(text, '\n');
    // The last line feed decides for the whole text: "a\nb" becomes "a\r\nb", while "a\r\nb" goes
    // out as it is. The pointer comparison comes first because a line feed at the very start has
    // no character before it.
    if (last && (last == text || last[-1] != '\r')) {
        converted.clear();
        for (const char* p = text; *p; ++p) {
            if (*p == '\n') converted += '\r';
            converted += *p;
        }
    }
    setWindowTextOf(form, id, converted);
    return 1;
}

} // namespace

// Picks the storage by kind and subkind: controls get message 100, entries a buffer that can grow,
// buttons and static texts a fixed-width template, and multi-line items only their window. Answers
// 0 when nothing matches.
int16_t setFormItemText(QplForm* form, int16_t id, const char* text) {
    if (!validFormTextItem(form, id)) return 0;
    if (!text) text = "";
    QplFormItem& it = form->items[id];
    int kind = itemKind(it), sub = itemSubkind(it);
    if (kind == itemKindCaption) return 0;
    if (kind == itemKindControl)
        return static_cast<int16_t>(sendFormControl(form, id, 100, reinterpret_cast<intptr_t>(text), 0));
    if ((sub == itemEntry || sub == itemBoxEntry) && it.data)
        return setEntryText(form, id, static_cast<QplEntryData*>(it.data), text);
    if (sub == itemButton && kind != itemKindUser && kind != itemKindSpin && it.data) {
        writeFixedWidth(static_cast<char*>(it.data), text);
        // The window text is made from the padded template, not from the argument, so both show
        // the same cut.
        setWindowTextOf(form, id, shownButtonText(static_cast<char*>(it.data)));
        return 1;
    }
    if (sub == itemString && it.data) {
        writeFixedWidth(static_cast<char*>(it.data), text);
        setWindowTextOf(form, id, shownStaticText(static_cast<char*>(it.data)));
        return 1;
    }
    if ((sub == itemText || sub == itemBoxText) && it.data) {
        auto* rec = static_cast<QplTextRecord*>(it.data);
        writeFixedWidth(rec->text, text);
        setWindowTextOf(form, id, shownStaticText(rec->text));
        return 1;
    }
    if (kind == 39 && (sub == 20 || sub == 25)) return setMultiLineText(form, id, text);
    return 0;
}

// Unlike setFormItemText, this hands the item, a null text and the format straight to the
// control's message, without checking them here.
int16_t setControlText(QplForm* form, int16_t id, const char* text, const void* format) {
    return static_cast<int16_t>(
        sendFormControl(form, id, 100, reinterpret_cast<intptr_t>(text), reinterpret_cast<intptr_t>(format)));
}

int16_t setFormItemLimit(QplForm* form, int16_t id, int32_t limit) {
    if (!validFormTextItem(form, id)) return 0;
    const QplFormItem& it = form->items[id];
    int kind = itemKind(it), sub = itemSubkind(it);
    if (kind == itemKindControl) return static_cast<int16_t>(sendFormControl(form, id, 102, limit, 0));
    win::Hwnd h = formItemWindow(form, id);
    if (!h) return 0;
    if (sub == itemEntry || sub == itemBoxEntry)
        return static_cast<int16_t>(win::sendMessage(h, win::em::setTextLimit, limit, 0));
    if (kind == 39 && (sub == 20 || sub == 25))
        return static_cast<int16_t>(win::sendMessage(h, win::mlm::setTextLimit, limit, 0));
    return 0;
}

int32_t getControlTextLength(QplForm* form, int16_t id, intptr_t extra) {
    // Stays 0 when the control does not write a length, so callers see an empty text.
    int32_t length = 0;
    sendFormControl(form, id, 103, reinterpret_cast<intptr_t>(&length), extra);
    return length;
}

int32_t getFormItemTextLength(QplForm* form, int16_t id) {
    if (!validFormTextItem(form, id)) return 0;
    const QplFormItem& it = form->items[id];
    if (itemKind(it) == itemKindControl) return getControlTextLength(form, id, 0);
    win::Hwnd h = formItemWindow(form, id);
    if (!h) return 0;
    if (itemKind(it) == 39) return static_cast<int32_t>(win::sendMessage(h, win::mlm::queryFormatTextLength, 0, 0));
    // Other items answer 0 even when their window has text; getFormItemText does not make this
    // distinction.
    if (it.flags & itemflag::editable) return static_cast<int32_t>(win::windowText(h).size());
    return 0;
}

int32_t getFormItemText(QplForm* form, int16_t id, char* buffer, int size) {
    // A negative size stands for 80, so such a caller must own at least 80 bytes.
    if (size < 0) size = 80;
    if (!buffer || size == 0) return 0;
    // Ended before the item is checked, so a bad id or a missing window still leaves a readable
    // empty string. getFormItemNumber and the integer readers rely on this.
    buffer[0] = 0;
    if (!validFormTextItem(form, id)) return 0;
    if (itemKind(form->items[id]) == itemKindControl) {
        // The control fills at most size - 1 characters: the last byte stays
        // for the closing zero, whatever the control writes.
        ControlTextRequest request{buffer, size - 1, 0};
        if (size > 1) sendFormControl(form, id, 101, reinterpret_cast<intptr_t>(&request), 0);
        buffer[size - 1] = 0;
        return static_cast<int32_t>(std::strlen(buffer));
    }
    win::Hwnd h = formItemWindow(form, id);
    if (!h) return 0;
    std::string text = win::windowText(h);
    // Cuts without notice: a text of 100 characters read into 81 bytes yields 80, and the answer
    // is the number copied, not the full length.
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int32_t>(n);
}

int16_t getControlTextAlloc(QplForm* form, int16_t id, char** owned, intptr_t extra) {
    // The length query and the copy request carry the same extra value, so the block is measured
    // for the same request that fills it.
    int32_t length = getControlTextLength(form, id, extra);
    auto* block = static_cast<char*>(allocMem(length + 1));
    if (!block) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    // A control that copies nothing thus leaves an empty string instead of unset memory.
    block[0] = 0;
    ControlTextRequest request{block, length, extra};
    sendFormControl(form, id, 101, reinterpret_cast<intptr_t>(&request), 0);
    block[length] = 0;
    // The old block goes only after the new one is filled, so a failed allocation leaves the
    // caller's text in place. The caller must set *owned before the first call, because it is
    // freed here.
    freeMem(*owned);
    *owned = block;
    return 1;
}

int16_t fetchControlText(QplForm* form, int16_t id, char** owned) { return getControlTextAlloc(form, id, owned, 0); }

double getFormItemNumber(QplForm* form, int16_t id) {
    char text[81];
    getFormItemText(form, id, text, sizeof text);
    return numberFromText(text);
}

int16_t setFormItemNumber(QplForm* form, int16_t id, const char* format, double value) {
    char text[100];
    // The format must take exactly one double. Results longer than 99 characters are cut.
    std::snprintf(text, sizeof text, format, value);
    return setFormItemText(form, id, text);
}

// Changes only the stored range; the control's limits are sent by setFormItemInt.
int16_t setFormSpinRange(QplForm* form, int16_t id, int16_t minimum, int16_t maximum) {
    if (!validFormTextItem(form, id) || itemKind(form->items[id]) != itemKindSpin || !form->items[id].data) return 0;
    auto* spin = static_cast<QplSpinData*>(form->items[id].data);
    spin->minimum = minimum;
    spin->maximum = maximum;
    return 1;
}

int16_t setFormItemInt(QplForm* form, int16_t id, int32_t value) {
    if (!validFormTextItem(form, id)) return 0;
    QplFormItem& it = form->items[id];
    if (itemKind(it) == itemKindSpin && it.data) {
        auto* spin = static_cast<QplSpinData*>(it.data);
        // The upper bound is raised to the minimum if it lies below it, as std::clamp requires
        // ordered bounds. A range of 1 to 10 turns 15 into 10; a reversed range of 5 to 1 gives 5.
        int32_t clamped = std::clamp<int32_t>(value, spin->minimum, std::max(spin->minimum, spin->maximum));
        // Stored before the window is looked up, so the value is kept even when the answer is 0
        // for want of a window.
        spin->value = static_cast<int16_t>(clamped);
        win::Hwnd h = formItemWindow(form, id);
        if (!h) return 0;
        // Limits go before the value, so that the control already has the new range when the value
        // arrives.
        win::sendMessage(h, win::spbm::setLimits, spin->maximum, spin->minimum);
        win::sendMessage(h, win::spbm::setCurrentValue, clamped, 0);
        return 1;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%li", static_cast<long>(value));
    return setFormItemText(form, id, text);
}

int16_t readFormItemInRange(QplForm* form, int16_t id, int32_t minimum, int32_t maximum, int32_t* value) {
    if (!validFormTextItem(form, id)) return 0;
    char text[81];
    getFormItemText(form, id, text, sizeof text);
    const char* start = text;
    while (*start == ' ') ++start;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    const long number = std::strtol(start, &end, 10);
    while (end && *end == ' ') ++end;
    // The whole text must be one number, apart from spaces around it. For a range of 1 to 20, " 12
    // " passes, while "", "12x" and "25" bring the message and return the focus to the item.
    // *value is written only on success.
    if (end != start && end && !*end && errno == 0 && number >= minimum && number <= maximum) {
        *value = static_cast<int32_t>(number);
        return 1;
    }
    showMessage(ids::framework::numberOutOfRange, 1, static_cast<int>(minimum), static_cast<int>(maximum));
    focusFormItem(form, id, 0, -1);
    return 0;
}

int32_t getFormItemInt(QplForm* form, int16_t id) {
    if (!validFormTextItem(form, id)) return 0;
    QplFormItem& it = form->items[id];
    if (itemKind(it) == itemKindSpin && it.data) {
        auto* spin = static_cast<QplSpinData*>(it.data);
        win::Hwnd h = formItemWindow(form, id);
        // The stored value is the fallback when the item has no window.
        int32_t value = spin->value;
        if (h) win::sendMessage(h, win::spbm::queryValue, reinterpret_cast<win::MsgParam>(&value), 0);
        if (value < spin->minimum || value > spin->maximum) {
            value = std::clamp<int32_t>(value, spin->minimum, std::max(spin->minimum, spin->maximum));
            // Writes the corrected number back, so the control shows what the caller receives.
            setFormItemInt(form, id, value);
        }
        spin->value = static_cast<int16_t>(value);
        return value;
    }
    char text[81];
    getFormItemText(form, id, text, sizeof text);
    // Text without a leading number gives 0 and "12x" gives 12, with no message. The clamp keeps a
    // wider long from wrapping when it is narrowed.
    return static_cast<int32_t>(std::clamp<long>(std::strtol(text, nullptr, 10), INT32_MIN, INT32_MAX));
}
