/*
 * Starts and ends the program. runProgram takes the single-instance lock and runs the first-run
 * setup when the profile says it is not done. It then checks the working folders, builds the main
 * window on the loaded settings and, from a timer once the event loop runs, either opens the job
 * from the command line or asks the start-up choice. The settings object lives in runProgram and
 * the main window holds it by reference, so what the window changes is what gets written back
 * after exec returns.
 */
#include "application.h"

#include <QGuiApplication>
#include <QLockFile>
#include <QScreen>
#include <QTimer>
#include <clocale>
#include <filesystem>
#include <system_error>

#include "linvale/frontend/app_settings.h"
#include "linvale/frontend/settings_rules.h"
#include "linvale/linvale.h"
#include "linvale/platform/settings_store.h"
#include "linvale/platform/text.h"
#include "linvale/platform/ui_host.h"
#include "main_window.h"
#include "qt_dialogs.h"
#include "qt_host.h"
#include "startup_dialogs.h"
#include "texts.h"

namespace linvale::app {

namespace fs = std::filesystem;

namespace {

// Shows a message box with no parent window through the installed host; used before any main
// window exists.
void say(const std::string& text, ui::Icon icon = ui::Icon::None) {
    ui::MessageBox box;
    box.text = text;
    box.icon = icon;
    ui::host().message(nullptr, box);
}

}  // namespace

bool checkStartupFolders(frontend::ApplicationSettings& settings, ProgramDialogs& dialogs) {
    // A default-constructed settings object only supplies the program's own folder for whichever
    // purpose needs a fallback.
    const frontend::ApplicationSettings defaults;
    for (const frontend::MissingDirectory& missing : frontend::checkStartupDirectories(settings)) {
        say(missing.message(), ui::Icon::Warning);
        // A reference into the settings, so a chosen or fallback folder is kept for the rest of
        // the run and written at exit.
        std::string& folder = settings.dialog(missing.purpose).directory;
        if (const auto chosen = dialogs.chooseFolder(missing.chooserTitle(), missing.directory)) {
            folder = *chosen;
            continue;
        }
        // No folder chosen: the program's own default folder, made now.
        folder = defaults.dialog(missing.purpose).directory;
        std::error_code ec;
        // The error_code overloads do not throw; a failure to create shows only in the
        // is_directory check, which also passes for a folder that already existed.
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder, ec)) {
            say("The " + missing.label + " \"" + folder +
                    "\" cannot be created. Linvale cannot start without it.",
                ui::Icon::Error);
            return false;
        }
    }
    return true;
}

bool runFirstRunSetup(ProgramDialogs& dialogs, frontend::ApplicationSettings& setup,
                      frontend::Profile& profile) {
    // Each button works on a copy (scratch, port, baud, distance, angle) and writes it into setup
    // only when its dialog returns true, so a cancelled dialog leaves setup as read. The export
    // options sheet is handed setup.exportOptions itself.
    dialogs.firstRunSetup(
        [&] {
            JobSettings scratch = setup.defaultJob;
            if (dialogs.units(scratch)) {
                setup.defaultJob = scratch;
            }
        },
        [&] { dialogs.exportOptions(setup.exportOptions); },
        [&] {
            std::string port(setup.port.port);
            std::string baud(setup.port.baud);
            if (dialogs.commSettings(port, baud)) {
                platform::copyField(setup.port.port, port);
                platform::copyField(setup.port.baud, baud);
            }
        },
        [&] {
            JobSettings scratch = setup.defaultJob;
            int distance = setup.distanceDisplay;
            int angle = setup.angleNotation;
            if (dialogs.jobSettings(QString::fromLatin1(frontend::kMiscellaneousSettingsTitle.text),
                                    scratch, distance, angle)) {
                setup.defaultJob = scratch;
                frontend::takeDisplayChoices(setup, profile, distance, angle);
            }
        });
    return frontend::finishFirstRunSetup(profile, setup);
}

StartOptions parseStartOptions(const QStringList& arguments) {
    StartOptions options;
    // Example: "--no-splash a.job b.job" gives no splash and the job file a.job; b.job is ignored,
    // as is any other argument starting with a dash.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--no-splash")) {
            options.splash = false;
        } else if (!argument.startsWith(QLatin1Char('-')) && options.jobFile.empty()) {
            options.jobFile = argument.toStdString();
        }
    }
    return options;
}

