// Keys that the view's tracking handlers (drags, rubber band, creation
// tools) answer.
#pragma once

#include "framework/windows/windowmessages.h"

// Esc, whether it arrives as the named key or as its character.
inline bool isEscapeKey(const QplKeyEvent* key) {
    if (!key) return false;
    return (key->kind == qplkey::named && key->code == qplkey::esc) ||
           (key->kind == qplkey::character && key->code == 27);
}
