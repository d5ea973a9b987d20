// What a later copy hands over, and what the running copy makes of it; --help and --version.
#include <gtest/gtest.h>

#include <string>

#include "gui/desktop/info_options.h"
#include "gui/desktop/instance_args.h"

namespace {

// From 1000 arguments only the first ten, "0" to "9", are kept, in their order.
TEST(InstanceArgsTest, OnlyTenArgumentsOfThreeHundredCharactersGetThrough) {
    QStringList many;
    for (int i = 0; i < 1000; ++i) {
        many << QString::number(i);
    }
    const QStringList cut = CutHandedOverArgs(many);
    ASSERT_EQ(cut.size(), 10);
    EXPECT_EQ(cut.back(), "9");

    const QString huge(1024 * 1024, QChar('x'));
    // A one-million-character argument is cut to 300 characters, and the argument after it still
    // gets through.
    EXPECT_EQ(CutHandedOverArgs({huge, "-show"}), QStringList({QString(300, 'x'), "-show"}));

    // A character outside the basic plane is never cut in half.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8C\x99");  // two UTF-16 units
    // 299 letters plus a two-unit character make 301 UTF-16 units. Cutting at 300 would split the
    // pair, so the whole character is dropped and 299 units remain.
    const QString text = QString(299, 'a') + emoji;
    EXPECT_EQ(CutHandedOverArgs({text}).front(), QString(299, 'a'));
}

TEST(InstanceArgsTest, TheMessageCarriesEveryArgumentAsGivenAndIsCutAgainOnArrival) {
    const QStringList args = {"-show", "", "with space", QString::fromUtf8("tr\xC3\xA4umen"),
                              "line\nbreak"};
    // Encoding then decoding keeps an empty argument, spaces, non-ASCII letters and a line break.
    // Empty data decodes to an empty list.
    EXPECT_EQ(DecodeHandedOverArgs(EncodeHandedOverArgs(args)), args);
    EXPECT_TRUE(DecodeHandedOverArgs({}).isEmpty());

    // A sender that does not cut (not a copy of this program) is cut by the receiver.
    QByteArray raw;
    // Twenty NUL-ended pieces of 500 bytes each. The receiver keeps ten and cuts each to 300
    // characters.
    for (int i = 0; i < 20; ++i) {
        raw.append(QByteArray(500, 'y')).append('\0');
    }
    const QStringList received = DecodeHandedOverArgs(raw);
    ASSERT_EQ(received.size(), 10);
    EXPECT_EQ(received.front().size(), 300);
}

// Only exact -show and -minimize count, in any letter case. -show wins in either order, and words
// such as "show", "--minimize" or "-shows" give None.
TEST(InstanceArgsTest, ShowWinsOverMinimizeAndCaseDoesNotMatter) {
    using A = InstanceArgsAction;
    const struct {
        QStringList args;
        InstanceArgsAction action;
    } cases[] = {
        {{}, A::None},
        {{"-show"}, A::Restore},
        {{"-SHOW"}, A::Restore},
        {{"-minimize"}, A::Hide},
        {{"-Minimize"}, A::Hide},
        {{"-show", "-minimize"}, A::Restore},
        {{"-minimize", "-show"}, A::Restore},
        {{"-folder"}, A::None},
        {{"-folder", "/tmp"}, A::None},
        {{"show", "--minimize", "-shows"}, A::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(ActionForHandedOverArgs(c.args), c.action);
    }
}

TEST(InfoOptionsTest, HelpAndVersionAnswerAndEndEverythingElseRuns) {
    const struct {
        std::vector<const char*> argv;
        std::optional<int> code;
        const char* printed;
    } cases[] = {
        {{"somnicue", "--help"}, 0, "Usage: somnicue"},
        {{"somnicue", "-show", "--version"}, 0, "Somnicue 1."},
        {{"somnicue"}, std::nullopt, ""},
        {{"somnicue", "-show", "-HELP"}, std::nullopt, ""},
        {{"somnicue", "--", "--help"}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        // --help and --version are found anywhere after the program's name and give exit code 0.
        // "-HELP" and anything after "--" are not taken, so the program runs on (nullopt) and
        // nothing is printed.
        EXPECT_EQ(HandleInfoOptions(static_cast<int>(c.argv.size()), c.argv.data(), out), c.code);
        // rfind from position 0 checks that the output starts with the expected text. An empty
        // expected text always matches.
        EXPECT_EQ(out.rfind(c.printed, 0), 0u) << out;
        if (!c.code) {
            EXPECT_TRUE(out.empty());
        }
    }
}

}  // namespace
