// A headless window system with the form class and the test templates of
// resources/testforms compiled into a library of their own; a call-back that
// records what it sees and answers as the test says.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "framework/windows/form.h"
#include "framework/windows/formevents.h"
#include "framework/windows/formitems.h"
#include "framework/windows/formwindowops.h"
#include "framework/windows/smallcontrols.h"
#include "platform/win/controls.h"
#include "platform/win/input.h"
#include "platform/win/system.h"
#include "platform/win/test.h"
#include "platform/win/window.h"
#include "testlibrary.h"

// Item ids of TESTFORM (pre-order of resources/testforms/forms.txt).
namespace tf {
constexpr int16_t name = 3, check = 4, three = 5, group = 6, red = 8, green = 9, blue = 10, spin = 12, list = 13,
                  combo = 14, mle = 15, user = 16, image1 = 17, image2 = 18, toggle = 19, centred = 20, infoBar = 21,
                  ok = 22, cancel = 23, apply = 24, test = 25, userButton = 26, dots = 27;
} // namespace tf

inline std::string readTestForms() {
    std::ifstream in(QAVO_FIXTURES "/../../resources/testforms/forms.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Calls seen by the recording call-back, and how it answers.
struct CallbackLog {
    std::vector<int16_t> seen;
    std::function<int16_t(QplForm*, int16_t)> answer;
};
inline CallbackLog& callbackLog() {
    static CallbackLog log;
    return log;
}
inline int16_t recordingCallback(QplForm* form, int16_t item) {
    callbackLog().seen.push_back(item);
    return callbackLog().answer ? callbackLog().answer(form, item) : item;
}

// A form closed when it goes out of scope.
struct ScopedForm {
    QplForm f{};
    ~ScopedForm() { closeForm(&f); }
    QplForm* operator->() { return &f; }
    QplForm* get() { return &f; }
};

class FormTest : public ::testing::Test {
protected:
    std::unique_ptr<TestLibrary> lib;
    void SetUp() override {
        callbackLog() = {};
        ASSERT_TRUE(win::initWindowSystem(win::PresenterKind::headless, 1024, 768));
        ASSERT_EQ(registerFormClass(), 1);
        lib = std::make_unique<TestLibrary>(readTestForms());
        ASSERT_EQ(lib->opened, 1);
    }
    void TearDown() override {
        lib.reset();
        win::termWindowSystem();
        freeModalStack();
        setUserItemContextOps(nullptr);
        setFormWindowOps(nullptr);
        callbackLog() = {};
    }
    // Opens TESTFORM (titled) with the recording call-back.
    void openTestForm(ScopedForm& form, QplFormCallback cb = recordingCallback) {
        ASSERT_EQ(openForm(form.get(), "TESTFORM", 0, cb, formflag::titled), 1);
    }
    static win::Point centreOf(QplForm* form, int16_t id) {
        win::Hwnd h = formItemWindow(form, id);
        win::Bounds r = win::windowRect(h);
        return win::test::toDesktop(h, {r.right / 2, r.top / 2});
    }
};
