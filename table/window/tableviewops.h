// The view's slots of the table model's window operations.
#pragma once

struct TableWindowOps;

// Fills the slots invalidate, areaRect, updateScrollRange, measureMarkup and
// relayout of `ops` with the table view's functions; the other slots are
// left as they are.
void fillTableViewOps(TableWindowOps* ops);
