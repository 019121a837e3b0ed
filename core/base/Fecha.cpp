/*
 * Converts between seconds since 1970 and UTC dates of one fixed form, through a day count that
 * needs no system calendar. Reading checks form and ranges before computing; writing splits off
 * the time of day first.
 */
#include "Fecha.h"

namespace gestor
{

namespace
{
    constexpr juce::int64 segundosDia = 86400;

    // Days from 1970-01-01 to a date of the Gregorian calendar, and back, counted in eras of 400
    // years, after which the calendar repeats exactly.
    juce::int64 diasDesdeCivil (juce::int64 y, int m, int d)
    {
        y -= m <= 2 ? 1 : 0;
        // Rounds down for negative years too: -1 falls in era -1, keeping yoe within 0 to 399.
        const auto era = (y >= 0 ? y : y - 399) / 400;
        const auto yoe = y - era * 400;
        // Months count from March, so a leap day comes last in its year: 1 March gives 0, 1
        // January 306.
        const auto doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const auto doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        // An era has 146097 days, and 719468 is the count at 1970-01-01, which therefore gives 0.
        return era * 146097 + doe - 719468;
    }

    void civilDesdeDias (juce::int64 z, juce::int64& y, int& m, int& d)
    {
        z += 719468;
        const auto era = (z >= 0 ? z : z - 146096) / 146097;
        const auto doe = z - era * 146097;
        // Takes out the leap days before dividing: day 1460, a 29 February, gives 1459 / 365 = 3
        // and stays in year 3.
        const auto yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const auto doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const auto mp = (5 * doy + 2) / 153;
        d = (int) (doy - (153 * mp + 2) / 5 + 1);
        m = (int) (mp < 10 ? mp + 3 : mp - 9);
        y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    }

    int diasDelMes (juce::int64 y, int m)
    {
        static const int dias[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        const auto bisiesto = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        return m == 2 && bisiesto ? 29 : dias[m - 1];
    }

    // The number written by the digits at [desde, desde + n), or -1 when one is not a digit.
    int numero (const juce::String& texto, int desde, int n)
    {
        int valor = 0;

        for (int i = desde; i < desde + n; ++i)
        {
            const auto c = texto[i];

            if (c < '0' || c > '9')
                return -1;

            valor = valor * 10 + (int) (c - '0');
        }

        return valor;
    }
}

std::optional<juce::int64> leerFechaUtc (const juce::String& texto)
{
    const juce::String forma ("dddd-dd-ddTdd:dd:ddZ");

    if (texto.length() != forma.length())
        return {};

    for (int i = 0; i < forma.length(); ++i)
        if (forma[i] != 'd' && texto[i] != forma[i])
            return {};

    const auto y = numero (texto, 0, 4), m = numero (texto, 5, 2), d = numero (texto, 8, 2);
    const auto h = numero (texto, 11, 2), min = numero (texto, 14, 2), s = numero (texto, 17, 2);

    // A non-digit arrives as -1 and fails its range. The month is checked before diasDelMes uses
    // it as an index.
    if (y < 0 || m < 1 || m > 12 || d < 1 || d > diasDelMes (y, m) || h < 0 || h > 23 || min < 0 || min > 59 || s < 0 || s > 59)
        return {};

    return diasDesdeCivil (y, m, d) * segundosDia + h * 3600 + min * 60 + s;
}

juce::String escribirFechaUtc (juce::int64 segundos)
{
    auto dias = segundos / segundosDia;
    auto resto = segundos % segundosDia;

    // Division rounds towards zero, so times before 1970 borrow a day: -1 becomes day -1 with
    // 86399 seconds, 1969-12-31T23:59:59Z.
    if (resto < 0)
    {
        resto += segundosDia;
        --dias;
    }

    juce::int64 y = 0;
    int m = 0, d = 0;
    civilDesdeDias (dias, y, m, d);

    const auto dos = [] (juce::int64 n) { return juce::String (n).paddedLeft ('0', 2); };
    return juce::String (y).paddedLeft ('0', 4) + "-" + dos (m) + "-" + dos (d) + "T" + dos (resto / 3600) + ":" + dos (resto / 60 % 60) + ":"
         + dos (resto % 60) + "Z";
}

juce::int64 segundosAhora()
{
    return juce::Time::currentTimeMillis() / 1000;
}

} // namespace gestor
