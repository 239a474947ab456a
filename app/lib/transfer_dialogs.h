// PC To Data Recorder: the instrument or data recorder the job's
// coordinates go to.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

namespace linvale::app {

class PcToRecorderDialog : public QDialog {
    Q_OBJECT

  public:
    // `entries` in the list's order, `preselected` chosen when the list has
    // it (else the first). "Comm..." runs `comm`; "Options" (only for the
    // entries that `hasOptions` names) runs `options` with the entry.
    PcToRecorderDialog(const std::vector<std::string>& entries, const std::string& preselected,
                       std::function<void()> comm,
                       std::function<bool(const std::string&)> hasOptions,
                       std::function<void(const std::string&)> options, QWidget* parent = nullptr);

    std::string chosen() const;
    QListWidget& list() { return m_list; }
    QPushButton& optionsButton() { return m_options; }

  private:
    void entryChanged();

    QListWidget m_list;
    QPushButton m_options;
    std::function<bool(const std::string&)> m_hasOptions;
    std::function<void(const std::string&)> m_optionsAction;
};

}  // namespace linvale::app
