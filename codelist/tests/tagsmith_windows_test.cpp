// The export windows, the Chartix pages and the "Default" window driven
// headless: the upload over a pseudo-terminal, the Export CodeList window,
// the Export command by target, the Default window's messages in order and
// the layer-name rule.
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "chartix_pages.h"
#include "default_window.h"
#include "defaults.h"
#include "export_windows.h"
#include "linvale/platform/settings_store.h"
#include "linvale/platform/ui_host.h"
#include "linvale/test/scratch.h"
#include "tagsmith/tagsmith.h"
#include "transfer/simulated_instrument.h"

using namespace tagsmith;
using namespace tagsmith::qt;
namespace ui = linvale::ui;
using linvale::platform::SettingsStore;

namespace {

// The settings key prefix. The tests add "Comms" or "Dir" to it and read and write the machine
// hive under the resulting keys.
const std::string kBase = "Software\\Quarn\\Linvale\\";
// The exact bytes that the list from siteList exports to for target 0, with every line ending in
// CRLF. The temporary upload file, the saved .txt file and the bytes the instrument collects are
// all compared against it byte for byte.
const std::string kText =
    "  DEFAULT\r\n  {\r\n    \"A\"\r\n    {\r\n      \"X\", \"Y\"\r\n    }\r\n  }\r\n";
// These are the flow-control characters the simulated instrument sends. XOFF holds the upload at
// the port and XON releases it, which the cancel and timeout cases depend on.
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

// Records the text of every message box in the order shown and answers with the box's default
// answer, so no message ever blocks a test. The tests compare the whole vector, so one extra
// message fails them.
class ScriptedHost : public ui::NonInteractiveHost {
  public:
    std::vector<std::string> messages;
    ui::Answer message(LvWindow*, const ui::MessageBox& box) override {
        messages.push_back(box.text);
        return box.defaultAnswer;
    }
};

// Reads in binary mode so the CRLF endings survive the comparison. A file that cannot be opened
// yields an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Builds a list named SITE with one folder A that holds one item X whose texts are X and Y. The
// target argument selects how the export commands treat the list; the tests use 0, 1, 2 and 3.
CodeList siteList(const std::string& directory, std::int32_t target) {
    CodeList list;
    list.name = "SITE";
    list.directory = directory;
    list.target = target;
    list.root.label = "SITE";
    CodeListNode a{"A", newItem(1), {}};
    a.item.firstText = "A";
    CodeListNode x{"X", newItem(0), {}};
    x.item.firstText = "X";
    x.item.secondText = "Y";
    a.children.push_back(x);
    list.root.children.push_back(a);
    return list;
}

// The instrument holds the port still until it sends XON.
void pauseBeforeUpload(linvale::test::SimulatedInstrument& instrument) {
    // The short wait lets the XOFF reach the port before the test presses Start, so the window
    // finds the line held from its first write.
    instrument.holdWithXoff();
    QTest::qWait(100);
}

// Runs `act` on the first modal window of type T shown from now on.
template <typename T>
void whenModal(std::function<void(T&)> act) {
    // Polling is needed because the window under test runs its own modal loop, which blocks the
    // test's call until it closes. The act therefore runs inside that loop. The timer has no
    // parent and deletes itself once it finds a window.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // While waiting for an inner window, the active modal may still be the outer one of
        // another type. The cast then returns null and polling goes on.
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (window == nullptr) {
            return;
        }
        // Stopped before act runs, so a nested modal loop started from act cannot fire this timer
        // again and call act a second time.
        timer->stop();
        timer->deleteLater();
        // A check that fails leaves the window open: it is closed anyway.
        QTimer::singleShot(8000, window,
                           [window] { static_cast<QDialog*>(window)->done(QDialog::Rejected); });
        // Act may register another whenModal of its own before accepting. That is how the Export
        // command's chain of windows is answered in order.
        act(*window);
    });
    timer->start();
}

}  // namespace

