#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

// The figures of repeated measurements: the median, and a line with the least, the median and the most.
inline double mediana (std::vector<double> valores)
{
    std::sort (valores.begin(), valores.end());
    return valores.empty() ? 0.0 : valores[valores.size() / 2];
}

inline void imprimir (const char* etiqueta, std::vector<double> valores)
{
    std::sort (valores.begin(), valores.end());

    if (! valores.empty())
        std::printf ("%-40s %8.3f / %8.3f / %8.3f\n", etiqueta, valores.front(), mediana (valores), valores.back());
}
