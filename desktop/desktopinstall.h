// Installing the desktop integration for the user: the MIME types of graph
// and table files, the desktop entries that open, recalculate and print them
// through the launcher, the program's own entry, the thumbnailer and the
// icons, all under $XDG_DATA_HOME (else ~/.local/share); the open entries
// become the types' defaults in $XDG_CONFIG_HOME/mimeapps.list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The files the integration writes below the data directory, relative to it.
std::vector<std::string> listInstalledFiles();
// Installs everything for the launcher at `launcherPath` and the main program
// at `programPath` (absolute, code page 850), then runs
// update-mime-database, update-desktop-database and xdg-mime default where
// present. 1, or 0 when a file could not be written (a message says which).
int16_t installDesktopIntegration(const std::string& launcherPath, const std::string& programPath);
// Removes every file of the integration, the types and their default lines,
// and brings the databases up to date. 1, or 0 when a file could not be
// removed.
int16_t uninstallDesktopIntegration();