// QtTest runs init before each private slot and cleanup after it, so every test case gets fresh
// hives and an empty message log.
class TagsmithWindowsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();
    void uploadWindowSendsTheListAndKeepsThePort();
    void uploadWindowFailuresAndCancel();
    void exportCommandByTarget();
    void exportListWindow();
    void defaultWindowTellsTheFirstRefusalInOrder();
    void layerNameRule();
    void chartixPagesLoadAndStore();

  private:
    // Holds the temporary folder that contains both settings hives and serves as the code list
    // directory for the tests.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<linvale::test::ScopedEnv> m_env;
    ScriptedHost m_host;
    std::unique_ptr<ui::InstalledHost> m_installed;
    std::string dir() const { return m_dir->path().toStdString(); }
    // Opens a new store on the machine hive each time, so reads see whatever the windows wrote
    // during the test.
    SettingsStore machine() const { return SettingsStore(dir() + "/machine.reg"); }
};

// Points both hive variables into a new temporary folder, so each test starts with nothing stored
// and leaves nothing behind for the next one.
void TagsmithWindowsTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    const std::string machineHive = dir() + "/machine.reg";
    const std::string userHive = dir() + "/user.reg";
    m_env = std::make_unique<linvale::test::ScopedEnv>(
        std::initializer_list<std::pair<const char*, const char*>>{
            {"LINVALE_MACHINE_HIVE", machineHive.c_str()},
            {"LINVALE_USER_HIVE", userHive.c_str()}});
    m_host.messages.clear();
    // Installs the scripted host so message boxes go to m_host instead of the screen.
    m_installed = std::make_unique<ui::InstalledHost>(m_host);
}

// Teardown runs in the reverse order of init: the host is removed first, then the hive variables,
// and the folder they point at is deleted last.
void TagsmithWindowsTest::cleanup() {
    m_installed.reset();
    m_env.reset();
    m_dir.reset();
}

// Maps COM1 to the instrument's pseudo-terminal, stores the port in lower case, and expects a full
// upload with no message.
void TagsmithWindowsTest::uploadWindowSendsTheListAndKeepsThePort() {
    linvale::test::SimulatedInstrument instrument;
    // The instrument starts gathering received bytes from this point, so collected() holds only
    // this upload.
    instrument.collect();
    const linvale::test::ScopedEnv port{{"LINVALE_PORT_COM1", instrument.path().c_str()}};
    SettingsStore store = machine();
    QVERIFY(store.writeString(kBase + "Comms", "Port", "com1"));
    QVERIFY(store.writeString(kBase + "Comms", "Baud", "9600"));

    UploadWindow window(kText, kBase);
    QCOMPARE(window.windowTitle(), QStringLiteral("Upload Code List"));
    QCOMPARE(window.portList()->itemText(0), QStringLiteral("COM1"));
    // The port list begins COM1 to COM4 at indices 0 to 3, so index 1 later means COM2.
    QCOMPARE(window.portList()->itemText(3), QStringLiteral("COM4"));
    // compared without case
    QCOMPARE(window.portList()->currentText(), QStringLiteral("COM1"));
    QCOMPARE(window.baudList()->count(), 6);
    QCOMPARE(window.baudList()->currentText(), QStringLiteral("9600"));
    QCOMPARE(window.progressBar()->maximum(), 100);
    window.show();

    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    // The transfer runs in the event loop, so the test waits up to five seconds for the window to
    // accept itself.
    QTRY_COMPARE_WITH_TIMEOUT(window.result(), int(QDialog::Accepted), 5000);
    QTRY_COMPARE(QString::fromStdString(instrument.collected()), QString::fromStdString(kText));
    QCOMPARE(window.progressBar()->value(), 100);
    // After a successful upload the port is written back in the list's spelling, so "com1" becomes
    // "COM1".
    QCOMPARE(machine().readString(kBase + "Comms", "Port"), std::optional<std::string>("COM1"));
    QCOMPARE(machine().readString(kBase + "Comms", "Baud"), std::optional<std::string>("9600"));
    QVERIFY(m_host.messages.empty());
}

