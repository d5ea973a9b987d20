#pragma once

#include <string>

// Takes the first token off the front of a separated list. Double quotes switch a quoted stretch
// on and off (separators inside it do not count; the quotes stay in the token). Token and rest
// are trimmed. Answers false only when the list was empty.
bool PopToken(std::string& list, std::string& token, char separator);

// Removes spaces, tabs, carriage returns and line feeds from both ends.
void TrimBlanks(std::string& text);

// Only A-Z become a-z; every other byte is unchanged.
std::string LowerAscii(const std::string& text);

// The atol reading: leading white space, optional sign, digits up to the first other character.
// No digits, or a number out of range, gives 0.
long TextToIntOrZero(const std::string& text);

std::string IntToText(long long value);

// Replaces every occurrence of search; a replacement is never searched again. With skipEscaped,
// a search text beginning with a backslash is left alone where a backslash stands before it.
// Answers the number of replacements.
int ReplaceAll(std::string& text, const std::string& search, const std::string& replacement,
               bool skipEscaped);

// Removes one trailing "/" or "\" from a path of at least two characters.
void StripTrailingSlash(std::string& path);

// Turns every backslash into "/", then removes one trailing "/" (a lone "/" stays).
void NormalizeFolderPath(std::string& path);
