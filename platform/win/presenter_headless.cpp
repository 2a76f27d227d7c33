// The headless presenter: the desktop image stays in memory; input comes
// from win::test.
#include "platform/win/presenter.h"

namespace win {

namespace {

bool openHeadless(int32_t, int32_t) { return true; }
void closeHeadless() {}
int noEventFd() { return -1; }
void noEvents() {}
void presentNothing(const gpi::Region&) {}
void showNoPointer(Pointer) {}
void recordTone(int32_t frequency, int32_t duration) { headlessTones().push_back({frequency, duration}); }

} // namespace

const PresenterOps kHeadlessPresenter = {
    .name = "headless",
    .open = openHeadless,
    .close = closeHeadless,
    .eventFd = noEventFd,
    .readEvents = noEvents,
    .present = presentNothing,
    .showPointer = showNoPointer,
    .beep = recordTone,
};

std::vector<Tone>& headlessTones() {
    static std::vector<Tone> tones;
    return tones;
}

} // namespace win
