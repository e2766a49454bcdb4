#pragma once

// A blank between the fields of the editor's texts (numbers typed in a box,
// the records of a map file): a space or a tab. A line end is not one.
inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