void TagsmithWindowsTest::uploadWindowFailuresAndCancel() {
    // A stored port that is not in the list selects none.
    SettingsStore store = machine();
    // COM9 is not in the list, so the window opens with no port selected. Start then fails at
    // once.
    QVERIFY(store.writeString(kBase + "Comms", "Port", "COM9"));
    QVERIFY(store.writeString(kBase + "Comms", "Baud", "4800"));
    {
        UploadWindow window(kText, kBase);
        QCOMPARE(window.portList()->currentIndex(), -1);
        QTest::mouseClick(window.startButton(), Qt::LeftButton);
        // The failed start shows only this message, returns the window to its idle state, and
        // leaves the stored COM9 untouched.
        QCOMPARE(m_host.messages, std::vector<std::string>{"Failed to initialize COM Port."});
        QCOMPARE(window.startButton()->text(), QStringLiteral("Start"));
        QVERIFY(window.closeButton()->isEnabled());
        QCOMPARE(machine().readString(kBase + "Comms", "Port"), std::optional<std::string>("COM9"));
    }

    linvale::test::SimulatedInstrument instrument;
    const linvale::test::ScopedEnv port{{"LINVALE_PORT_COM2", instrument.path().c_str()}};
    // The hold is set before collecting starts. The cancel check below then expects exactly the
    // first line and nothing more.
    pauseBeforeUpload(instrument);
    instrument.collect();
    m_host.messages.clear();
    UploadWindow window(kText, kBase);
    // Index 1 is COM2, which the environment maps to this instrument.
    window.portList()->setCurrentIndex(1);
    window.show();
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    QCOMPARE(window.startButton()->text(), QStringLiteral("Cancel"));
    QVERIFY(!window.closeButton()->isEnabled());
    QVERIFY(!window.portList()->isEnabled());
    QVERIFY(!window.baudList()->isEnabled());
    // The chosen port is stored as soon as Start is pressed, before any byte has arrived.
    QCOMPARE(machine().readString(kBase + "Comms", "Port"), std::optional<std::string>("COM2"));
    window.reject();  // Escape or the title bar while sending
    // Rejecting the window while sending is ignored, so Escape or the title bar cannot close it in
    // the middle of a transfer.
    QVERIFY(window.isVisible());

    // While sending, the Start button reads Cancel. The XON releases the held line so the window
    // can see the cancel and finish.
    QTest::mouseClick(window.startButton(), Qt::LeftButton);  // Cancel
    instrument.send(std::string(1, kXon));
    QTRY_COMPARE_WITH_TIMEOUT(window.startButton()->text(), QStringLiteral("Start"), 5000);
    QCOMPARE(m_host.messages, std::vector<std::string>{"Transfer Canceled By User."});
    QVERIFY(window.closeButton()->isEnabled());
    QVERIFY(window.portList()->isEnabled());
    QVERIFY(window.isVisible());
    // Of the five lines in kText, only "  DEFAULT\r\n" reached the instrument before the cancel.
    QTRY_COMPARE(QString::fromStdString(instrument.collected()), QStringLiteral("  DEFAULT\r\n"));

    // A line that cannot leave: Transfer Error, and the window is ready again.
    m_host.messages.clear();
    // The line is held again and the base timeout is cut to 100 ms. The first write then times out
    // quickly and the window reports a transfer error instead of waiting.
    instrument.send(std::string(1, kXoff));
    QTest::qWait(100);
    window.setBaseTimeout(100);
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(window.startButton()->text(), QStringLiteral("Start"), 5000);
    QCOMPARE(m_host.messages, std::vector<std::string>{"Transfer Error"});
    // Close, unlike reject during a send, ends the window with Rejected.
    QTest::mouseClick(window.closeButton(), Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Rejected));
}

