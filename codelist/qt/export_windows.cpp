/*
 * Runs the Export command. A gate check on the list comes first, then a path chosen by the list's
 * target, which ends in a written export file or a serial upload. Target 0 asks through
 * ExportToWindow whether to send to the instrument or to a file. An upload goes through
 * UploadWindow, which owns a SerialUpload and polls it with a timer until it finishes. Targets
 * from 1 up to kTargetCount go through ExportListWindow, which picks a name and a folder
 * remembered in the defaults store. Failures are shown as message boxes, and the returned
 * ExportOutcome tells the caller how the command ended.
 */
#include "export_windows.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "code_records.h"
#include "defaults.h"
#include "exports.h"
#include "linvale/platform/serial_port.h"
#include "linvale/platform/ui_host.h"
#include "serial_upload.h"

namespace tagsmith::qt {

namespace ui = linvale::ui;

namespace {

// Converts by the view's explicit length, so the view need not end in a null character; the size
// is narrowed to int for Qt.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string str(const QString& text) {
    return text.toUtf8().toStdString();
}

// One message box per call, captioned with the tool caption and owned by the given widget; it is a
// warning unless another icon is passed.
void say(QWidget* owner, const std::string& text, ui::Icon icon = ui::Icon::Warning) {
    ui::MessageBox box;
    box.text = text;
    box.caption = std::string(kToolCaption);
    box.icon = icon;
    ui::host().message(reinterpret_cast<LvWindow*>(owner), box);
}

// Each message gets its own box, shown in order; an empty list shows nothing.
void sayAll(QWidget* owner, const std::vector<std::string>& messages) {
    for (const std::string& message : messages) {
        say(owner, message);
    }
}

// The export folder is stored under the key made of the registry base with "Dir" appended, as the
// value named "CodeListExport".
const char* kDirKey = "Dir";
const char* kExportFolderValue = "CodeListExport";

// The brace text to a file the user chose in the save-file window.
ExportOutcome exportToFile(QWidget* parent, const CodeList& list) {
    // The dialog opens in the list's directory and proposes "<list name>.txt". Qt's own dialog is
    // used instead of the native one.
    QFileDialog dialog(parent, QString(), qs(list.directory));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QStringLiteral("*.txt"), QStringLiteral("*.*")});
    dialog.selectFile(qs(list.name) + QStringLiteral(".txt"));
    // Both a cancelled dialog and an accepted one with no file count as Cancelled; only the first
    // selected file is written.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return ExportOutcome::Cancelled;
    }
    const ExportResult written = writeExportFile(list, str(dialog.selectedFiles().front()));
    // All of the writer's messages are shown before the command reports Failed.
    if (written.status != ExportStatus::Done) {
        sayAll(parent, written.messages);
        return ExportOutcome::Failed;
    }
    return ExportOutcome::Done;
}

ExportOutcome exportToInstrument(QWidget* parent, const CodeList& list,
                                 const std::string& registryBase) {
    UploadFile file;  // removed however the upload ends
    // A failed prepare shows its message, and the upload window is never opened.
    if (file.prepare(list) != UploadFile::Status::Ok) {
        say(parent, file.message());
        return ExportOutcome::Failed;
    }
    // The window sends only after Start and is accepted only when the upload ends Done, so Close,
    // or a failed upload followed by Close, both come back as Cancelled.
    UploadWindow window(file.contents(), registryBase, parent);
    if (window.exec() != QDialog::Accepted) {
        return ExportOutcome::Cancelled;
    }
    // The success message uses the information icon instead of the default warning.
    say(parent, std::string(kUploadComplete), ui::Icon::Information);
    return ExportOutcome::Done;
}

}  // namespace

ExportOutcome runExportCommand(QWidget* parent, CodeList& list, const std::string& registryBase) {
    // Each gate status other than Done shows the gate's messages and returns the matching outcome;
    // only Done goes on to the export itself.
    const ExportResult gate = exportGate(list);
    switch (gate.status) {
        case ExportStatus::Empty:
            sayAll(parent, gate.messages);
            return ExportOutcome::Empty;
        case ExportStatus::CompatibilityErrors:
            sayAll(parent, gate.messages);
            return ExportOutcome::CompatibilityErrors;
        case ExportStatus::Failed:
            sayAll(parent, gate.messages);
            return ExportOutcome::Failed;
        case ExportStatus::Done:
            break;
    }
    // Target 0 asks where the list goes. A target below 1 or at kTargetCount and above returns
    // Nothing without any message, so only targets from 1 to kTargetCount minus 1 reach
    // ExportListWindow.
    if (list.target == 0) {
        ExportToWindow where(parent);
        if (where.exec() != QDialog::Accepted) {
            return ExportOutcome::Cancelled;
        }
        return where.toFile() ? exportToFile(parent, list)
                              : exportToInstrument(parent, list, registryBase);
    }
    if (list.target < 1 || list.target >= kTargetCount) {
        return ExportOutcome::Nothing;
    }
    ExportListWindow window(list, registryBase, parent);
    if (window.exec() != QDialog::Accepted) {
        return ExportOutcome::Cancelled;
    }
    // The file goes to the folder and name chosen in the window, with the target's extension
    // appended by chosenPath.
    const ExportResult written = writeExportFile(list, window.chosenPath());
    if (written.status != ExportStatus::Done) {
        sayAll(parent, written.messages);
        return ExportOutcome::Failed;
    }
    return ExportOutcome::Done;
}

