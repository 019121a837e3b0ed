#pragma once

#include <Proceso.h>
#include <cstdio>
#include <optional>
#include <vector>

// Runs hyperfine 9 times over each command with the given options and commands, and gives the times
// of each command in the order given; nothing, once hyperfine's output is printed, when it fails.
inline std::optional<std::vector<std::vector<double>>> medirConHyperfine (const juce::StringArray& argumentos,
                                                                          const juce::File& json, int minutos)
{
    juce::StringArray linea { "hyperfine", "--style", "none", "--runs", "9", "--export-json", json.getFullPathName() };
    linea.addArray (argumentos);
    Proceso hyperfine (linea);

    if (! hyperfine.esperarFin (minutos * 60 * 1000) || hyperfine.codigo() != 0)
    {
        std::printf ("hyperfine failed:\n%s\n", hyperfine.salida().toRawUTF8());
        return std::nullopt;
    }

    const auto resultados = juce::JSON::parse (json);
    std::vector<std::vector<double>> tiempos;

    for (const auto& orden : *resultados["results"].getArray())
    {
        tiempos.emplace_back();

        for (const auto& t : *orden["times"].getArray())
            tiempos.back().push_back ((double) t);
    }

    return tiempos;
}