// Each export outcome is reached through the real command, with a null parent and with the
// follow-up windows answered by whenModal.
void TagsmithWindowsTest::exportCommandByTarget() {
    // Nothing to export, and a list the target cannot show.
    CodeList empty;
    // An empty list stops before any window opens and shows "Code List is empty.".
    QCOMPARE(runExportCommand(nullptr, empty, kBase), ExportOutcome::Empty);
    CodeList wide = siteList(dir(), 1);
    // A folder label this long counts as one compatibility error for target 1, so nothing is
    // exported and the count appears in the message.
    wide.root.children[0].label = "A_FOLDER_LABEL_TOO_LONG";
    QCOMPARE(runExportCommand(nullptr, wide, kBase), ExportOutcome::CompatibilityErrors);
    QCOMPARE(m_host.messages,
             (std::vector<std::string>{"Code List is empty.",
                                       "Found 1 item(s) with compatibility error.\nPlease fix "
                                       "error(s) before export"}));

    // VX-D/E/F to the instrument: the upload window, then "Upload complete";
    // the temporary file is gone afterwards.
    m_host.messages.clear();
    linvale::test::SimulatedInstrument instrument;
    instrument.collect();
    const linvale::test::ScopedEnv port{{"LINVALE_PORT_COM1", instrument.path().c_str()}};
    CodeList list = siteList(dir(), 0);
    // The VX upload first writes the export to this temporary file in the code list directory. The
    // command removes the file once the upload ends.
    const std::filesystem::path temp = dir() + "/QuarnVX-D.tmp";
    // The upload handler is registered before the export window is accepted, so it is already
    // polling when the upload window opens. The handler checks the temporary file while that
    // window is still showing.
    whenModal<ExportToWindow>([temp](ExportToWindow& where) {
        QVERIFY(where.instrumentButton()->isChecked());
        whenModal<UploadWindow>([temp](UploadWindow& upload) {
            QCOMPARE(readFile(temp), kText);
            upload.portList()->setCurrentIndex(0);
            QTest::mouseClick(upload.startButton(), Qt::LeftButton);
        });
        where.accept();
    });
    // Done is returned only after the upload window has closed. "Upload complete" is the only
    // message shown.
    QCOMPARE(runExportCommand(nullptr, list, kBase), ExportOutcome::Done);
    QCOMPARE(m_host.messages, std::vector<std::string>{"Upload complete"});
    QTRY_COMPARE(QString::fromStdString(instrument.collected()), QString::fromStdString(kText));
    QVERIFY(!std::filesystem::exists(dir() + "/QuarnVX-D.tmp"));

    // Closing the upload window sends nothing and leaves no file.
    m_host.messages.clear();
    whenModal<ExportToWindow>([](ExportToWindow& where) {
        // Rejecting the upload window returns Cancelled without a message and still removes the
        // temporary file.
        whenModal<UploadWindow>([](UploadWindow& upload) { upload.reject(); });
        where.accept();
    });
    QCOMPARE(runExportCommand(nullptr, list, kBase), ExportOutcome::Cancelled);
    QVERIFY(m_host.messages.empty());
    QVERIFY(!std::filesystem::exists(dir() + "/QuarnVX-D.tmp"));

    // VX-D/E/F to a file: the save window proposes the list's name in the
    // code list directory.
    whenModal<ExportToWindow>([](ExportToWindow& where) {
        // The save dialog is accepted with the name it proposes. The result, SITE.txt in the
        // list's directory, shows the proposal is the list name plus ".txt".
        whenModal<QFileDialog>([](QFileDialog& save) {
            QCOMPARE(save.acceptMode(), QFileDialog::AcceptSave);
            QVERIFY(!save.testOption(QFileDialog::DontConfirmOverwrite));
            static_cast<QDialog&>(save).accept();  // public there
        });
        where.fileButton()->setChecked(true);
        where.accept();
    });
    QCOMPARE(runExportCommand(nullptr, list, kBase), ExportOutcome::Done);
    QCOMPARE(readFile(dir() + "/SITE.txt"), kText);
    QVERIFY(m_host.messages.empty());

    // Orbis through the Export CodeList window.
    CodeList orbis = siteList(dir(), 3);
    // Target 3 skips the export window and asks for a name in the Export CodeList window. The name
    // "field" becomes field.orb in the code list directory, and its content differs from kText:
    // only the folder line and a tab-indented item line.
    whenModal<ExportListWindow>([](ExportListWindow& window) {
        window.nameField()->setText(QStringLiteral("field"));
        window.accept();
    });
    QCOMPARE(runExportCommand(nullptr, orbis, kBase), ExportOutcome::Done);
    QCOMPARE(readFile(dir() + "/field.orb"), std::string("A\r\n\tX<>\r\n"));
}

