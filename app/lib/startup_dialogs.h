// What the program shows as it starts: the splash window, the first-run
// setup and the start-up choice.
#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <functional>

namespace linvale::app {

// A borderless window with the program's picture; it closes after two
// seconds or at the first key or mouse press anywhere.
class SplashWindow : public QWidget {
    Q_OBJECT

  public:
    SplashWindow();

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "Linvale Startup": what to do first.
class StartupChoiceDialog : public QDialog {
    Q_OBJECT

  public:
    enum class Choice { RecorderToPc, OpenJob, RecentJob, ImportJob, NewJob };

    // `recentJobs`: the recent jobs whose files exist, newest first.
    // `clear` empties the stored list when the user presses "Clear". Without
    // `transferAvailable` the first choice is disabled and "Open Job" is
    // selected at first.
    StartupChoiceDialog(const QStringList& recentJobs, std::function<void()> clear,
                        bool transferAvailable = true, QWidget* parent = nullptr);

    Choice choice() const { return static_cast<Choice>(m_choices.checkedId()); }
    QString recentJob() const { return m_recent.currentText(); }
    QButtonGroup& choices() { return m_choices; }
    QComboBox& recent() { return m_recent; }
    QPushButton& clearButton() { return m_clear; }

  private:
    void update();

    QButtonGroup m_choices;
    QComboBox m_recent;
    QPushButton m_clear;
    std::function<void()> m_clearList;
};

// "Linvale Setup", the first-run setup: the units and miscellaneous
// settings of new jobs, the export options and the serial port, each
// through its own dialog that its button runs ("Set Units...", "Set
// Export...", "Set Comm...", "Set Misc..."; a button without an action is
// disabled).
class FirstRunDialog : public QDialog {
    Q_OBJECT

  public:
    FirstRunDialog(std::function<void()> setUnits, std::function<void()> setExport,
                   std::function<void()> setComm, std::function<void()> setMisc,
                   QWidget* parent = nullptr);
};

}  // namespace linvale::app
