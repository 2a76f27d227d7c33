// Registration of the window system's own classes.
#include "platform/win/controls.h"
#include "platform/win/frame.h"
#include "platform/win/frame_layout.h"
#include "platform/win/internal.h"
#include "platform/win/control_common.h"
#include "platform/win/menu_data.h"

namespace win {

bool registerSystemClasses() {
    constexpr uint32_t clip = cs::clipSiblings;
    return registerClass(frameClass, frameWindowProc, cs::clipChildren | clip, 1) &&
           registerClass(titleBarClass, titleBarProc, clip, 1) &&
           registerClass(sysMenuClass, sysMenuProc, clip, 1) &&
           registerClass(minMaxClass, minMaxProc, clip, 1) &&
           registerClass(scrollBarClass, scrollBarProc, clip, 1) &&
           registerClass("#msgbox", messageBoxProc, clip, 1) &&
           registerClass(menuClass, menuWindowProc, clip | cs::saveBits, controlWords) &&
           registerControlClasses();
}

} // namespace win
