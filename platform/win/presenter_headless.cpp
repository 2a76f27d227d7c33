// The headless presenter: the desktop image stays in memory; input comes
// from win::test.
#include "platform/win/presenter.h"

namespace win {

namespace {

// The desktop of a size left to the presenter.
constexpr int32_t kHeadlessWidth = 1024, kHeadlessHeight = 768;

bool openHeadless(int32_t* w, int32_t* h) {
    if (*w <= 0 || *h <= 0) {
        *w = kHeadlessWidth;
        *h = kHeadlessHeight;
    }
    return true;
}
void closeHeadless() {}
int noEventFd() { return -1; }
void noEvents() {}
void countPresent(const gpi::Region&) { ++headlessPresents(); }
void showNoPointer(Pointer) {}
void recordTone(int32_t frequency, int32_t duration) { headlessTones().push_back({frequency, duration}); }

} // namespace

const PresenterOps kHeadlessPresenter = {
    .name = "headless",
    .open = openHeadless,
    .close = closeHeadless,
    .eventFd = noEventFd,
    .readEvents = noEvents,
    .present = countPresent,
    .showPointer = showNoPointer,
    .beep = recordTone,
};

int32_t& headlessPresents() {
    static int32_t presents = 0;
    return presents;
}

std::vector<Tone>& headlessTones() {
    static std::vector<Tone> tones;
    return tones;
}

} // namespace win
