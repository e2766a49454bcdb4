/*
 * Builds syntax-tree nodes that take their enclosing function from their parent, or none when
 * there is no parent.
 */
#include "tamber/Sentence.h"

Sentence::Sentence(Sentence* parent)
    : parent(parent), function(parent != nullptr ? parent->function : nullptr)
{
}

Sentence::Sentence(Sentence* parent, Sentence* prev, Sentence* next, int line, const std::string& text)
    : line(line), text(text), left(prev), right(next), parent(parent),
      function(parent != nullptr ? parent->function : nullptr)
{
}
