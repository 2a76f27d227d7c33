// The sessions of the REXX function library. A script holds a small number
// from this table, never an address: numbers count up from 1 and are never
// handed out twice, so a number typed by the script, or the number of a
// session that has ended, finds nothing.
#pragma once
#include <cstdint>

struct PipeClientSession;

// Files the open client session and returns its number; 0 when the table
// can take no more (the session is then ended).
int32_t addRexxSession(PipeClientSession* s);
// The live session of a number, or null.
PipeClientSession* findRexxSession(int32_t handle);
// Takes the session out of the table and returns it (null when the number
// is not live); the caller ends it.
PipeClientSession* takeRexxSession(int32_t handle);
