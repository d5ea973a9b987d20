#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How values are spelled in the settings file. Every encoder's output decodes to the same value.

// "True" / "False". Reading ignores case and surrounding blanks; anything else does not parse.
std::string EncodeBool(bool value);
std::optional<bool> DecodeBool(std::string_view text);

// Decimal. Reading takes an optional sign and digits only (surrounding blanks allowed); text with
// anything else in it, or a number outside [minValue, maxValue], does not parse.
std::string EncodeInt(long long value);
std::optional<long long> DecodeInt(std::string_view text, long long minValue, long long maxValue);

// A text is written as it is, unless it holds control characters, begins or ends with a blank, or
// begins with a double quote: then it is written in double quotes with \\ \" \n \r \t and \xHH
// escapes. Reading removes such quotes and escapes; an unquoted value is taken as it stands.
std::string EncodeText(std::string_view text);
std::string DecodeText(std::string_view text);

// A list is one text value: each line followed by a line break (so an empty list is an empty value
// and a list of one empty line is not). Reading drops one final line break.
std::string EncodeLines(const std::vector<std::string>& lines);
std::vector<std::string> DecodeLines(std::string_view text);

// Splits any entry holding line breaks into several lines, as a multi-line box would show them.
std::vector<std::string> NormalizeLines(const std::vector<std::string>& lines);
