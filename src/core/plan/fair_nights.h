#pragma once

#include <functional>
#include <string>

// Fair nights: on some nights, chosen at random, everything runs as usual but no cue sounds, so
// that the lucid-night rate with cues can be compared with the rate without. The nights are drawn
// in shuffled blocks (for "1 in 4": blocks of 8 nights, 2 of them without cues, in random order),
// so that even a few weeks hold the chosen share and no run of one kind grows long, while the
// order within a block cannot be foreseen.
enum class NightCondition { Cued, Withheld };

// How many nights in how many leave out the cues; 0 in N means the option is off.
struct WithheldShare {
    int withheld = 0;
    int outOf = 1;
};

// The setting's choices by position: off, 1 in 4, 1 in 3, 1 in 2. Out-of-range positions are off.
WithheldShare WithheldShareForChoice(int choice);

// A whole number in [low, high], every value equally likely.
using FairNightRandom = std::function<int(int low, int high)>;

// Draws tonight's condition. `pendingBlock` holds the rest of the current block after its share,
// one letter a night ("1/4:CWCC": 'C' cued, 'W' withheld); it is stored between nights and drawn
// afresh when empty, unreadable or made for another share (the user changed the option).
NightCondition DrawNightCondition(const WithheldShare& share, std::string& pendingBlock,
                                  const FairNightRandom& random);

// The stored name of a condition (journal, CSV): "cued" or "withheld".
const char* NightConditionName(NightCondition condition);