void TagsmithWindowsTest::exportListWindow() {
    // This folder holds three files with a .cod extension in mixed case and one .orb file, to show
    // which files are listed as existing code lists.
    const std::filesystem::path other = dir() + "/exports";
    std::filesystem::create_directories(other);
    for (const char* file : {"b.cod", "a.cod", "c.orb", "d.COD"}) {
        std::ofstream(other / file) << "x";
    }
    CodeList list = siteList(dir(), 2);
    {
        // With no folder stored, the window opens on the list's directory. That directory has no
        // .cod files, so the list is empty, and OK stays disabled while the name is empty.
        ExportListWindow window(list, kBase);
        QCOMPARE(window.windowTitle(), QStringLiteral("Export CodeList"));
        // the code list directory when none is stored
        QCOMPARE(window.directoryLine()->text(), QString::fromStdString(dir()));
        QCOMPARE(window.existingLists()->count(), 0);
        QVERIFY(!window.okButton()->isEnabled());

        // "..." at the current folder, titled "Current Selection".
        QString askedTitle;
        QString askedFolder;
        // The folder browser is replaced so the test can see what it was asked for and decide its
        // answer without a real dialog.
        window.browse = [&](QWidget*, const QString& title, const QString& folder) {
            askedTitle = title;
            askedFolder = folder;
            return QString::fromStdString(other.string());
        };
        QTest::mouseClick(window.browseButton(), Qt::LeftButton);
        QCOMPARE(askedTitle, QStringLiteral("Current Selection"));
        QCOMPARE(askedFolder, QString::fromStdString(dir()));
        QCOMPARE(window.directoryLine()->text(), QString::fromStdString(other.string()));
        // The chosen folder is stored under Dir/CodeListExport, which is why the next window opens
        // there.
        QCOMPARE(machine().readString(kBase + "Dir", "CodeListExport"), other.string());
    }

    ExportListWindow window(list, kBase);
    // the folder stored last
    QCOMPARE(window.directoryLine()->text(), QString::fromStdString(other.string()));
    QStringList names;
    for (int i = 0; i < window.existingLists()->count(); ++i) {
        names << window.existingLists()->item(i)->text();
    }
    // The listed names have no extension and come out sorted. d.COD is included regardless of case
    // and c.orb is left out.
    QCOMPARE(names, (QStringList{"a", "b", "d"}));
    QListWidgetItem* b = window.existingLists()->item(1);
    // A double-click copies the item's name into the name field, which enables OK. The chosen path
    // joins the folder, the name and ".cod".
    Q_EMIT window.existingLists()->itemDoubleClicked(b);
    QCOMPARE(window.nameField()->text(), QStringLiteral("b"));
    QVERIFY(window.okButton()->isEnabled());
    QCOMPARE(window.chosenPath(), other / "b.cod");
    window.nameField()->clear();
    QVERIFY(!window.okButton()->isEnabled());
    // An empty string from the browser counts as a cancelled browse.
    window.browse = [](QWidget*, const QString&, const QString&) { return QString(); };
    QTest::mouseClick(window.browseButton(), Qt::LeftButton);
    // a cancelled browser keeps the folder
    QCOMPARE(window.directoryLine()->text(), QString::fromStdString(other.string()));
}

