#pragma once

// Resident memory of this process (Linux), in MB: now, and the peak since the last resetPeak().
// Freed heap is handed back to the system first, so "now" is what is really in use.
struct ResidentMemory
{
    long now = 0;
    long peak = 0;
};

ResidentMemory residentMemory();
void resetPeakMemory();

// Minor page faults of this process so far: memory touched for the first time.
long minorPageFaults();
