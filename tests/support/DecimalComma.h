#pragma once

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace vorn::test
{
/** Numbers as a German host's process formats them: LC_NUMERIC and the C++ global locale use
    de_DE's decimal comma while the object lives. `active` is false when the system lacks the
    locale; tests then skip with `missing`. */
class DecimalComma
{
public:
    static constexpr const char* missing = "the de_DE.UTF-8 locale is missing (tools/setup.sh generates it)";

    DecimalComma() : previousC (std::setlocale (LC_NUMERIC, nullptr))
    {
        try
        {
            previousGlobal = std::locale::global (std::locale (std::locale::classic(), "de_DE.UTF-8", std::locale::numeric));
        }
        catch (const std::runtime_error&)
        {
            return;
        }
        active = std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr && *std::localeconv()->decimal_point == ',';
    }

    ~DecimalComma()
    {
        std::locale::global (previousGlobal);
        std::setlocale (LC_NUMERIC, previousC.c_str());
    }

    DecimalComma (const DecimalComma&) = delete;
    DecimalComma& operator= (const DecimalComma&) = delete;

    bool active = false;

private:
    std::string previousC;
    std::locale previousGlobal;
};
} // namespace vorn::test
