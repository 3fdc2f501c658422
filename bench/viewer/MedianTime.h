// Times of work in milliseconds, and their median: one figure a passing
// spike of the machine does not move.
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

template <typename Work> double timedMs(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

inline double medianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Rounds of the work, each after its (untimed) preparation.
template <typename Work, typename Prepare> double medianMs(int rounds, Work work, Prepare prepare)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        times.push_back(timedMs(work));
    }
    return medianOf(std::move(times));
}

template <typename Work> double medianMs(int rounds, Work work)
{
    return medianMs(rounds, work, [] {});
}
