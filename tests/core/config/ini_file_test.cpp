/*
 * Checks the codec that turns setting values into one-line ini values and back, and the IniFile
 * store that parses, looks up and writes sections. The codec tests round-trip awkward texts and
 * lists, then check number and check-box parsing with its range limits. The IniFile tests check
 * that lookups ignore case, that keys are written sorted and sections in the order asked for, and
 * that parsing keeps what it can from malformed text.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/config/ini_file.h"
#include "core/config/setting_codec.h"

TEST(SettingCodec, TextsReadBackUnchanged) {
    // The texts cover spaces at either end, quotes, backslashes, line ends, control bytes, a NUL
    // (built with length 5 so the string is not cut at it), ini punctuation, UTF-8, and a literal
    // "\x41" that must come back as those four characters, not as an escape.
    const std::string texts[] = {
        "",
        "plain",
        " leading",
        "trailing ",
        "\ttab",
        "\"quoted\"",
        "\"",
        "a\\b",
        "two\nlines",
        "cr\r\n",
        "bin\x01\x7F\x1B",
        std::string("nul\0x", 5),
        "a=b; #c [d]",
        "\xC3\xA9t\xC3\xA9",
        "\\x41",
    };
    for (const std::string& text : texts) {
        const std::string encoded = EncodeText(text);
        // One value is one line of the file, so any line break has to be escaped.
        EXPECT_EQ(encoded.find('\n'), std::string::npos) << text;  // one line in the file
        EXPECT_EQ(DecodeText(encoded), text) << encoded;
    }
    // Text that needs no escaping is stored exactly as written.
    EXPECT_EQ(EncodeText("plain text"), "plain text");
}

TEST(SettingCodec, ListsReadBackUnchanged) {
    // {}, {""} and {"", ""} must stay distinct after a round trip, so empty lines are not dropped
    // or merged.
    const std::vector<std::vector<std::string>> lists = {
        {}, {""}, {"", ""}, {"a"}, {"a", ""}, {"soft/bell", "loud one", " spaced "}, {"x\r"},
    };
    for (const auto& lines : lists) {
        EXPECT_EQ(DecodeLines(EncodeLines(lines)), lines) << EncodeLines(lines);
    }
    EXPECT_EQ(EncodeLines({}), "");  // an empty list is an empty value
    // Hand-written values: plain text is one line; a missing final line break is fine.
    EXPECT_EQ(DecodeLines("a"), std::vector<std::string>{"a"});
    // A quoted value has its escapes decoded, so the "\n" inside splits it into two lines.
    EXPECT_EQ(DecodeLines("\"a\\nb\""), (std::vector<std::string>{"a", "b"}));
    // Entries that hold line breaks are split, so one list line never holds a break.
    EXPECT_EQ(NormalizeLines({"a\nb", "c"}), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(SettingCodec, NumbersAndCheckBoxes) {
    const struct {
        const char* text;
        // std::nullopt marks text that must be rejected.
        std::optional<long long> value;
    } numbers[] = {
        {"180", 180},
        {" -5 ", -5},
        {"+7", 7},
        {"12abc", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"9223372036854775807", LLONG_MAX},
    };
    for (const auto& n : numbers) {
        EXPECT_EQ(DecodeInt(n.text, LLONG_MIN, LLONG_MAX), n.value) << n.text;
    }
    // Both bounds are inclusive: with a maximum of 2, "2" passes and "3" is rejected.
    EXPECT_EQ(DecodeInt("3", 0, 2), std::nullopt);
    EXPECT_EQ(DecodeInt("2", 0, 2), 2);

    EXPECT_EQ(EncodeBool(true), "True");
    EXPECT_EQ(EncodeBool(false), "False");
    // Decoding ignores case and surrounding spaces; any word other than true or false gives
    // nullopt.
    EXPECT_EQ(DecodeBool(" TRUE "), true);
    EXPECT_EQ(DecodeBool("false"), false);
    EXPECT_EQ(DecodeBool("yes"), std::nullopt);
    EXPECT_EQ(DecodeBool(""), std::nullopt);
}

TEST(IniFile, SortsAndFindsKeysWithoutRegardToCase) {
    IniFile ini;
    ini.SetValue("Options", "beta", "2");
    ini.SetValue("Options", "Alpha", "1");
    ini.SetValue("Options", "CheckBoxB", "b");
    ini.SetValue("Options", "CheckBox_A", "a");
    // Section and key match without regard to case, so this replaces "Alpha" and keeps one entry
    // under the new spelling.
    ini.SetValue("OPTIONS", "ALPHA", "one");  // same section, same key: replaced, new spelling
    ini.SetValue("Main", "Place", "4");
    // Keys are sorted without regard to case: lowercased, "checkbox_a" comes before "checkboxb"
    // because '_' sorts below 'b', and "ALPHA" before "beta". Every section ends with a blank
    // line.
    EXPECT_EQ(ini.Serialize({"Main", "Options"}),
              "[Main]\nPlace=4\n\n"
              "[Options]\nALPHA=one\nbeta=2\nCheckBox_A=a\nCheckBoxB=b\n\n");
    ASSERT_NE(ini.Value("main", "PLACE"), nullptr);
    EXPECT_EQ(*ini.Value("main", "PLACE"), "4");
    EXPECT_EQ(ini.Value("Main", "Missing"), nullptr);
    EXPECT_EQ(ini.Value("Missing", "Place"), nullptr);
    // Listed sections are written even when empty, in the order asked for.
    EXPECT_EQ(IniFile().Serialize({"A", "B"}), "[A]\n\n[B]\n\n");
}

TEST(IniFile, ReadsWhatItCanFromBadText) {
    // One text with a byte-order mark, a key before any section, CRLF ends, padding, a
    // case-different repeat, both comment styles, lines without a key or an '=', a broken header,
    // binary bytes, a NUL inside a key, a 100000-character value and a last line with no line end.
    const std::string text =
        "\xEF\xBB\xBF"
        "orphan=before any section\n"
        "[Main]\r\n"
        "  Place = 2  \r\n"
        "place=3\n"  // a repeat: the first one wins
        "; comment=1\n"
        "# comment=2\n"
        "garbage without equals\n"
        "=no key\n"
        "[broken header\n"
        "Binary=\x01\x02\xFF\n" +
        std::string("nul\0key=x\n", 10) + "Long=" + std::string(100000, 'L') + "\n" +
        "[Extra]\nKeep=me";
    const IniFile ini = IniFile::Parse(text);
    // Keys before the first header belong to no section and are dropped, not filed under the next
    // one.
    EXPECT_EQ(ini.Value("Main", "orphan"), nullptr);
    ASSERT_NE(ini.Value("Main", "Place"), nullptr);
    // Padding is trimmed and, of "Place" and "place", the first wins.
    EXPECT_EQ(*ini.Value("Main", "Place"), "2");
    EXPECT_EQ(ini.Value("Main", "; comment"), nullptr);
    EXPECT_EQ(ini.Value("Main", "# comment"), nullptr);
    EXPECT_EQ(*ini.Value("Main", "Binary"), "\x01\x02\xFF");
    // Long values are kept whole, with no length cap.
    EXPECT_EQ(ini.Value("Main", "Long")->size(), 100000u);
    EXPECT_EQ(*ini.Value("Extra", "Keep"), "me");
    // Unknown sections follow the listed ones.
    const std::string written = ini.Serialize({"Options", "Main"});
    EXPECT_EQ(written.find("[Options]\n\n[Main]\n"), 0u);
    EXPECT_NE(written.find("\n[Extra]\nKeep=me\n\n"), std::string::npos);
}