void TagsmithWindowsTest::defaultWindowTellsTheFirstRefusalInOrder() {
    // Each press of OK shows only the first check that fails. The steps below fix one check at a
    // time, in the order the window tests them.
    DefaultWindow window(kBase);
    QCOMPARE(window.windowTitle(), QStringLiteral("Default"));
    // Nothing stored: no layer, no name, no size type, no line type.
    QCOMPARE(window.symbolLayer()->currentText(), QString());
    QCOMPARE(window.symbolPage()->sizes()->sizeType(), -1);
    QCOMPARE(window.linePage()->lineType(), -1);

    // Each step pairs the message OK should show next with the change that clears that check.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"Please specify Symbol Layer.", [&] { window.symbolLayer()->setLayer("CHARTIX"); }},
        {"Please specify Symbol.", [&] { window.symbolPage()->nameField()->setText("TREE"); }},
        {"Please specify Symbol Size Type.", [&] { window.symbolPage()->sizes()->setSizeType(1); }},
        {"Please specify Symbol Size.",
         [&] { window.symbolPage()->sizes()->sizeField(1)->setText("2.5"); }},
        {"Please specify Line Layer.", [&] { window.lineLayer()->setLayer("BOUNDARY"); }},
        {"Please specify Line Name.", [&] { window.linePage()->customName()->setText("FENCE"); }},
        {"Please specify Line Size Type.", [&] { window.linePage()->widths()->setSizeType(0); }},
        {"Please specify Line Size.",
         [&] { window.linePage()->widths()->sizeField(0)->setText("0.5"); }},
        {"Please specify Line Type.", [&] { window.linePage()->simpleButton()->setChecked(true); }},
        {"Please specify Pline Line Type.",
         [&] { window.linePage()->button3D()->setChecked(true); }},
    };
    // The size fields start at 0 and -1. A size type alone does not satisfy the size check: after
    // size type 1 is chosen, field 1 still reads "0", so "Please specify Symbol Size." follows
    // until it becomes "2.5".
    window.symbolPage()->sizes()->sizeField(1)->setText("0");
    window.linePage()->widths()->sizeField(0)->setText("-1");
    window.show();
    std::vector<std::string> expected;
    // Each refused OK adds exactly one message and leaves the window open.
    for (const auto& [message, mend] : steps) {
        window.accept();
        expected.push_back(message);
        QCOMPARE(m_host.messages, expected);
        QVERIFY(window.isVisible());
        mend();
    }
    // With every check satisfied, OK adds no message, closes the window as Accepted and stores the
    // values.
    window.accept();
    QCOMPARE(m_host.messages, expected);
    QCOMPARE(window.result(), int(QDialog::Accepted));

    const DefaultCodes stored = readDefaultCodes(machine(), kBase);
    QCOMPARE(stored.symbol.Layer, std::string("CHARTIX"));
    QCOMPARE(stored.symbol.MapRef, std::string("TREE"));
    QCOMPARE(stored.symbol.size(), 2.5);
    QCOMPARE(stored.line.Layer, std::string("BOUNDARY"));
    // Simple was chosen after FENCE was typed. The stored line name therefore comes from the
    // simple list, whose default is CONTINUOUS, and not from the custom field.
    QCOMPARE(stored.line.MapRef, std::string("CONTINUOUS"));
    QCOMPARE(stored.line.size(), 0.5);
    // Choosing Simple stores line type 0, and the 3D button stores a pline type of 1.
    QCOMPARE(stored.line.LineType, 0);
    QCOMPARE(stored.line.PlineType, 1);

    // Reopened, the window shows what is stored; Cancel writes nothing.
    QTimer::singleShot(0, [] {
        // The single shot fires once the modal loop of the reopened window is running, so the
        // window is the active modal.
        auto* shown = qobject_cast<DefaultWindow*>(QApplication::activeModalWidget());
        QVERIFY(shown != nullptr);
        // CHARTIX is in the list
        QCOMPARE(shown->symbolLayer()->currentIndex(), 0);
        QCOMPARE(shown->lineLayer()->currentText(), QStringLiteral("BOUNDARY"));
        QCOMPARE(shown->symbolPage()->sizes()->sizeField(1)->text(), QStringLiteral("2.5"));
        QVERIFY(shown->linePage()->button3D()->isChecked());
        shown->symbolPage()->nameField()->setText("OTHER");
        shown->reject();
    });
    // The exported entry point takes a C string. Cancel returns TSM_DEFAULT_CANCEL, and the name
    // typed before it is not written.
    QCOMPARE(Tsm_RunDefaultCode(nullptr, kBase.c_str()), int(TSM_DEFAULT_CANCEL));
    QCOMPARE(readDefaultCodes(machine(), kBase).symbol.MapRef, std::string("TREE"));
    // OK with the stored values passes every check.
    QTimer::singleShot(0, [] {
        if (auto* shown = qobject_cast<DefaultWindow*>(QApplication::activeModalWidget())) {
            shown->accept();
        }
    });
    // The values stored before now pass every check, so OK returns TSM_DEFAULT_OK without adding a
    // message.
    QCOMPARE(runDefaultWindow(nullptr, kBase), int(TSM_DEFAULT_OK));
}

