#include "core/plan/fair_nights.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Each block holds twice the share's nights, so that the last night of a block is less often
// foreseeable from the ones before.
constexpr int kSharesPerBlock = 2;

// The stored block starts with its share ("1/4:"), so that a change of the option starts afresh.
std::string ShareTag(const WithheldShare& share) {
    return std::to_string(share.withheld) + "/" + std::to_string(share.outOf) + ":";
}

bool BlockFits(const WithheldShare& share, const std::string& block) {
    const std::string tag = ShareTag(share);
    return block.size() > tag.size() && block.compare(0, tag.size(), tag) == 0 &&
           block.find_first_not_of("CW", tag.size()) == std::string::npos;
}

std::string NewBlock(const WithheldShare& share, const FairNightRandom& random) {
    std::string nights(static_cast<size_t>(kSharesPerBlock * share.outOf), 'C');
    std::fill_n(nights.begin(), kSharesPerBlock * share.withheld, 'W');
    // Fisher-Yates with the given generator.
    for (int i = static_cast<int>(nights.size()) - 1; i > 0; --i) {
        std::swap(nights[static_cast<size_t>(i)], nights[static_cast<size_t>(random(0, i))]);
    }
    return ShareTag(share) + nights;
}

}  // namespace

WithheldShare WithheldShareForChoice(int choice) {
    switch (choice) {
        case 1:
            return {1, 4};
        case 2:
            return {1, 3};
        case 3:
            return {1, 2};
        default:
            return {0, 1};
    }
}

NightCondition DrawNightCondition(const WithheldShare& share, std::string& pendingBlock,
                                  const FairNightRandom& random) {
    if (share.withheld <= 0 || share.outOf <= share.withheld) {
        pendingBlock.clear();
        return NightCondition::Cued;
    }
    if (!BlockFits(share, pendingBlock)) {
        pendingBlock = NewBlock(share, random);
    }
    const size_t first = ShareTag(share).size();
    const char night = pendingBlock[first];
    pendingBlock.erase(first, 1);
    return night == 'W' ? NightCondition::Withheld : NightCondition::Cued;
}

const char* NightConditionName(NightCondition condition) {
    return condition == NightCondition::Withheld ? "withheld" : "cued";
}
