/*
 * Answers a command state query from the command number in mp1; 97 is passed on to the view's
 * handler and counts as enabled when the view has none.
 */
#include "graph/editor/tools/modaltoolcommands.h"

#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"

int32_t getModalToolCommandState(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    switch (mp1) {
        case 50:
        case 52:
        case 53:
        case 91:
        case 92:
        case 93:
        case 94:
        case 95:
        case 101: return cmdstate::enabled;
        case 97: return view->handler ? view->handler(view, msg, mp1, mp2) : cmdstate::enabled;
        default: return 0;
    }
}
