#pragma once

#include <string>

// A syntax error: thrown by the parsers and caught where a file's parse
// begins, which turns it into the interpreter's error text.
class TamberSyntaxException {
public:
    TamberSyntaxException(const std::string& message, const std::string& detail, int line);

    const std::string& getMessage() const { return message; }
    const std::string& getDetail() const { return detail; }
    int getLine() const { return line; }

private:
    std::string message;
    std::string detail;
    int line;
};
