/*
 * Checks the conversion between UTC text and seconds since 1970 in both directions. A table fixes
 * which texts are read and which are refused, and a sweep of instants then writes each one and
 * reads it back.
 */
#include <base/Fecha.h>
#include <gtest/gtest.h>

TEST (Fecha, SoloLaFormaExactaEnUtcSeLee)
{
    struct Caso { const char* texto; std::optional<juce::int64> segundos; };
    // A refused text gives nullopt, not zero, since 0 is itself a valid answer: the first row.
    // 2000 is a leap year and 2100 is not, so 29 February 2100 is refused.
    const std::vector<Caso> casos {
        { "1970-01-01T00:00:00Z", 0 },
        { "2026-12-16T10:00:00Z", 1797415200 },
        { "2024-02-29T23:59:59Z", 1709251199 },
        { "2000-03-01T00:00:00Z", 951868800 },
        { "2025-02-29T00:00:00Z", std::nullopt },
        { "2100-02-29T00:00:00Z", std::nullopt },
        { "2026-13-01T00:00:00Z", std::nullopt },
        { "2026-12-16T24:00:00Z", std::nullopt },
        { "2026-12-16T10:60:00Z", std::nullopt },
        { "2026-12-16T10:00:60Z", std::nullopt },
        { "2026-12-00T10:00:00Z", std::nullopt },
        { "2026-12-16T10:00:00", std::nullopt },
        { "2026-12-16T10:00:00+00:00", std::nullopt },
        { "2026-12-16 10:00:00Z", std::nullopt },
        { "2026-12-16T10:00:00.000Z", std::nullopt },
        { "2026-1-16T10:00:00Z", std::nullopt },
        { "+026-12-16T10:00:00Z", std::nullopt },
        { "", std::nullopt },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.texto);
        EXPECT_EQ (gestor::leerFechaUtc (caso.texto), caso.segundos);

        if (caso.segundos)
        {
            EXPECT_EQ (gestor::escribirFechaUtc (*caso.segundos), caso.texto);
        }
    }
}

TEST (Fecha, LoQueSeEscribeSeLeeIgual)
{
    // Steps of 37 days and 3671 seconds shift the day and the time of day together, up to the
    // start of 2100.
    for (juce::int64 s = 0; s < 4102444800; s += 86400 * 37 + 3671)
        ASSERT_EQ (gestor::leerFechaUtc (gestor::escribirFechaUtc (s)), s) << gestor::escribirFechaUtc (s);

    const auto ahora = gestor::segundosAhora();
    EXPECT_NEAR ((double) ahora, (double) juce::Time::currentTimeMillis() / 1000.0, 2.0);
}
