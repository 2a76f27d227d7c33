// The macro's terminal: what SAY writes and what the interpreter reports
// goes into message boxes, and PULL reads a line from a small form.
#include <cstdio>
#include <cstring>
#include <string>

#include "automation/rexxcarry.h"
#include "automation/rexxmacro.h"
#include "framework/windows/systembox.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "platform/os/cp850.h"
#include "platform/win/queue.h"
#include "platform/win/system.h"
#include "platform/win/unattended.h"

namespace {

// Global: the installed table of the macro's boxes (a test's recorder).
const RexxTerminalOps* terminal = nullptr;
// Global: the error texts shown, and the file name they show as another.
size_t errorTexts = 0;
std::string errorFileName, errorShownName;

constexpr const char* kInputResource = "RSCQPL";
constexpr int kInputTemplate = 4;
constexpr int16_t kInputFormFlags = 5;
constexpr int16_t kInputItem = 2;
constexpr int kMaxInputLine = 255;

std::string textOf(const RXSTRING& s) { return RXSTRPTR(s) ? std::string(RXSTRPTR(s), RXSTRLEN(s)) : std::string(); }

// Nobody can answer the form: no window system, boxes answered at once, or
// the headless presenter with no scripted input waiting. The line is empty.
bool answersAtOnce() {
    if (!win::isWindowSystemRunning() || win::areBoxesUnattended() || isRexxMacroAbandoned()) return true;
    return win::activePresenter() == win::PresenterKind::headless && !win::hasPendingInput();
}

// The input line into the interpreter's buffer (its own, or one of the
// interpreter's memory when it is too small).
bool giveLine(RXSTRING& out, const char* line, size_t length) {
    if (!out.strptr || out.strlength < length) {
        char* memory = static_cast<char*>(RexxAllocateMemory(length + 1));
        if (!memory) return false;
        out.strptr = memory;
    }
    if (length) std::memcpy(out.strptr, line, length);
    out.strlength = length;
    return true;
}

// The line PULL reads, asked for in the GUI thread.
struct AskedLine {
    char line[kMaxInputLine + 1] = "";
    bool asked = false; // false: the form could not open
};

void askLine(void* context) {
    auto* asked = static_cast<AskedLine*>(context);
    asked->asked = true;
    if (answersAtOnce()) return;
    QplForm form{};
    if (!openForm(&form, kInputResource, kInputTemplate, nullptr, kInputFormFlags)) {
        asked->asked = false;
        return;
    }
    setFormItemLimit(&form, kInputItem, kMaxInputLine);
    setFormItemText(&form, kInputItem, "");
    // Whichever button closes the form, the line is what the field holds.
    runForm(&form, kInputItem);
    if (getFormItemText(&form, kInputItem, asked->line, sizeof asked->line) < 0) asked->line[0] = '\0';
    closeForm(&form);
}

LONG readTerminalLine(RXSIOTRD_PARM* parameters) {
    AskedLine asked;
    if (!carryToGuiThread(askLine, &asked) || !asked.asked) return RXEXIT_NOT_HANDLED;
    asked.line[kMaxInputLine] = '\0';
    return giveLine(parameters->rxsiotrd_retc, asked.line, std::strlen(asked.line)) ? RXEXIT_HANDLED
                                                                                    : RXEXIT_NOT_HANDLED;
}

// A text of the macro shown in the GUI thread.
struct CarriedText {
    const char* title;
    const char* text;
};

void showCarriedText(void* context) {
    const auto* shown = static_cast<const CarriedText*>(context);
    showRexxText(shown->title, shown->text);
}

void showInGuiThread(const char* title, const std::string& text) {
    CarriedText shown{title, text.c_str()};
    carryToGuiThread(showCarriedText, &shown);
}

} // namespace

void setRexxTerminalOps(const RexxTerminalOps* ops) { terminal = ops; }

void showRexxText(const char* title, const char* text) {
    // Without the program's window no box can show: standard error, as
    // without a display.
    if (isRexxMacroAbandoned())
        std::fprintf(stderr, "%s %s\n", title, os::cp850ToUtf8(text ? text : "").c_str());
    else if (terminal && terminal->showText)
        terminal->showText(title, text);
    else
        showTitledBox(title, text);
}

size_t countRexxErrorTexts() { return errorTexts; }

void setRexxErrorName(const std::string& fileName, const std::string& shownName) {
    errorFileName = fileName;
    errorShownName = shownName;
}

namespace {

// A function the macro calls that is neither built in nor one of its own nor
// registered: the interpreter would run its name with the arguments as a
// command of the system's shell, so that a mistyped name reaches the shell.
// It is reported as not found instead (error 43, naming it, at its line).
// Commands stay what ADDRESS SYSTEM runs, on purpose.
LONG refuseUnknownFunction(RXFNCCAL_PARM* call) {
    if (!call->rxfnc_name) return RXEXIT_NOT_HANDLED;
    const std::string name(reinterpret_cast<const char*>(call->rxfnc_name), call->rxfnc_namel);
    if (RexxQueryFunction(name.c_str()) == RXFUNC_OK) return RXEXIT_NOT_HANDLED;
    call->rxfnc_flags.rxffnfnd = 1;
    return RXEXIT_HANDLED;
}

} // namespace

LONG APIENTRY handleRexxExit(LONG exitFunction, LONG subfunction, PEXIT parameters) {
    if (!parameters) return RXEXIT_NOT_HANDLED;
    if (exitFunction == RXFNC && subfunction == RXFNCCAL)
        return refuseUnknownFunction(reinterpret_cast<RXFNCCAL_PARM*>(parameters));
    if (exitFunction != RXSIO) return RXEXIT_NOT_HANDLED;
    switch (subfunction) {
        case RXSIOSAY:
            showInGuiThread("REXX SAY:", textOf(reinterpret_cast<RXSIOSAY_PARM*>(parameters)->rxsio_string));
            return RXEXIT_HANDLED;
        case RXSIOTRC: {
            std::string text = textOf(reinterpret_cast<RXSIOTRC_PARM*>(parameters)->rxsio_string);
            if (!errorFileName.empty())
                for (size_t at = text.find(errorFileName); at != std::string::npos;
                     at = text.find(errorFileName, at + errorShownName.size()))
                    text.replace(at, errorFileName.size(), errorShownName);
            ++errorTexts;
            showInGuiThread("REXX ERROR:", text);
            return RXEXIT_HANDLED;
        }
        case RXSIOTRD: return readTerminalLine(reinterpret_cast<RXSIOTRD_PARM*>(parameters));
        default: return RXEXIT_NOT_HANDLED;
    }
}
