#include "tasks/TaskListRules.h"

// Exchanging the rows of a run of selected rows a..b one after the other amounts to one move: the
// row above the run (or, for a run at the top, its own first row) goes below the run. The selection
// ends on the rows the run then covers, less its last row. Down is the mirror image.

TMovePlan PlanMoveUp(const std::vector<bool>& selected) {
    TMovePlan plan{{}, selected};
    const int count = static_cast<int>(selected.size());
    int row = 0;
    while (row < count) {
        if (!selected[static_cast<std::size_t>(row)]) {
            ++row;
            continue;
        }
        const int first = row;
        while (row + 1 < count && selected[static_cast<std::size_t>(row + 1)])
            ++row;
        const int last = row;
        ++row;
        if (first == last && first == 0)
            continue;
        const int from = first > 0 ? first - 1 : 0;
        plan.moves.push_back({from, last});
        for (int i = from; i < last; ++i)
            plan.selected[static_cast<std::size_t>(i)] = true;
        plan.selected[static_cast<std::size_t>(last)] = false;
    }
    return plan;
}

TMovePlan PlanMoveDown(const std::vector<bool>& selected) {
    TMovePlan plan{{}, selected};
    const int count = static_cast<int>(selected.size());
    int row = count - 1;
    while (row >= 0) {
        if (!selected[static_cast<std::size_t>(row)]) {
            --row;
            continue;
        }
        const int last = row;
        while (row - 1 >= 0 && selected[static_cast<std::size_t>(row - 1)])
            --row;
        const int first = row;
        --row;
        if (first == last && last == count - 1)
            continue;
        const int from = last < count - 1 ? last + 1 : last;
        plan.moves.push_back({from, first});
        for (int i = first + 1; i <= from; ++i)
            plan.selected[static_cast<std::size_t>(i)] = true;
        plan.selected[static_cast<std::size_t>(first)] = false;
    }
    return plan;
}

int GrownColumnWidth(int width, int shareHundredths, int delta) {
    // In hundredths of a pixel the share is exact, so halves are recognised as halves.
    const long long hundredths = 100LL * width + static_cast<long long>(shareHundredths) * delta;
    long long whole = hundredths / 100;
    long long rest = hundredths % 100;
    if (rest < 0) {
        rest += 100;
        --whole;
    }
    if (rest > 50 || (rest == 50 && whole % 2 != 0))
        ++whole;
    return static_cast<int>(whole);
}
