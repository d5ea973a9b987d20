/*
 * Checks the text helpers case by case: splitting a list into tokens, trimming blanks, ASCII
 * lower-casing, atol-style number reading, counted replacing, and turning folder paths into one
 * form.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/util/text_utils.h"

namespace {

// Pops tokens until PopToken answers false and returns them in order, so a whole list can be
// compared in one step.
std::vector<std::string> PopAll(std::string list, char separator, bool* lastAnswer) {
    std::vector<std::string> tokens;
    std::string token;
    while (PopToken(list, token, separator)) {
        tokens.push_back(token);
    }
    *lastAnswer = false;
    // A failed pop must leave the token empty rather than still holding the last piece.
    EXPECT_TRUE(token.empty());
    return tokens;
}

}  // namespace

TEST(PopToken, QuotesProtectSeparatorsAndStayInTheToken) {
    bool last = true;
    // The quoted piece keeps both its quotes, and the separator inside it does not split it.
    EXPECT_EQ(PopAll("a|\"b|c\"|d", '|', &last), (std::vector<std::string>{"a", "\"b|c\"", "d"}));
}

TEST(PopToken, TrimsAndEmptiesTheList) {
    std::string list = "  x \t";
    std::string token;
    EXPECT_TRUE(PopToken(list, token, '|'));
    EXPECT_EQ(token, "x");
    EXPECT_EQ(list, "");
    EXPECT_FALSE(PopToken(list, token, '|'));
}

TEST(PopToken, EmptyPiecesComeOutAsEmptyTokens) {
    bool last = true;
    // Empty pieces at the start and in the middle come out as tokens, but the trailing separator
    // adds no fifth, empty token.
    EXPECT_EQ(PopAll("|a||b|", '|', &last), (std::vector<std::string>{"", "a", "", "b"}));
}

TEST(TrimBlanks, RemovesOnlyBlanksAtBothEnds) {
    std::string text = "\r\n\t a b \r\n";
    TrimBlanks(text);
    EXPECT_EQ(text, "a b");
    std::string blanks = " \t\r\n";
    TrimBlanks(blanks);
    EXPECT_EQ(blanks, "");
}

TEST(LowerAscii, TouchesOnlyAsciiLetters) {
    // Bytes above 127 pass through unchanged, so no locale-dependent case mapping touches them.
    EXPECT_EQ(LowerAscii("ABC xyz-\xC4\xD6"), "abc xyz-\xC4\xD6");
}

TEST(TextToIntOrZero, ReadsLikeAtol) {
    struct Case {
        const char* text;
        long expected;
    };
    // Leading blanks are skipped and reading stops at the first non-digit. Text that is empty, has
    // no number, or is too large for a long gives 0.
    for (const Case& c : {Case{"  42abc", 42}, Case{"abc", 0}, Case{"-7", -7}, Case{"+9", 9},
                          Case{"", 0}, Case{"99999999999999999999999", 0}}) {
        EXPECT_EQ(TextToIntOrZero(c.text), c.expected) << c.text;
    }
}

TEST(ReplaceAll, CountsAndDoesNotRescanReplacements) {
    std::string text = "aXbXc";
    // Each X becomes XX exactly once: replaced text is not searched again, so the count is 2 and
    // the loop ends.
    EXPECT_EQ(ReplaceAll(text, "X", "XX", false), 2);
    EXPECT_EQ(text, "aXXbXXc");

    std::string escaped = "\\\\n and \\n";
    // With the flag set, the first \n is skipped because a backslash comes before it. Only the
    // unescaped one is replaced, so the count is 1.
    EXPECT_EQ(ReplaceAll(escaped, "\\n", "N", true), 1);
    EXPECT_EQ(escaped, "\\\\n and N");

    std::string none = "abc";
    EXPECT_EQ(ReplaceAll(none, "", "x", false), 0);
}

TEST(PathTexts, StripTrailingSlashAndNormalizeFolderPath) {
    struct Case {
        const char* in;
        const char* stripped;
        const char* normalized;
    };
    // A lone root slash is kept. Normalizing also turns backslashes into slashes, so "\\" becomes
    // "/", and empty text stays empty.
    for (const Case& c : {Case{"/", "/", "/"}, Case{"\\", "\\", "/"}, Case{"/a/b/", "/a/b", "/a/b"},
                          Case{"a\\b\\", "a\\b", "a/b"}, Case{"", "", ""}}) {
        std::string stripped = c.in;
        StripTrailingSlash(stripped);
        EXPECT_EQ(stripped, c.stripped) << c.in;
        std::string normalized = c.in;
        NormalizeFolderPath(normalized);
        EXPECT_EQ(normalized, c.normalized) << c.in;
    }
}
