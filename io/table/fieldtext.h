// Turning an imported field into cell text: numbers written with other
// thousands and decimal characters, and the doubling of '/' that cell texts
// need (in their markup '/' opens a code). Shared by every table reader.
#pragma once
#include <cstdint>
#include <string>

struct ImportOptions;

// Checks the digit grouping around the thousands character at text[at]: 1 to
// 3 digits right before it, then one or more groups of the thousands
// character and exactly three digits, optionally followed by the decimal
// character and at least one digit. true with *runEnd behind the last group
// and *decimalAt at the decimal character of such a part (else -1).
bool checkDigitGrouping(const char* text, int32_t length, int32_t at, char thousands, char decimal, int32_t* runEnd,
                        int32_t* decimalAt);

// Rewrites a number in place with the thousands character T and the decimal
// character D (0 for none): texts shorter than 2 characters or beginning with
// neither '+', '-', D nor a digit stay; a text beginning with '0' only has a
// D in second place made '.'; when T occurs, each well grouped run loses its
// T characters and its D becomes '.'; otherwise every D before a digit
// becomes '.'. The new length (never longer).
int32_t normalizeNumberChars(char* text, int32_t length, char thousands, char decimal);
// The same on a terminated text with the options' characters.
void normalizeNumberText(char* text, const ImportOptions* options);

// Copies text to target without its line feeds and with every '/' doubled;
// target holds twice the text's length plus one.
void escapeMarkupSlashes(char* target, const char* text);
// Appends `length` characters to out with every '/' doubled; line feeds are
// kept only with keepLineFeeds.
void appendMarkupEscaped(std::string* out, const char* text, size_t length, bool keepLineFeeds);
// Makes every doubled quote character (of either one, -1 for none) single.
void collapseDoubledQuotes(std::string* text, int quote1, int quote2);
