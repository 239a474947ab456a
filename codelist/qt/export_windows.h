// The windows of the Export command: "Export to..." (instrument or file for
// a VX-D/E/F list), "Upload Code List" (the serial upload) and "Export
// CodeList" (the name and folder of the file of the other targets), and the
// command itself.
#pragma once

#include <QDialog>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "code_list.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace tagsmith {
class SerialUpload;
}

namespace tagsmith::qt {

enum class ExportOutcome { Nothing, Empty, CompatibilityErrors, Cancelled, Failed, Done };

// The Export command of the code list window: "Code List is empty.", the
// compatibility check (CompatibilityErrors: the caller shows its error list),
// then by target the "Export to..." window, the save-file window, the
// "Upload Code List" window, or the "Export CodeList" window, and the file
// written. Messages go through linvale::ui::host().message with the window as owner.
ExportOutcome runExportCommand(QWidget* parent, CodeList& list, const std::string& registryBase);

// "Export to...": where a VX-D/E/F list goes, "Instrument" (the default) or
// "File".
class ExportToWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ExportToWindow(QWidget* parent = nullptr);
    bool toFile() const;
    QRadioButton* instrumentButton() const { return m_instrument; }
    QRadioButton* fileButton() const { return m_file; }

  private:
    QRadioButton* m_instrument;
    QRadioButton* m_file;
};

// "Upload Code List": the port and rate, Start (Cancel while sending), the
// progress and Close (disabled while sending). Ends accepted when the whole
// text has gone.
class UploadWindow : public QDialog {
    Q_OBJECT
  public:
    UploadWindow(std::string text, std::string registryBase, QWidget* parent = nullptr);
    ~UploadWindow() override;

    QComboBox* portList() const { return m_ports; }
    QComboBox* baudList() const { return m_bauds; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* closeButton() const { return m_close; }
    bool sending() const { return m_upload != nullptr; }
    // The base of the time a line may take (tests keep it short).
    void setBaseTimeout(int ms) { m_baseTimeout = ms; }

    // Close and Escape do nothing while the text is being sent.
    void reject() override;

  private:
    void startOrCancel();
    void poll();
    void say(const std::string& text);

    std::string m_text;
    std::string m_registryBase;
    int m_baseTimeout;
    QComboBox* m_ports;
    QComboBox* m_bauds;
    QProgressBar* m_progress;
    QPushButton* m_start;
    QPushButton* m_close;
    QTimer m_poll;
    std::unique_ptr<SerialUpload> m_upload;
};

// "Export CodeList": the name of the file, the lists already in the folder
// (files with the target's extension), the folder and "..." to choose
// another one. OK is enabled only with a name.
class ExportListWindow : public QDialog {
    Q_OBJECT
  public:
    ExportListWindow(const CodeList& list, std::string registryBase, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QListWidget* existingLists() const { return m_existing; }
    QLabel* directoryLine() const { return m_directoryLine; }
    QPushButton* browseButton() const { return m_browse; }
    QPushButton* okButton() const { return m_ok; }
    // "<folder>/<name>.<extension>".
    std::filesystem::path chosenPath() const;

    // The folder browser titled "Current Selection" at the current folder;
    // an empty answer keeps the folder. The platform's by default.
    std::function<QString(QWidget* parent, const QString& title, const QString& folder)> browse;
    // A folder chosen with "...": shown, stored as "Dir" "CodeListExport" and
    // listed.
    void chooseDirectory(const QString& folder);

  private:
    void refresh();

    std::string m_registryBase;
    std::string m_extension;
    QString m_directory;
    QLineEdit* m_name;
    QListWidget* m_existing;
    QLabel* m_directoryLine;
    QPushButton* m_browse;
    QPushButton* m_ok;
};

}  // namespace tagsmith::qt
