#pragma once

#include <string>

#include "core/sound/sound_folder_walker.h"

// Sets a manager up for the sound files of one kind ("Chimes" or "Messages") and scans it:
// every "*.mp3" under <programSoundsFolder>/<kind>, then under <dataSoundsFolder>/<kind> when
// that is another folder, subfolders included. A missing folder is empty; nothing is created.
void ScanSoundFolder(BasicSoundFolderWalker& manager, const std::string& kind,
                     const std::string& programSoundsFolder, const std::string& dataSoundsFolder);
