// Page Setup: the report's margins, in inches or millimetres, and its four
// fonts, each shown as its face and the point size the report prints with
// and changed through the system's font chooser.
#pragma once

#include <QDialog>
#include <QFont>
#include <array>
#include <functional>
#include <optional>

#include "linvale/frontend/profile.h"
#include "linvale/frontend/report.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace linvale::app {

class PageSetupDialog : public QDialog {
    Q_OBJECT

  public:
    // Chooses a font, starting from the one given; nullopt on Cancel.
    using FontChooser = std::function<std::optional<QFont>(QWidget* parent, const QFont& initial)>;
    // The system's font chooser.
    static std::optional<QFont> systemFontChooser(QWidget* parent, const QFont& initial);

    PageSetupDialog(const frontend::PrintSetup& setup, QWidget* parent = nullptr,
                    FontChooser chooseFont = systemFontChooser);

    // After Close: the setup with the margins in inches.
    const frontend::PrintSetup& printSetup() const { return m_result; }

    QLineEdit* marginEdit(frontend::PageSetupForm::Margin margin) const {
        return m_margins[margin];
    }
    QRadioButton* inchButton() const { return m_inch; }
    QRadioButton* millimetreButton() const { return m_millimetre; }
    QLabel* fontLabel(frontend::ReportStyle style) const {
        return m_fontLabels[static_cast<std::size_t>(style)];
    }
    QPushButton* changeButton(frontend::ReportStyle style) const {
        return m_changeButtons[static_cast<std::size_t>(style)];
    }
    QPushButton* closeButton() const { return m_close; }

  private:
    void takeMargins();
    void showMargins();
    void changeUnit(frontend::MarginUnit unit);
    void changeFont(frontend::ReportStyle style);
    void showFont(frontend::ReportStyle style);
    void closeDialog();

    frontend::PageSetupForm m_form;
    frontend::PrintSetup m_result;
    FontChooser m_chooseFont;
    std::array<QLineEdit*, 3> m_margins{};
    QRadioButton* m_inch = nullptr;
    QRadioButton* m_millimetre = nullptr;
    std::array<QLabel*, frontend::kReportStyleCount> m_fontLabels{};
    std::array<QPushButton*, frontend::kReportStyleCount> m_changeButtons{};
    QPushButton* m_close = nullptr;
};

// A report font as the font chooser's choice: face, size, weight and
// effects, the size in hundredths of an inch.
frontend::ReportFont reportFontOf(const QFont& font);

// Page Setup on the program's print setup: on Close the setup takes the
// margins and fonts shown and they are written under "Print Setup" through
// `profile` (a store that refuses them says "Command failed."). True when
// the dialog was closed with Close.
bool runPageSetup(QWidget* parent, frontend::Profile& profile, frontend::PrintSetup& setup,
                  PageSetupDialog::FontChooser chooseFont = PageSetupDialog::systemFontChooser);

}  // namespace linvale::app
