/*
 * Both folders come from macros fixed when this file is compiled.
 */
#include "support/source_paths.h"

std::string SourceFile(std::string_view relative) {
    return std::string(SOMNICUE_SOURCE_DIR) + "/" + std::string(relative);
}

std::string ProgramFolder() {
    return SOMNICUE_PROGRAM_DIR;
}
