#pragma once

#include <vector>

// The rules of the task list that need no window: moving the selected rows and spreading a width
// change over the columns.

// One row taken out at `from` and put back in at `to`.
struct TRowMove {
    int from = 0;
    int to = 0;
};

// The moves that give the result of exchanging each selected row with its neighbour, one row after
// the other, and the selection afterwards.
struct TMovePlan {
    std::vector<TRowMove> moves;
    std::vector<bool> selected;
};

// Up: for each row from the second to the last, a selected row changes places with the row above
// and the selection goes with it. A selected top row stays where it is.
TMovePlan PlanMoveUp(const std::vector<bool>& selected);
// Down: the same from the last row but one to the first, with the row below.
TMovePlan PlanMoveDown(const std::vector<bool>& selected);

// The new width of a column of width `width` that takes `shareHundredths` hundredths of a width
// change `delta`, to the nearest pixel with halves going to the even pixel.
int GrownColumnWidth(int width, int shareHundredths, int delta);