int runProgram(QApplication& application, const StartOptions& options) {
    // Numbers in files and settings keep the decimal point whatever the
    // user's locale: Qt has set the process to it.
    std::setlocale(LC_NUMERIC, "C");
    // The host is in place before the first say(), which reaches its message box through
    // ui::host().
    QtHost host;
    const ui::InstalledHost installed(host);

    // One program at a time: a lock beside the user's settings.
    const fs::path userHive = platform::SettingsStore::hivePath(platform::Hive::User);
    std::error_code ec;
    // The settings folder is made before the lock file is placed in it; an error here is ignored
    // and shows up as a failed tryLock.
    fs::create_directories(userHive.parent_path(), ec);
    QLockFile lock(QString::fromStdString((userHive.parent_path() / "linvale.lock").string()));
    lock.setStaleLockTime(0);
    // A timeout of 0 makes tryLock try once and return at once; a held lock ends the program with
    // status 1. The lock object lives to the end of this function, so the lock is held for the
    // whole run.
    if (!lock.tryLock(0)) {
        say(text::kAlreadyRunning.text);
        return 1;
    }

    frontend::ProgramHive hive = frontend::chooseProgramHive();
    frontend::Profile& profile = hive.profile;
    QtDialogs dialogs;

    bool firstRun = false;
    if (!frontend::setupDone(profile)) {
        firstRun = true;
        say(frontend::firstRunNotice(profile) == frontend::FirstRunNotice::FirstRun
                ? text::kFirstRun.text
                : text::kMissingIni.text);
        // The setup works on its own copy; the settings are loaded again below, so the main window
        // starts from what the setup wrote.
        frontend::ApplicationSettings setup = frontend::loadApplicationSettings(profile);
        runFirstRunSetup(dialogs, setup, profile);
    }

    frontend::ApplicationSettings settings = frontend::loadApplicationSettings(profile);
    if (!checkStartupFolders(settings, dialogs)) {
        return 1;
    }
    SetDeferReprocess(1);

    MainWindow window(settings, profile, dialogs);
    dialogs.setParent(&window);
    // Maximised; without a window manager to do that, the screen's size.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window.setGeometry(screen->availableGeometry());
    }
    window.showMaximized();
    if (options.splash) {
        (new SplashWindow)->show();
    }

    // Runs once from the event loop and captures locals by reference; all of them live until exec
    // returns below.
    auto start = [&] {
        if (!options.jobFile.empty()) {
            window.openRecentJob(fs::absolute(options.jobFile, ec).string());
            return;
        }
        QStringList recent;
        for (const std::string& path : settings.recentJobs.entries) {
            if (!path.empty() && fs::exists(path, ec)) {
                recent << QString::fromStdString(path);
            }
        }
        // Clearing the list from the dialog saves the empty list to the profile at once; the
        // recorder choice is offered only while its command is enabled.
        const StartupAnswer answer = dialogs.startupChoice(
            recent,
            [&] {
                settings.recentJobs.clear();
                frontend::saveRecentJobs(profile, settings.recentJobs);
            },
            window.action(command::kRecorderToPc)->isEnabled());
        switch (answer.choice) {
            case StartupChoice::RecorderToPc:
                window.trigger(command::kRecorderToPc);
                break;
            case StartupChoice::OpenJob:
                window.trigger(command::kOpenJob);
                break;
            case StartupChoice::RecentJob:
                window.openRecentJob(answer.recentJob);
                break;
            case StartupChoice::ImportJob:
                window.trigger(command::kImportJob);
                break;
            case StartupChoice::NewJob:
                window.trigger(command::kNewJob);
                break;
            case StartupChoice::None:
                break;
        }
    };
    // The splash stays up for its two seconds before the choice is asked.
    QTimer::singleShot(options.splash && !firstRun ? 2000 : 0, &window, start);
    const int status = application.exec();
    // Written after the event loop ends, that is after the main window has closed and its jobs
    // were dealt with.
    frontend::saveApplicationSettings(profile, settings);
    return status;
}

}  // namespace linvale::app
