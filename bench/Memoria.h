/*
 * Reads this process's resident memory from the kernel, the peak through getrusage and the present
 * figure from procfs.
 */
#pragma once

#include <juce_core/juce_core.h>
#include <sys/resource.h>

// Peak and current resident memory of this process, in MiB.
inline double picoResidenteMiB()
{
    rusage uso {};
    getrusage (RUSAGE_SELF, &uso);
    // Linux gives ru_maxrss in KiB, so 2048 becomes 2.0.
    return (double) uso.ru_maxrss / 1024.0;
}

inline double residenteMiB()
{
    juce::StringArray lineas;
    juce::File ("/proc/self/status").readLines (lineas);

    for (const auto& l : lineas)
        if (l.startsWith ("VmRSS:"))
            return l.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() / 1024.0;

    return 0.0;
}