void TagsmithWindowsTest::layerNameRule() {
    // The message lists 29 characters after a blank line, matching the size of the forbidden set.
    QCOMPARE(kLayerForbidden.size(), std::size_t{29});
    QCOMPARE(layerRuleMessage(),
             QStringLiteral("Name cannot contain spaces and the following characters.\n\n   "
                            "~ ` ! @ # % ^ & * ( ) + = { } [ ] | \\ : ; \" ' < > , . ? / "));
    LayerBox box;
    // A new box starts on CHARTIX, the same layer the Default window showed at index 0.
    QCOMPARE(box.currentText(), QStringLiteral("CHARTIX"));
    box.show();
    box.lineEdit()->clear();
    // The typed space is removed at once and the rule message is shown once, leaving "ab".
    QTest::keyClicks(box.lineEdit(), "a b");
    QCOMPARE(box.currentText(), QStringLiteral("ab"));
    QCOMPARE(m_host.messages, std::vector<std::string>{layerRuleMessage().toStdString()});
    // A character typed in the middle goes, and the caret stays where it was.
    box.lineEdit()->setCursorPosition(1);
    // With the caret at 1, the typed "?" is removed and the caret stays at 1. That is the second
    // message.
    QTest::keyClicks(box.lineEdit(), "?");
    QCOMPARE(box.currentText(), QStringLiteral("ab"));
    QCOMPARE(box.lineEdit()->cursorPosition(), 1);
    // Characters the rule does not name are allowed.
    QTest::keyClicks(box.lineEdit(), "$-_");
    // "$-_" is inserted at the caret without a message, so the count stays at 2.
    QCOMPARE(box.currentText(), QStringLiteral("a$-_b"));
    QCOMPARE(m_host.messages.size(), std::size_t{2});
    // Returns the index of the first forbidden character, or -1 if there is none: in "OK/NO" the
    // '/' is at index 2.
    QCOMPARE(firstForbiddenLayerCharacter(QStringLiteral("OK/NO")), 2);
    QCOMPARE(firstForbiddenLayerCharacter(QStringLiteral("FINE")), -1);
}

