/*
 * Builds the composed file dialog: a non-native QFileDialog embedded as a plain widget, a row of
 * purpose-specific buttons below it and, for downloads, a recorder choice above it. The file types
 * are kept twice, as FileTypeEntry values in m_types and as the chooser's filter strings built
 * from them. typeIndex() maps the chooser's choice back to a 1-based position in both. The chooser
 * subclass routes OK through acceptName(), which uses checkChosenName() to reject the name, add an
 * extension or ask about overwriting before the path is kept. Type, recorder and option-callback
 * changes all end in typeChanged(), which refreshes the format box and the Options button.
 */
#include "file_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "linvale/platform/ui_host.h"
#include "texts.h"

namespace linvale::app {

namespace fs = std::filesystem;

QString caseInsensitivePattern(const QString& pattern) {
    // "*.*" becomes "*", so names without any dot are listed too.
    if (pattern == QLatin1String("*.*")) {
        return QStringLiteral("*");
    }
    QString out;
    for (const QChar c : pattern) {
        // Only letters with two distinct cases are bracketed: "*.raw" gives "*.[rR][aA][wW]",
        // while digits, '*', '?' and '.' pass through unchanged.
        if (c.isLetter() && c.toLower() != c.toUpper()) {
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        } else {
            out += c;
        }
    }
    return out;
}

ChosenName checkChosenName(FileDialogPurpose purpose, std::string& path, const QString& pattern) {
    const fs::path chosen(path);
    const std::string name = chosen.filename().string();
    std::error_code ec;
    // A bare name is checked against the current directory.
    const fs::path folder = chosen.has_parent_path() ? chosen.parent_path() : fs::path(".");
    // For every purpose these names are Invalid: a blank or all-space name, "." and "..", a
    // missing folder, or a name that is itself a directory.
    if (name.find_first_not_of(' ') == std::string::npos || name == "." || name == ".." ||
        !fs::is_directory(folder, ec) || fs::is_directory(chosen, ec)) {
        return ChosenName::Invalid;
    }
    // Open and Import read the file, so it must exist and not be empty; an error while reading its
    // size also counts as Empty.
    const bool reads = purpose == FileDialogPurpose::Open || purpose == FileDialogPurpose::Import;
    if (reads) {
        if (!fs::exists(chosen, ec)) {
            return ChosenName::NotFound;
        }
        return fs::file_size(chosen, ec) == 0 || ec ? ChosenName::Empty : ChosenName::Accepted;
    }
    const auto dot = pattern.lastIndexOf(QLatin1Char('.'));
    // Writing purposes only. An extension is added when the name has no dot and the pattern ends
    // in a fixed extension: "survey" with "*.lvj" becomes "survey.lvj". A pattern with '?' or
    // ending in ".*" adds nothing.
    if (name.find('.') == std::string::npos && dot >= 0 && !pattern.contains(QLatin1Char('?')) &&
        !pattern.endsWith(QLatin1String(".*"))) {
        path += pattern.mid(dot).toStdString();
    }
    // The overwrite check uses the path after any extension was added.
    return fs::exists(fs::path(path), ec) ? ChosenName::AskOverwrite : ChosenName::Accepted;
}

// The Qt file chooser inside the composed dialog: its OK first asks the
// composed dialog whether the name may be taken.
class JobFileDialog::Chooser : public QFileDialog {
  public:
    Chooser(JobFileDialog* owner) : QFileDialog(owner), m_owner(owner) {}
    void accept() override {
        const QStringList files = selectedFiles();
        // Only the first selected name is checked. The chooser's own accept runs only when
        // acceptName allows it, and its accepted signal then accepts the composed dialog.
        if (!files.isEmpty() && m_owner->acceptName(files.first())) {
            QFileDialog::accept();
        }
    }
    // Cancel inside the chooser rejects the whole composed dialog.
    void reject() override { m_owner->reject(); }

