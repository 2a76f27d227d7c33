// Steps played into a form's modal loop while the started program runs on
// the x11 presenter: each step runs at a tick of a timer, so that the form
// takes real input from the X server in between; and the step that grabs the
// form as the X server shows it once that equals what the desktop drew.
#pragma once
#include <chrono>
#include <functional>
#include <vector>

#include "framework/windows/form.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "tests/support/screenpicture.h"
#include "tests/support/x11_pump.h"
#include "tests/views/dialog_fixture.h"
#include "tests/views/formlayout.h"

// Xlib last: it defines macros that clash with names above.
#include "tests/shell/x11/xserverinput.h"

namespace x11test {

// A step answers false to be played again at the next tick.
using FormStep = std::function<bool(QplForm*)>;

struct FormScript {
    std::vector<FormStep> steps;
    size_t next = 0;
};
inline FormScript* gFormScript = nullptr;

inline win::MsgResult playFormStep(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg != win::msg::timer) return win::defWindowProc(hwnd, msg, mp1, mp2);
    static bool playing = false; // a step that pumps meets the next tick inside
    QplForm* form = runningForm();
    if (playing || !gFormScript || !form || gFormScript->next >= gFormScript->steps.size()) return 0;
    playing = true;
    if (gFormScript->steps[gFormScript->next](form)) ++gFormScript->next;
    playing = false;
    return 0;
}

// Runs `open` (which runs the form) with the steps played into it; its
// answer. `left` gets the number of steps not played.
template <typename Open>
auto runFormScript(std::vector<FormStep> steps, Open open, size_t* left) {
    if (!win::classProc("qavo-x11-form-script")) win::registerClass("qavo-x11-form-script", playFormStep, 0, 0);
    FormScript script{std::move(steps)};
    const win::Hwnd ticker = win::createWindow({.className = "qavo-x11-form-script"});
    gFormScript = &script;
    win::startTimer(ticker, 1, 20);
    const auto result = open();
    win::stopTimer(ticker, 1);
    win::destroyWindow(ticker);
    gFormScript = nullptr;
    *left = script.steps.size() - script.next;
    return result;
}

// A step that grabs the running form's frame as the X server shows it, once
// that is what the desktop drew (or after about seven seconds). The form is
// laid out as the user meets it, with the texts and controls its code set
// up: no control over another or outside the window, no text cut, every
// field framed on all four sides.
inline FormStep grabFormStep(Display* x, ::Window qavo, screenpicture::Picture* shot) {
    return [x, qavo, shot, tries = 0](QplForm* f) mutable {
        win::test::processPending();
        const win::Bounds r = win::windowRect(f->frame);
        const int32_t w = r.right - r.left, h = r.top - r.bottom;
        *shot = grabbedWindow(x, qavo, f->frame, w, h);
        const screenpicture::Picture drawn = screenpicture::clientPicture(f->frame, w, h);
        if (screenpicture::pixelsDifferent(*shot, drawn) == 0 || ++tries > 150) {
            EXPECT_EQ(formlayout::findLayoutFaults(f), "") << f->resourceName << " " << f->templateIndex << " as shown";
            EXPECT_EQ(formlayout::findUnframedFields(f), "")
                << f->resourceName << " " << f->templateIndex << " as shown";
            return true;
        }
        pumpFor(std::chrono::milliseconds(50));
        return false;
    };
}

} // namespace x11test
