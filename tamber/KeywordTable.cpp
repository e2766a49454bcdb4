/*
 * Pairs each reserved word, the line feed and three punctuation marks with its token type number;
 * ids are not in sequence, so an entry's position doesn't give its id.
 */
#include "tamber/KeywordTable.h"

const KeywordEntry keywordTable[keywordCount] = {
    {3, "\n"},      {4, "IF"},     {5, "FOR"},     {6, "NEXT"},     {7, "ELSE"},   {8, "EXIT"},
    {9, "DIM"},     {10, "IMPORT"}, {11, "CONST"},  {12, "OR"},      {13, "AND"},   {14, "XOR"},
    {15, "NOT"},    {16, "MOD"},   {17, "TO"},     {18, "CALL"},    {19, "LET"},   {20, "FUNCTION"},
    {21, "END"},    {22, "THEN"},  {23, "STEP"},   {27, "WHILE"},   {24, "DO"},    {26, "UNTIL"},
    {25, "LOOP"},   {29, "SELECT"}, {30, "CASE"},   {28, "WEND"},    {31, ","},     {44, ";"},
    {43, ":"},
};
