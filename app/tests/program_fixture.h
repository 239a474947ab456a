// The program as the tests drive it: a main window over a folder of its
// own (hives, a home, a data folder whose name has capitals), with the
// dialogs and message boxes answered from a script.
#pragma once

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "linvale/frontend/app_settings.h"
#include "main_window.h"
#include "scripted.h"
#include "texts.h"

namespace linvale::app::test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Everything a test works in: its folder (with the hives, a home and a
// data folder whose name has capitals), the settings, the window.
struct Program {
    QTemporaryDir dir;
    std::string home;
    std::unique_ptr<frontend::Profile> profile;
    frontend::ApplicationSettings settings;
    ScriptedDialogs dialogs;
    ScriptedHost host;
    std::unique_ptr<ui::InstalledHost> installed;
    std::unique_ptr<MainWindow> window;

    explicit Program(int slots = 4) {
        home = dir.path().toStdString();
        qputenv("HOME", dir.path().toUtf8());
        qputenv("LINVALE_MACHINE_HIVE", (dir.path() + "/etc/machine.reg").toUtf8());
        qputenv("LINVALE_USER_HIVE", (dir.path() + "/user.reg").toUtf8());
        fs::create_directories(home + "/etc");
        profile = std::make_unique<frontend::Profile>(frontend::Profile::forProgram());
        profile->writeInt("Window", "Num", slots);
        settings = frontend::loadApplicationSettings(*profile);
        settings.dataDirectory = home + "/Survey Data";
        settings.applicationDirectory = home + "/App";
        fs::create_directories(settings.dataDirectory);
        installed = std::make_unique<ui::InstalledHost>(host);
        SetDeferReprocess(1);
        window = std::make_unique<MainWindow>(settings, *profile, dialogs);
        window->resize(1000, 700);
        window->show();
    }
    ~Program() {
        window.reset();
        SetDeferReprocess(0);
    }
    std::string path(const std::string& name) const { return home + "/" + name; }
    JobSlot& active() { return *window->jobs().activeSlot(); }
    int openJobs() { return window->jobs().inUse(); }
    bool said(const std::string& fragment) const {
        for (const std::string& m : host.messages) {
            if (m.find(fragment) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    void open(const std::string& file) {
        dialogs.files.push_back(chosen(file, 1));
        window->trigger(command::kOpenJob);
    }
};

}  // namespace linvale::app::test
