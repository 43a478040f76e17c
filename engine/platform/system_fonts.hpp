// Where a desktop's fonts are, for text the game's own font has no glyphs for (Japanese or
// Chinese typed into a field, say). The folders come from fontconfig's configuration, so the
// game finds whatever fonts the system has installed, wherever its distribution keeps them.
// The desktop platform offers these files (Platform::system_font_files).
#pragma once
#include <string>
#include <vector>

namespace engine::platform {

// The font folders fontconfig's configuration lists: the file named by FONTCONFIG_FILE, else
// fonts.conf in FONTCONFIG_PATH or /etc/fonts, with the files its <include>s name (a folder
// includes each of its *.conf). "~" and prefix="xdg" folders are resolved for this user.
std::vector<std::string> font_folders();

// Every TrueType or OpenType file (.ttf, .otf, .ttc) under `folders`, in a stable order.
std::vector<std::string> font_files_in(const std::vector<std::string>& folders);

}  // namespace engine::platform
