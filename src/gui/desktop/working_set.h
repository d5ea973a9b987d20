#pragma once

// What a hidden program gives back of its working set, as memory mode 1 asks: both run on any
// thread and leave the program working as before; what they give back is read again when next
// used.

// Hands the pages of the program's mapped files (its code and libraries, read-only data) back to
// the system. Pages that another process maps as well stay. Without MADV_PAGEOUT (kernels before
// 5.4) nothing changes.
void GiveBackFilePages();

// Takes the pages of the program's and its libraries' code and read-only data out of its resident
// set, whoever else maps them: they stay in the system's file cache and come back on their next
// use without reading the disk. Pages the loader wrote (relocations) are left alone.
void DropLoadedCodePages();
