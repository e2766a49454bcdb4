/*
 * Stores a run-time error's own copies of its texts, along with its line.
 */
#include "tamber/TamberRuntimeException.h"

TamberRuntimeException::TamberRuntimeException(const std::string& message, const std::string& detail,
                                               const std::string& where, int line)
    : message(message), detail(detail), where(where), line(line)
{
}
