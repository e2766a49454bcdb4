// The tokenizer: cuts a source text into tokens, runs the program parser on
// them, and keeps an outer parse's token stream aside meanwhile (IMPORT).

#include "tamber/KeywordTable.h"
#include "tamber/ScriptInterpreter.h"

#include <cctype>
#include <cstring>

namespace {

bool isSeparator(char c)
{
    // strchr also matches the terminating zero of its list, so a zero byte in the source has to be
    // excluded separately.
    return std::strchr("()[]=><+-*/", c) != nullptr && c != '\0';
}

// Puts the interpreter's previous token stream back however the parse ends.
class StreamSwap {
public:
    StreamSwap(std::deque<ScriptToken>*& slot, std::deque<ScriptToken>* fresh) : slot(slot), saved(slot)
    {
        // `saved` already holds the old stream from the initializer list, so the slot can be
        // overwritten.
        slot = fresh;
    }
    // Runs on a normal return, on the early return for an unclosed string and when a parser
    // throws.
    ~StreamSwap() { slot = saved; }
    StreamSwap(const StreamSwap&) = delete;
    StreamSwap& operator=(const StreamSwap&) = delete;

private:
    std::deque<ScriptToken>*& slot;
    std::deque<ScriptToken>* saved;
};

} // namespace

bool ScriptInterpreter::parseText(const std::string& text)
{
    // A nested parse has a token stream already, and one started by running code has a call depth
    // above zero; both keep the limit marked earlier.
    if (tokens == nullptr && callDepth == 0)
        markStackLimit();
    std::deque<ScriptToken> stream;
    // Declared after `stream` and so destroyed before it: `tokens` never points to a dead stream.
    StreamSwap swap(tokens, &stream);

    enum { NormalState, CommentState, StringState } state = NormalState;
    std::string word;
    int line = 1;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (state == NormalState) {
            if (c == ' ' || c == '\t') {
                addToken(line, word);
                word.clear();
            } else if (c == '\n' || c == '\r') {
                // A CR LF pair counts as one line break; a lone CR or LF counts as one too.
                if (c == '\r' && i + 1 < size && text[i + 1] == '\n')
                    ++i;
                addToken(line, word);
                addToken(line, "\n");
                word.clear();
                ++line;
            } else if (c == '\'') {
                addToken(line, word);
                word.clear();
                state = CommentState;
            } else if (c == '"') {
                addToken(line, word);
                // The opening quote stays in the word, as addToken recognizes a string by its
                // first character.
                word.assign(1, '"');
                state = StringState;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || (c >= '0' && c <= '9') || c == '.') {
                // Letters, digits and periods gather into one word. Other characters, an
                // underscore included, end the word and become tokens of their own.
                word.push_back(c);
            } else {
                addToken(line, word);
                addToken(line, std::string(1, c));
                word.clear();
            }
        } else if (state == CommentState) {
            if (c == '\n' || c == '\r') {
                if (c == '\r' && i + 1 < size && text[i + 1] == '\n')
                    ++i;
                addToken(line, "\n");
                ++line;
                state = NormalState;
            }
        } else {
            word.push_back(c);
            // The first quote after the opening one ends the string, even behind a backslash.
            if (c == '"') {
                addToken(line, word);
                word.clear();
                state = NormalState;
            }
        }
    }
    // `line` does not advance inside a string, so the error names the line where it opened. A
    // comment still open at the end is accepted.
    if (state == StringState) {
        setError("Unclosed string.", "missing \"", line);
        return false;
    }
    // The text may end without a line break, leaving its last word pending.
    addToken(line, word);
    return parseProgram();
}

void ScriptInterpreter::addToken(int line, const std::string& text)
{
    // Lets parseText flush its word at each boundary without testing it, so runs of blanks add
    // nothing.
    if (text.empty())
        return;
    ScriptToken token;
    token.line = line;
    if (text.size() == 1 && isSeparator(text[0])) {
        if (!tokens->empty()) {
            ScriptToken& last = tokens->back();
            if (last.type == TokenSymbol) {
                // Two-character operators arrive as two symbols and are joined here: "<" then "="
                // becomes "<=". Blanks add no token, so "< =" gives the same result, while "=<"
                // stays two symbols.
                if (last.text == "<" && (text == "=" || text == ">")) {
                    last.text += text;
                    return;
                }
                if (last.text == ">" && text == "=") {
                    last.text += text;
                    return;
                }
            }
        }
        token.type = TokenSymbol;
        token.text = text;
    } else if (text[0] == '"') {
        token.type = TokenString;
        // The content between the first and the last byte, with backslash
        // escapes decoded.
        const std::size_t end = text.size() - 1;
        token.text.reserve(end);
        for (std::size_t i = 1; i < end; ++i) {
            char c = text[i];
            if (c == '\\' && i + 1 < end + 1) {
                ++i;
                c = text[i];
                if (c == 'r')
                    c = '\r';
                else if (c == 't')
                    c = '\t';
                else if (c == 'n')
                    c = '\n';
            }
            // An escaped character other than r, t or n stands for itself, so a doubled backslash
            // gives one.
            token.text.push_back(c);
        }
    } else if ((text[0] >= '0' && text[0] <= '9') || text[0] == '.') {
        // The first character alone decides, so "1.2.3" or "3X" is a single number token with its
        // text unchanged.
        token.type = TokenNumber;
        token.text = text;
    } else {
        token.text = text;
        toUpper(token.text);
        token.type = TokenWord;
        // Line feeds and commas are not separators, so they come through this lookup as well. Text
        // without an entry stays a TokenWord.
        for (const KeywordEntry& entry : keywordTable) {
            if (token.text == entry.name) {
                token.type = entry.id;
                break;
            }
        }
    }
    tokens->push_back(std::move(token));
}
