#pragma once
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

// Best of `runs` wall-clock times of `work`, in seconds (the least disturbed run); `before` runs
// ahead of each, untimed.
template <typename Work, typename Before> double bestSeconds(int runs, Work work, Before before)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        before();
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

template <typename Work> double bestSeconds(int runs, Work work)
{
    return bestSeconds(runs, work, [] {});
}
