#pragma once

// Resident memory of this process (Linux), in MB: now, and the peak since the last resetPeakMemory().
struct ResidentMemory
{
    long now = 0;
    long peak = 0;
};

ResidentMemory residentMemory();
// Hands freed heap back to the system first, so that the next "now" is what is really in use.
void resetPeakMemory();

// Minor page faults of this process so far: memory touched for the first time.
long minorPageFaults();
