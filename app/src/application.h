// The program's start and end: single instance, the hive and the first run,
// the settings and working folders, the core library's switches, the main
// window, the splash and the start-up choice; at exit the settings are
// written back.
#pragma once

#include <QApplication>
#include <string>

#include "linvale/frontend/app_settings.h"
#include "program_dialogs.h"

namespace linvale::app {

struct StartOptions {
    bool splash = true;
    std::string jobFile;  // opened as a recent job instead of the start-up choice
};

// The options of a command line (without the program name): "--no-splash"
// and a job file; anything else starting with "-" is left to Qt.
StartOptions parseStartOptions(const QStringList& arguments);

// The start-up check of the working folders: each one that is missing is
// said and asked for; without an answer the program's default folder is
// made and used. False (after saying so) when even that cannot be made.
bool checkStartupFolders(frontend::ApplicationSettings& settings, ProgramDialogs& dialogs);

// The first-run setup on `setup` (the settings as read): its buttons run
// the Units dialog and the job settings sheet "Miscellaneous Settings" on
// copies of the default job settings (taken back when confirmed; the
// sheet's display choices are written at once), the export options sheet
// and the Communications Settings dialog. Then every setting is written
// (finishFirstRunSetup); false when the store refused.
bool runFirstRunSetup(ProgramDialogs& dialogs, frontend::ApplicationSettings& setup,
                      frontend::Profile& profile);

// Runs the program; the exit status.
int runProgram(QApplication& application, const StartOptions& options);

}  // namespace linvale::app
