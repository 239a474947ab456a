// The program's file dialogs (Open Job, Save Job As, Import Job, Export Job)
// as one composed dialog: a Qt file chooser with the list of file types of
// its purpose, and the extra controls of each purpose. File patterns match
// without regard to case, "*.*" also lists names without a dot.
#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string>
#include <vector>

namespace linvale::app {

// One entry of a dialog's list of file types: its text and its pattern. The
// entry's position, from 1, is the type index the dialog reports.
struct FileTypeEntry {
    QString text;
    QString pattern;
};

// "*.raw" as a pattern that ignores case ("*.[rR][aA][wW]"); "*.*" as "*".
QString caseInsensitivePattern(const QString& pattern);

// Download is Data Recorder To PC: a writing dialog for the file that
// receives what the instrument sends, with the recorder chosen above the
// chooser and the recorder's data formats as its list of file types.
enum class FileDialogPurpose { Open, SaveAs, Import, Export, Download };

// A recorder of the Download dialog: its text and its data formats, each
// with the pattern of the files its list shows.
struct RecorderEntry {
    QString text;
    std::vector<FileTypeEntry> formats;
};

// What a chosen name gives before the dialog may close.
enum class ChosenName {
    Accepted,     // take it
    Invalid,      // "Invalid file name."; the dialog stays
    NotFound,     // reading dialogs: "File not found. ..."
    Empty,        // reading dialogs: "Error opening file."
    AskOverwrite  // writing dialogs: the file exists, ask before taking it
};
// Checks the name chosen in a dialog of `purpose`. Writing dialogs give a
// name without extension the extension of `pattern` ("*.lvj" gives ".lvj");
// `path` then holds the name that will be used.
ChosenName checkChosenName(FileDialogPurpose purpose, std::string& path, const QString& pattern);

class JobFileDialog : public QDialog {
    Q_OBJECT

  public:
    JobFileDialog(FileDialogPurpose purpose, const QString& caption,
                  const std::vector<FileTypeEntry>& types, const QString& directory, int typeIndex,
                  const QString& proposedName, QWidget* parent = nullptr);

    // After OK: the full path, its file title and the chosen type's index.
    QString path() const { return m_path; }
    QString title() const;
    int typeIndex() const;
    // Export Job: "S&election" was chosen as the export range.
    bool selectionOnly() const { return m_selection.isChecked(); }

    // Import Job: "Units..." runs this (the Units dialog on the scratch
    // settings); "Options..." runs `asciiOptions`, enabled while the chosen
    // type is `asciiType`.
    void setUnitsAction(std::function<void()> action);
    void setAsciiOptions(int asciiType, std::function<void()> action);
    // Import Job: "Settings..." runs this (the job settings sheet on the
    // scratch settings).
    void setSettingsAction(std::function<void()> action);
    // Import and Export Job: "Options..." is enabled while `available`
    // holds for the chosen type's index and runs `action` with it.
    void setOptionsAction(std::function<bool(int)> available, std::function<void(int)> action);
    // Export Job: whether the job has selected records (else Selection is
    // disabled).
    void setSelectionAvailable(bool available);
    // Data Recorder To PC: the recorders with their formats, the one chosen
    // and the format to choose again when the recorder has it (else its
    // first); "Comm..." runs `comm`.
    void setRecorders(std::vector<RecorderEntry> recorders, int index, const QString& format);
    int recorderIndex() const { return m_recorder.currentIndex(); }
    QComboBox& recorders() { return m_recorder; }
    void setCommAction(std::function<void()> action);

    QFileDialog& chooser();

  private:
    class Chooser;
    bool acceptName(const QString& chosen);
    void typeChanged();
    void recorderChanged();
    void fillFormats();
    void setTypes(const std::vector<FileTypeEntry>& types, int typeIndex);

    FileDialogPurpose m_purpose;
    std::vector<FileTypeEntry> m_types;
    Chooser* m_chooser;
    QString m_path;
    QComboBox m_format;
    QComboBox m_recorder;
    std::vector<RecorderEntry> m_recorderEntries;
    QString m_lastFormat;
    QPushButton m_comm;
    QPushButton m_units;
    QPushButton m_settings;
    QPushButton m_options;
    QRadioButton m_all;
    QRadioButton m_selection;
    int m_asciiType = -1;
    std::function<void()> m_asciiOptions;
    std::function<bool(int)> m_optionsAvailable;
    std::function<void(int)> m_optionsAction;
};

}  // namespace linvale::app
