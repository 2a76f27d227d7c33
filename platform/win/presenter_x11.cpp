// placeholder
#include "platform/win/presenter.h"
namespace win {
namespace {
bool openX(int32_t, int32_t) { return false; }
void closeX() {}
int fdX() { return -1; }
void evX() {}
void presX(const gpi::Region&) {}
void ptrX(Pointer) {}
}
const PresenterOps x11Presenter = {"x11", openX, closeX, fdX, evX, presX, ptrX};
}
