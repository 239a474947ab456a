// tagsmith [LIST.clt]: the Code List Tool as a program of its own, with the
// menu bar. A list given on the command line is opened, and its folder is the
// code list directory; without one the directory is the desktop program's.
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "code_list_editor.h"
#include "linvale/frontend/app_settings.h"
#include "linvale/frontend/profile.h"
#include "qt_session.h"
#include "tagsmith_window.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "usage: tagsmith [LIST.clt]\n";
constexpr const char* kHelp =
    "Edits a feature-code list of the instruments: folders and codes, their prompts and\n"
    "mapping attributes, and exports it to the instrument or a file. LIST.clt is opened\n"
    "at start and its folder holds the lists; without it the code list folder of the\n"
    "desktop program is used.\n";

// The registry base the desktop program gives the tool.
constexpr const char* kRegistryBase = "Software\\Quarn\\Linvale\\";

}  // namespace

int main(int argc, char** argv) {
    std::string list;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return 0;
        }
        if ((arg.size() > 1 && arg[0] == '-' && arg != "--") || !list.empty()) {
            std::fprintf(stderr, "tagsmith: unexpected argument \"%s\"\n%s", arg.c_str(), kUsage);
            return 2;
        }
        if (arg != "--") {
            list = arg;
        }
    }

    QApplication app(argc, argv);
    // Qt takes the user's locale; numbers are read and written with a
    // decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("tagsmith"));
    QApplication::setDesktopFileName(QStringLiteral("org.linvale.Tagsmith"));

    std::string directory;
    std::string name;
    if (!list.empty()) {
        fs::path path = fs::absolute(fs::path(list)).lexically_normal();
        if (path.extension() != ".clt") {
            path += ".clt";
        }
        directory = path.parent_path().string();
        name = path.stem().string();
    } else {
        const linvale::frontend::Profile profile = linvale::frontend::Profile::forProgram();
        directory = linvale::frontend::loadApplicationSettings(profile).codeListDirectory;
    }

    tagsmith::qt::QtMessageHost messages;
    const linvale::ui::InstalledHost installed(messages);
    tagsmith::qt::EditorOptions options;
    options.directory = directory;
    options.registryBase = kRegistryBase;
    options.menu = true;
    tagsmith::qt::TagsmithWindow window(options);
    window.show();
    window.editor()->openStartupList(name);
    window.exec();
    return 0;
}
