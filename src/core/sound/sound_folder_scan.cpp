#include "core/sound/sound_folder_scan.h"

namespace {

std::string KindFolder(std::string soundsFolder, const std::string& kind) {
    while (soundsFolder.size() > 1 && soundsFolder.back() == '/') {
        soundsFolder.pop_back();
    }
    return soundsFolder + "/" + kind;
}

}  // namespace

void ScanSoundFolder(BasicSoundFolderWalker& manager, const std::string& kind,
                     const std::string& programSoundsFolder, const std::string& dataSoundsFolder) {
    manager.ClearEntries();
    manager.SetSearchPattern("*.mp3", false, true);
    manager.SetNameMode(0);
    manager.SetMarkDuplicates(true);
    // An unset sounds folder is skipped rather than read as the file system's root.
    manager.SetFolders(programSoundsFolder.empty() ? "" : KindFolder(programSoundsFolder, kind));
    // In portable mode both folders are the same; AddFolders would also drop the repeat.
    if (!dataSoundsFolder.empty() && dataSoundsFolder != programSoundsFolder) {
        manager.AddFolders(KindFolder(dataSoundsFolder, kind));
    }
    manager.Scan(true);
}
