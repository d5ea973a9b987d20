// Built by the tests with one of the macros below defined, each of which must stop the build:
// a setting is named and typed once, by its key, and a wrong name or kind does not compile.
// Without any of them the file builds, so a failure comes from the misuse and nothing else.
#include "core/config/settings.h"

void UseSettings(Settings& settings) {
    settings.SetBool(kCloseToTray, true);
#if defined(MISUSE_UNKNOWN_NAME)
    constexpr BoolKey misspelt{"CheckBoxCloseToTrey"};
    settings.SetBool(misspelt, true);
#elif defined(MISUSE_WRONG_KIND)
    constexpr BoolKey minutes{"NumberEditFirstEpisodeMinutes"};
    settings.SetBool(minutes, true);
#elif defined(MISUSE_KEY_OF_ANOTHER_KIND)
    settings.Bool(kFirstEpisodeMinutes);
#elif defined(MISUSE_STRING_LOOKUP)
    settings.Bool("CheckBoxCloseToTray");
#endif
}