  private:
    JobFileDialog* m_owner;
};

JobFileDialog::JobFileDialog(FileDialogPurpose purpose, const QString& caption,
                             const std::vector<FileTypeEntry>& types, const QString& directory,
                             int typeIndex, const QString& proposedName, QWidget* parent)
    : QDialog(parent),
      m_purpose(purpose),
      m_types(types),
      m_chooser(new Chooser(this)),
      m_comm(QStringLiteral("Comm...")),
      m_units(QStringLiteral("Units...")),
      m_settings(QStringLiteral("Settings...")),
      m_options(QStringLiteral("Options...")),
      m_all(QStringLiteral("&All")),
      m_selection(QStringLiteral("S&election")) {
    setWindowTitle(caption);
    const bool download = purpose == FileDialogPurpose::Download;
    const bool writes =
        purpose == FileDialogPurpose::SaveAs || purpose == FileDialogPurpose::Export || download;
    // Qt::Widget makes the chooser a child widget of this dialog instead of a window of its own.
    // The chooser's overwrite question is turned off because acceptName asks it instead.
    m_chooser->setWindowFlags(Qt::Widget);
    m_chooser->setOption(QFileDialog::DontUseNativeDialog);
    m_chooser->setOption(QFileDialog::DontConfirmOverwrite);
    m_chooser->setOption(QFileDialog::HideNameFilterDetails);
    // Writing purposes accept any name; reading purposes only existing files.
    m_chooser->setAcceptMode(writes ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    m_chooser->setFileMode(writes ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    m_chooser->setLabelText(QFileDialog::FileName, QStringLiteral("Job Name:"));
    if (download) {
        m_chooser->setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
    }
    m_chooser->setLabelText(QFileDialog::FileType, download
                                                       ? QStringLiteral("Data Format:")
                                                       : QStringLiteral("List Files of Type:"));
    setTypes(m_types, typeIndex);
    if (!directory.isEmpty() && QFileInfo(directory).isDir()) {
        m_chooser->setDirectory(directory);
    }
    if (!proposedName.isEmpty()) {
        m_chooser->selectFile(proposedName);
    }
    connect(m_chooser, &QFileDialog::accepted, this, &QDialog::accept);
    // Every change of filter refreshes the format box and the Options button.
    connect(m_chooser, &QFileDialog::filterSelected, this, [this] { typeChanged(); });

    auto* layout = new QVBoxLayout(this);
    if (download) {
        auto* recorder = new QGroupBox;
        auto* row = new QHBoxLayout(recorder);
        row->addWidget(new QLabel(QStringLiteral("Data Recorder:")));
        row->addWidget(&m_recorder, 1);
        layout->addWidget(recorder);
        connect(&m_recorder, &QComboBox::activated, this, [this] { recorderChanged(); });
    }
    layout->addWidget(m_chooser);
    auto* extras = new QHBoxLayout;
    if (purpose == FileDialogPurpose::Import || purpose == FileDialogPurpose::Export) {
        extras->addWidget(new QLabel(purpose == FileDialogPurpose::Import
                                         ? QStringLiteral("Data Format:")
                                         : QStringLiteral("Export Format:")));
        // Disabled because typeChanged fills it with the chosen type's text only.
        m_format.setEnabled(false);  // follows the list of file types
        extras->addWidget(&m_format, 1);
    }
    if (purpose == FileDialogPurpose::Import || download) {
        extras->addStretch(1);
        extras->addWidget(&m_units);
        extras->addWidget(&m_settings);
        // Units, Settings, Comm and Options stay disabled until their setter supplies an action.
        m_settings.setEnabled(false);
        m_units.setEnabled(false);
    }
    if (download) {
        extras->addWidget(&m_comm);
        m_comm.setEnabled(false);
    }
    if (purpose == FileDialogPurpose::Import || purpose == FileDialogPurpose::Export) {
        extras->addWidget(&m_options);
        m_options.setEnabled(false);
    }
    if (purpose == FileDialogPurpose::Export) {
        auto* range = new QGroupBox(QStringLiteral("Export Range"));
        auto* rangeLayout = new QHBoxLayout(range);
        rangeLayout->addWidget(&m_all);
        rangeLayout->addWidget(&m_selection);
        m_all.setChecked(true);
        extras->addWidget(range);
    }
    auto* help = new QPushButton(QStringLiteral("&Help"));
    help->setEnabled(false);
    extras->addWidget(help);
    layout->addLayout(extras);
    // Runs once so that the format box and the Options button match the initially selected type.
    typeChanged();
}

QFileDialog& JobFileDialog::chooser() {
    return *m_chooser;
}

QString JobFileDialog::title() const {
    // The chosen path's file name, including its extension, without the folder.
    return QFileInfo(m_path).fileName();
}

int JobFileDialog::typeIndex() const {
    // The chooser may give the filter without its pattern (its details are
    // hidden): the entry's text identifies it.
    const QString selected = m_chooser->selectedNameFilter();
    const QStringList filters = m_chooser->nameFilters();
    for (int i = 0; i < filters.size(); ++i) {
        // A filter matches either exactly or as "text (" followed by its pattern. The result is
        // 1-based, and 0 when no filter matches.
        if (filters[i] == selected || filters[i].startsWith(selected + QStringLiteral(" ("))) {
            return i + 1;
        }
    }
    return 0;
}

void JobFileDialog::setUnitsAction(std::function<void()> action) {
    m_units.setEnabled(true);
    connect(&m_units, &QPushButton::clicked, this, std::move(action));
}

void JobFileDialog::setAsciiOptions(int asciiType, std::function<void()> action) {
    m_asciiType = asciiType;
    m_asciiOptions = std::move(action);
    // This handler is added to Options' clicks. typeChanged enables the button only while the
    // chosen index equals asciiType.
    connect(&m_options, &QPushButton::clicked, this, [this] {
        if (m_asciiOptions) {
            m_asciiOptions();
        }
    });
    // Refreshed at once so that the Options button reflects the new callback.
    typeChanged();
}

void JobFileDialog::setSettingsAction(std::function<void()> action) {
    m_settings.setEnabled(true);
    connect(&m_settings, &QPushButton::clicked, this, std::move(action));
}

void JobFileDialog::setOptionsAction(std::function<bool(int)> available,
                                     std::function<void(int)> action) {
    m_optionsAvailable = std::move(available);
    m_optionsAction = std::move(action);
    connect(&m_options, &QPushButton::clicked, this, [this] {
        const int index = typeIndex();
        // Availability is checked again at click time with the current index.
        if (m_optionsAvailable && m_optionsAvailable(index) && m_optionsAction) {
            m_optionsAction(index);
        }
    });
    typeChanged();
}

void JobFileDialog::setTypes(const std::vector<FileTypeEntry>& types, int typeIndex) {
    m_types = types;
    QStringList filters;
    for (const FileTypeEntry& type : m_types) {
        // Each filter reads "text (case-ignoring pattern)"; typeIndex depends on this exact form.
        filters << type.text + QStringLiteral(" (") + caseInsensitivePattern(type.pattern) +
                       QLatin1Char(')');
    }
    m_chooser->setNameFilters(filters);
    // An index outside 1..count leaves the chooser's current filter selection unchanged.
    if (typeIndex >= 1 && typeIndex <= static_cast<int>(filters.size())) {
        m_chooser->selectNameFilter(filters[typeIndex - 1]);
    }
}

void JobFileDialog::setRecorders(std::vector<RecorderEntry> recorders, int index,
                                 const QString& format) {
    m_recorderEntries = std::move(recorders);
    m_lastFormat = format;
    m_recorder.clear();
    for (const RecorderEntry& entry : m_recorderEntries) {
        m_recorder.addItem(entry.text);
    }
    // An out-of-range index falls back to the first recorder.
    m_recorder.setCurrentIndex(index >= 0 && index < m_recorder.count() ? index : 0);
    fillFormats();
}

void JobFileDialog::recorderChanged() {
    const int current = typeIndex();
    if (current >= 1 && current <= static_cast<int>(m_types.size())) {
        // Remembers the format chosen under the old recorder before its list is replaced, so the
        // new recorder's list can choose it again.
        m_lastFormat = m_types[static_cast<std::size_t>(current - 1)].text;
    }
    fillFormats();
}

// The chosen recorder's formats fill the list; the format last chosen is
// chosen again when the recorder has it, else the first.
void JobFileDialog::fillFormats() {
    const int index = m_recorder.currentIndex();
    if (index < 0 || index >= static_cast<int>(m_recorderEntries.size())) {
        return;
    }
    const auto& formats = m_recorderEntries[static_cast<std::size_t>(index)].formats;
    // Defaults to the first format. When several formats share the remembered text, the last of
    // them is chosen; for example, a match at position 3 gives 3.
    int chosen = 1;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (formats[i].text == m_lastFormat) {
            chosen = static_cast<int>(i) + 1;
        }
    }
    setTypes(formats, chosen);
    typeChanged();
}

void JobFileDialog::setCommAction(std::function<void()> action) {
    m_comm.setEnabled(true);
    connect(&m_comm, &QPushButton::clicked, this, std::move(action));
}

void JobFileDialog::setSelectionAvailable(bool available) {
    m_selection.setEnabled(available);
    // Falls back to All so that selectionOnly() never reports a disabled choice.
    if (!available) {
        m_all.setChecked(true);
    }
}

void JobFileDialog::typeChanged() {
    const int index = typeIndex();
    m_format.clear();
    if (index >= 1 && index <= static_cast<int>(m_types.size())) {
        m_format.addItem(m_types[static_cast<std::size_t>(index - 1)].text);
    }
    // Options is enabled by either callback: the ASCII type being chosen or the availability test
    // holding. With neither callback set it stays disabled.
    m_options.setEnabled((m_asciiOptions && index == m_asciiType) ||
                         (m_optionsAvailable && m_optionsAvailable(index)));
}

bool JobFileDialog::acceptName(const QString& chosen) {
    std::string path = chosen.toStdString();
    const int index = typeIndex();
    // With no matching type the pattern is empty, so no extension is added.
    const QString pattern = index >= 1 && index <= static_cast<int>(m_types.size())
                                ? m_types[static_cast<std::size_t>(index - 1)].pattern
                                : QString();
    ui::MessageBox box;
    // checkChosenName may lengthen path. Invalid, NotFound and Empty show their message and return
    // false, so the chooser stays open.
    switch (checkChosenName(m_purpose, path, pattern)) {
        case ChosenName::Accepted:
            break;
        case ChosenName::Invalid:
            box.text = text::kInvalidFileName.text;
            ui::host().message(reinterpret_cast<LvWindow*>(this), box);
            return false;
        case ChosenName::NotFound:
            box.text = text::kFileNotFound.text;
            ui::host().message(reinterpret_cast<LvWindow*>(this), box);
            return false;
        case ChosenName::Empty:
            box.text = text::kErrorOpening.text;
            ui::host().message(reinterpret_cast<LvWindow*>(this), box);
            return false;
        case ChosenName::AskOverwrite:
            box.text = text::kOverwrite.text;
            box.buttons = ui::Buttons::YesNo;
            box.defaultAnswer = ui::Answer::No;
            // The default answer is No, and any answer but Yes keeps the dialog open.
            if (ui::host().message(reinterpret_cast<LvWindow*>(this), box) != ui::Answer::Yes) {
                return false;
            }
            break;
    }
    // The kept path includes any extension that was added.
    m_path = QString::fromStdString(path);
    return true;
}

}  // namespace linvale::app
