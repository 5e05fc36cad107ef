#pragma once
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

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

// Median, least and most of `runs` wall-clock times of `work`, in seconds.
struct Spread
{
    double median, least, most;
};

template <typename Work> Spread spreadSeconds(int runs, Work work)
{
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    return {seconds[seconds.size() / 2], seconds.front(), seconds.back()};
}