// Instrument starts checked, so OK without a change exports to the instrument. The two radio
// buttons share the group box as their parent, which makes them exclusive.
ExportToWindow::ExportToWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Export to..."));
    auto* group = new QGroupBox(this);
    m_instrument = new QRadioButton(QStringLiteral("Instrument"), group);
    m_file = new QRadioButton(QStringLiteral("File"), group);
    m_instrument->setChecked(true);
    auto* choices = new QVBoxLayout(group);
    choices->addWidget(m_instrument);
    choices->addWidget(m_file);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

bool ExportToWindow::toFile() const {
    return m_file->isChecked();
}

// m_baseTimeout starts at SerialUpload::kBaseMs; setBaseTimeout can change it before Start, and
// every upload created by Start takes the current value.
UploadWindow::UploadWindow(std::string text, std::string registryBase, QWidget* parent)
    : QDialog(parent),
      m_text(std::move(text)),
      m_registryBase(std::move(registryBase)),
      m_baseTimeout(SerialUpload::kBaseMs) {
    setWindowTitle(QStringLiteral("Upload Code List"));
    m_ports = new QComboBox(this);
    m_bauds = new QComboBox(this);
    // The fixed kUploadPorts come first, in their own order.
    for (const std::string_view port : kUploadPorts) {
        m_ports->addItem(qs(port));
    }
    // The ports this computer has beyond the four the instrument cable
    // usually takes.
    for (const linvale::platform::PortInfo& port : linvale::platform::listPorts()) {
        // MatchFixedString compares without regard to case, so a system port that differs from a
        // fixed entry only in case is not added twice.
        if (m_ports->findText(qs(port.name), Qt::MatchFixedString) < 0) {
            m_ports->addItem(qs(port.name));
        }
    }
    for (const int baud : kUploadBauds) {
        m_bauds->addItem(QString::number(baud));
    }
    const CommsSettings comms = readComms(defaultsStore(), m_registryBase);
    // No port is selected at first, so a stored port missing from the list leaves the box empty,
    // and Start then refuses with the port message.
    m_ports->setCurrentIndex(-1);
    for (int i = 0; i < m_ports->count(); ++i) {
        if (m_ports->itemText(i).compare(qs(comms.port), Qt::CaseInsensitive) == 0) {
            m_ports->setCurrentIndex(i);
            break;
        }
    }
    // findText gives -1 for a stored rate that is not offered, which likewise leaves the rate box
    // empty.
    m_bauds->setCurrentIndex(m_bauds->findText(qs(comms.baud), Qt::MatchExactly));

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_start = new QPushButton(QStringLiteral("Start"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_start->setDefault(true);
    connect(m_start, &QPushButton::clicked, this, &UploadWindow::startOrCancel);
    connect(m_close, &QPushButton::clicked, this, &UploadWindow::reject);
    // The timer runs only from a successful Start until poll sees the upload finished; every 100
    // ms it copies the progress into the bar.
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, &UploadWindow::poll);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Serial Port"), this), 0, 0);
    grid->addWidget(m_ports, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Baud Rate"), this), 1, 0);
    grid->addWidget(m_bauds, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_start);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
}

UploadWindow::~UploadWindow() = default;

// Close is disabled while sending, and this also ignores Escape, which QDialog turns into reject.
void UploadWindow::reject() {
    if (sending()) {
        return;
    }
    QDialog::reject();
}

void UploadWindow::say(const std::string& text) {
    tagsmith::qt::say(this, text);
}

// Start and Cancel share one button. While an upload exists, a click only asks it to cancel, and
// the end is still handled by poll.
void UploadWindow::startOrCancel() {
    if (m_upload) {
        m_upload->cancel();
        return;
    }
    const std::string port = str(m_ports->currentText());
    const std::string baud = str(m_bauds->currentText());
    auto upload = std::make_unique<SerialUpload>(m_text);
    upload->setBaseTimeout(m_baseTimeout);
    // The port is opened before anything is stored or disabled. Empty choices or a failed open
    // show kPortInitFailed and leave the window and the stored comms settings as they were.
    if (port.empty() || baud.empty() || !upload->openPort(port, std::stoi(baud))) {
        say(std::string(kPortInitFailed));
        return;
    }
    // The port and rate are remembered only once the port has opened.
    ToolSettings settings = defaultsStore();
    storeComms(settings, m_registryBase, port, baud);
    // The inputs and Close stay disabled, and Start reads Cancel, for the whole send; poll
    // restores them on any end but Done.
    m_ports->setEnabled(false);
    m_bauds->setEnabled(false);
    m_start->setText(QStringLiteral("Cancel"));
    m_close->setEnabled(false);
    m_progress->setValue(0);
    // The upload is owned by the window before it starts, so sending() is true from here until
    // poll resets it.
    m_upload = std::move(upload);
    m_upload->start();
    m_poll.start();
}

// With no upload, a leftover tick just stops the timer. While sending, each tick copies progress
// (range 0 to 100) into the bar. Once finished, wait collects the status and the upload is
// released before accept or the message, so sending() is already false and reject works again.
void UploadWindow::poll() {
    if (!m_upload) {
        m_poll.stop();
        return;
    }
    m_progress->setValue(m_upload->progress());
    if (!m_upload->finished()) {
        return;
    }
    m_poll.stop();
    const UploadStatus status = m_upload->wait();
    m_upload.reset();
    // Done accepts the dialog. Any other status restores the controls so the user can retry, and
    // shows uploadMessage's text for that status.
    if (status == UploadStatus::Done) {
        accept();
        return;
    }
    m_start->setText(QStringLiteral("Start"));
    m_close->setEnabled(true);
    m_ports->setEnabled(true);
    m_bauds->setEnabled(true);
    say(std::string(uploadMessage(status)));
}

// The extension is taken from the target's entry in kTargets; a target out of range leaves it
// empty.
ExportListWindow::ExportListWindow(const CodeList& list, std::string registryBase, QWidget* parent)
    : QDialog(parent), m_registryBase(std::move(registryBase)) {
    setWindowTitle(QStringLiteral("Export CodeList"));
    if (list.target >= 0 && list.target < kTargetCount) {
        m_extension = std::string(kTargets[static_cast<std::size_t>(list.target)].extension);
    }
    // A stored, non-empty folder wins; otherwise the export starts in the list's own directory.
    const auto stored = defaultsStore().readString(m_registryBase + kDirKey, kExportFolderValue);
    m_directory = qs(stored && !stored->empty() ? *stored : list.directory);

    m_name = new QLineEdit(this);
    m_existing = new QListWidget(this);
    m_directoryLine = new QLabel(this);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // OK starts disabled, and the textChanged handler enables it only while the name is non-empty.
    // Double-clicking an existing list copies its name into the field, which also enables OK.
    m_ok->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_ok->setEnabled(!text.isEmpty()); });
    connect(m_existing, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { m_name->setText(item->text()); });
    // browse is a replaceable member whose default is Qt's folder picker. An empty answer, such as
    // a cancelled picker, is ignored by the "..." handler.
    browse = [](QWidget* owner, const QString& title, const QString& folder) {
        return QFileDialog::getExistingDirectory(owner, title, folder);
    };
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString chosen = browse(this, QStringLiteral("Current Selection"), m_directory);
        if (!chosen.isEmpty()) {
            chooseDirectory(chosen);
        }
    });

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name:"), this));
    nameRow->addWidget(m_name, 1);
    auto* directoryRow = new QHBoxLayout;
    directoryRow->addWidget(new QLabel(QStringLiteral("Directory:"), this));
    directoryRow->addWidget(m_directoryLine, 1);
    directoryRow->addWidget(m_browse);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(new QLabel(QStringLiteral("Existing Lists"), this));
    layout->addWidget(m_existing, 1);
    layout->addLayout(directoryRow);
    layout->addWidget(buttons);
    // Fills the folder label and the list of existing files for the starting folder.
    refresh();
}

std::filesystem::path ExportListWindow::chosenPath() const {
    // For example, folder "C:/lists", name "roads" and extension "abc" give "C:/lists/roads.abc".
    return std::filesystem::path(str(m_directory)) / (str(m_name->text()) + "." + m_extension);
}

// The folder is written to the store at once, not on OK, so it is remembered even when the export
// is then cancelled.
void ExportListWindow::chooseDirectory(const QString& folder) {
    m_directory = folder;
    ToolSettings settings = defaultsStore();
    settings.writeString(m_registryBase + kDirKey, kExportFolderValue, str(folder));
    refresh();
}

// Lists the folder's files matching "*.<extension>", sorted by name, and shows each without its
// suffix. For example, "roads.abc" is shown as "roads", so a double-click puts a plain name in the
// field. A folder that does not exist gives an empty list.
void ExportListWindow::refresh() {
    m_directoryLine->setText(m_directory);
    m_existing->clear();
    const QString suffix = QStringLiteral(".") + qs(m_extension);
    const QDir folder(m_directory);
    const QStringList files =
        folder.entryList({QStringLiteral("*") + suffix}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        m_existing->addItem(file.left(file.size() - suffix.size()));
    }
}

}  // namespace tagsmith::qt