void TagsmithWindowsTest::chartixPagesLoadAndStore() {
    // A new line page selects the first simple name, 2D, and size type 0 with every width at
    // "1.0". The custom name field is disabled, and lineName gives the part before the colon.
    LinePage fresh;
    QCOMPARE(fresh.simpleNames()->currentText(), QStringLiteral("CONTINUOUS: Solid Line"));
    QVERIFY(fresh.simpleButton()->isChecked());
    QVERIFY(fresh.button2D()->isChecked());
    QVERIFY(fresh.widths()->typeButton(0)->isChecked());
    for (int type = 0; type < 3; ++type) {
        QCOMPARE(fresh.widths()->sizeField(type)->text(), QStringLiteral("1.0"));
    }
    QVERIFY(!fresh.customName()->isEnabled());
    QCOMPARE(fresh.lineName(), std::string("CONTINUOUS"));

    // Values are loaded and then stored back, to show which fields round-trip. 0.125 is shown as
    // "0.125", and 3.0 below is shown as "3.0".
    CodeListItem line = newItem(0);
    line.chartixKind = kLine;
    line.MapRef = "HEDGE";
    line.LineType = 1;
    line.PlineType = 1;
    line.SizeType = 2;
    line.scaleSize = 0.125;
    line.Smooth = 1;
    LinePage page;
    // Loading a line whose name is HEDGE selects the custom button and puts HEDGE in the custom
    // field.
    page.load(line);
    QVERIFY(page.customButton()->isChecked());
    QCOMPARE(page.customName()->text(), QStringLiteral("HEDGE"));
    QCOMPARE(page.widths()->sizeField(2)->text(), QStringLiteral("0.125"));
    // A picker that returns nothing leaves the name.
    page.pickLine = [](QWidget*) { return std::optional<std::string>(); };
    // When the picker returns no value, the name stays as it was. A value such as "WALL" replaces
    // the custom name before store.
    QTest::mouseClick(page.selectButton(), Qt::LeftButton);
    QCOMPARE(page.customName()->text(), QStringLiteral("HEDGE"));
    page.pickLine = [](QWidget*) { return std::optional<std::string>("WALL"); };
    QTest::mouseClick(page.selectButton(), Qt::LeftButton);
    CodeListItem stored = newItem(0);
    // Store writes the picked name along with the loaded line type, pline type, size type, scale
    // size and smoothing.
    page.store(stored);
    QCOMPARE(stored.MapRef, std::string("WALL"));
    QCOMPARE(stored.LineType, 1);
    QCOMPARE(stored.PlineType, 1);
    QCOMPARE(stored.SizeType, 2);
    QCOMPARE(stored.scaleSize, 0.125);
    QCOMPARE(stored.Smooth, 1);

    CodeListItem symbol = newItem(0);
    symbol.MapRef = "TREE";
    symbol.SizeType = 1;
    symbol.groundSize = 3.0;
    symbol.ignoreCode = 1;
    SymbolPage symbolPage;
    symbolPage.load(symbol);
    QCOMPARE(symbolPage.sizes()->sizeField(1)->text(), QStringLiteral("3.0"));
    // No picker is set on this page, so the click leaves the name field unchanged.
    QTest::mouseClick(symbolPage.selectButton(), Qt::LeftButton);  // no picker: the field stays
    QCOMPARE(symbolPage.nameField()->text(), QStringLiteral("TREE"));
    // Each size type has its own field. Switching to type 0 and entering 0.75 stores it as
    // paperSize, while groundSize keeps the 3.0 that was loaded.
    symbolPage.sizes()->typeButton(0)->setChecked(true);
    symbolPage.sizes()->sizeField(0)->setText("0.75");
    CodeListItem back = newItem(0);
    symbolPage.store(back);
    QCOMPARE(back.MapRef, std::string("TREE"));
    QCOMPARE(back.SizeType, 0);
    QCOMPARE(back.paperSize, 0.75);
    QCOMPARE(back.groundSize, 3.0);
    QCOMPARE(back.ignoreCode, 1);
}

QTEST_MAIN(TagsmithWindowsTest)
#include "tagsmith_windows_test.moc"
