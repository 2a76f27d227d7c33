// Registration of the window system's own classes.
#include "platform/win/controls.h"
#include "platform/win/frame.h"
#include "platform/win/frame_layout.h"
#include "platform/win/internal.h"
#include "platform/win/control_common.h"
#include "platform/win/menu_data.h"

namespace win {

// Registers the window system's own classes in one && chain, which stops at the first failure and
// answers false, leaving the classes after it unregistered. The classes named here clip their
// siblings; the frame also clips its children, and the menu adds cs::saveBits.
bool registerSystemClasses() {
    constexpr uint32_t clip = cs::clipSiblings;
    return registerClass(kFrameClass, frameWindowProc, cs::clipChildren | clip, 1) &&
           registerClass(kTitleBarClass, titleBarProc, clip, 1) && registerClass(kSysMenuClass, sysMenuProc, clip, 1) &&
           registerClass(kMinMaxClass, minMaxProc, clip, 1) && registerClass(kScrollBarClass, scrollBarProc, clip, 1) &&
           registerClass("#msgbox", messageBoxProc, clip, 1) &&
           registerClass(kMenuClass, menuWindowProc, clip | cs::saveBits, kControlWords) && registerControlClasses();
}

} // namespace win
