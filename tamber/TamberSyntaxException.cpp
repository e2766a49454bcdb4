/*
 * Keeps copies of a syntax error's texts and its line.
 */
#include "tamber/TamberSyntaxException.h"

TamberSyntaxException::TamberSyntaxException(const std::string& message, const std::string& detail, int line)
    : message(message), detail(detail), line(line)
{
}
