// Where the program may load libraries from.
#pragma once

// Limits the search for libraries loaded on demand (by the program or by
// the system on its behalf: uxtheme, version, ...) to the system folder,
// so that a library planted beside the program (a Downloads folder, the
// temporary folder of the single-file start) is never loaded. Call it
// first thing. SetDefaultDllDirectories is looked up at run time: a system
// without it (before Windows 8 without KB2533623) keeps its usual search
// and the program still starts. True when the limit is in force.
bool RestrictLibrarySearch();
