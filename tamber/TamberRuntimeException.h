#pragma once

#include <string>

// A run-time error: thrown by execution and evaluation, it ends the whole
// run it happens in. `where` names the function or variable concerned.
class TamberRuntimeException {
public:
    TamberRuntimeException(const std::string& message, const std::string& detail, const std::string& where, int line);

    const std::string& getMessage() const { return message; }
    const std::string& getDetail() const { return detail; }
    const std::string& getWhere() const { return where; }
    int getLine() const { return line; }

private:
    std::string message;
    std::string detail;
    std::string where;
    int line;
};
