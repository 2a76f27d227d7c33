// Input for the file dialog in tests: a timer plays one step into each
// dialog that a command opens (the name typed and confirmed, or Esc), and a
// dialog beyond the steps is cancelled, so that no command waits for ever.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "views/fileselect.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "platform/win/input.h"
#include "platform/win/messages.h"
#include "platform/win/test.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "tests/support/timerscript.h"

// The dialog that runs: the form whose client holds the focus.
inline QplForm* focusedForm() {
    QplForm* f = nullptr;
    for (win::Hwnd h = win::queryFocus(); h && !f; h = win::parentOf(h)) f = formOfClient(h);
    return f;
}

// Runs `command` while the steps are played into the dialogs it opens, one
// step a dialog; the number of dialogs that came.
inline int runWithFileDialogs(const std::function<void()>& command,
                              const std::vector<std::function<void(QplForm*)>>& steps) {
    // The window system ends with each test's program: a script window each run.
    win::registerClass("fileDialogScript", timerscript::scriptProc, 0, 0);
    const win::Hwnd scripter = win::createWindow({.className = "fileDialogScript"});
    int dialogs = 0;
    timerscript::script.clear();
    for (const auto& step : steps)
        timerscript::script.push_back([&dialogs, step] {
            QplForm* f = focusedForm();
            if (!f) return false;
            ++dialogs;
            step(f);
            return true;
        });
    timerscript::script.push_back([&dialogs] {
        if (!focusedForm()) return false;
        ++dialogs;
        win::test::queueKey(win::vk::esc);
        return true;
    });
    timerscript::nextStep = 0;
    win::startTimer(scripter, 1, 20);
    command();
    win::stopTimer(scripter, 1);
    win::destroyWindow(scripter);
    timerscript::script.clear();
    return dialogs;
}

// A dialog step: the name typed into the file dialog and confirmed.
inline std::function<void(QplForm*)> typeFileName(const std::string& name) {
    return [name](QplForm* f) {
        setFormItemText(f, fileitem::name, name.c_str());
        win::test::queueKey(win::vk::enter);
    };
}
