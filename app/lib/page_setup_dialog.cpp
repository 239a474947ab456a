/*
 * Runs the Page Setup dialog over a `PageSetupForm`, which holds the margins as text in the
 * current unit along with the report fonts; the widgets only show that form. Margin edits are
 * copied into the form before each unit change and before Close, and copied back out afterwards.
 * Fonts come from an injectable `FontChooser` and are converted with `reportFontOf`. On Close the
 * form validates the margins and builds the setup, which becomes `m_result`; `runPageSetup` then
 * hands it back to the caller and stores it through the profile.
 */
#include "page_setup_dialog.h"

#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "qt_host.h"
#include "report_printer.h"

namespace linvale::app {

namespace {

namespace t = frontend::report_text;
using frontend::MarginUnit;
using frontend::PageSetupForm;
using frontend::ReportStyle;

QString qtext(const frontend::Text& text) {
    return QString::fromUtf8(text.text);
}

}  // namespace

std::optional<QFont> PageSetupDialog::systemFontChooser(QWidget* parent, const QFont& initial) {
    bool ok = false;
    const QFont font =
        QFontDialog::getFont(&ok, initial, parent, QString(), QFontDialog::MonospacedFonts);
    if (!ok) {
        return std::nullopt;
    }
    return font;
}

frontend::ReportFont reportFontOf(const QFont& font) {
    frontend::ReportFont chosen;
    double points = font.pointSizeF();
    // A font sized in pixels reports a point size of -1, so the size is converted at 96 pixels per
    // inch: for example, 16 px gives 12 pt.
    if (points <= 0.0) {
        points = font.pixelSize() * 72.0 / 96.0;
    }
    chosen.height = frontend::ReportFont::heightForPoints(points, cellPerEm(font));
    // The weight is clamped into 1..1000 before it is stored.
    chosen.weight = std::clamp(static_cast<int>(font.weight()), 1, 1000);
    chosen.italic = font.italic();
    chosen.underline = font.underline();
    chosen.strikeOut = font.strikeOut();
    chosen.faceName = font.family().toStdString();
    // A font with an empty family falls back to the face of a default-constructed `ReportFont`.
    if (chosen.faceName.empty()) {
        chosen.faceName = frontend::ReportFont().faceName;
    }
    return chosen;
}

PageSetupDialog::PageSetupDialog(const frontend::PrintSetup& setup, QWidget* parent,
                                 FontChooser chooseFont)
    : QDialog(parent), m_form(setup), m_result(setup), m_chooseFont(std::move(chooseFont)) {
    setWindowTitle(qtext(t::kPageSetup));

    auto* margins = new QGroupBox(qtext(t::kMargins), this);
    auto* marginGrid = new QGridLayout(margins);
    const frontend::Text marginNames[] = {t::kTop, t::kBottom, t::kLeft};
    // `m` indexes `marginNames`, the grid row and `m_margins` at once, so Top..Left must run
    // consecutively from 0 up to 2.
    for (int m = PageSetupForm::Top; m <= PageSetupForm::Left; ++m) {
        auto* edit = new QLineEdit(margins);
        edit->setMaxLength(32);
        auto* label = new QLabel(qtext(marginNames[m]), margins);
        label->setBuddy(edit);
        marginGrid->addWidget(label, m, 0);
        marginGrid->addWidget(edit, m, 1);
        m_margins[static_cast<std::size_t>(m)] = edit;
    }
    m_inch = new QRadioButton(qtext(t::kInch), margins);
    m_millimetre = new QRadioButton(qtext(t::kMillimetre), margins);
    (m_form.unit() == MarginUnit::Millimetre ? m_millimetre : m_inch)->setChecked(true);
    marginGrid->addWidget(m_inch, 0, 2);
    marginGrid->addWidget(m_millimetre, 1, 2);
    // `toggled` fires on both buttons when the choice changes; acting only on the one turned on
    // converts the margins once.
    connect(m_inch, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            changeUnit(MarginUnit::Inch);
        }
    });
    connect(m_millimetre, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            changeUnit(MarginUnit::Millimetre);
        }
    });

    auto* fonts = new QGroupBox(qtext(t::kFonts), this);
    auto* fontGrid = new QGridLayout(fonts);
    int row = 0;
    for (const ReportStyle style : frontend::kReportStyles) {
        const std::size_t i = static_cast<std::size_t>(style);
        auto* name = new QLabel(
            QString::fromLatin1(frontend::styleLabel(style).data(),
                                static_cast<qsizetype>(frontend::styleLabel(style).size())),
            fonts);
        m_fontLabels[i] = new QLabel(fonts);
        m_fontLabels[i]->setMinimumWidth(180);
        m_changeButtons[i] = new QPushButton(qtext(t::kChange), fonts);
        // With auto-default off, Enter in a margin edit triggers Close, the default button, rather
        // than a Change button.
        m_changeButtons[i]->setAutoDefault(false);
        connect(m_changeButtons[i], &QPushButton::clicked, this,
                [this, style] { changeFont(style); });
        fontGrid->addWidget(name, row, 0);
        fontGrid->addWidget(m_fontLabels[i], row, 1);
        fontGrid->addWidget(m_changeButtons[i], row, 2);
        ++row;
    }

    m_close = new QPushButton(qtext(t::kClose), this);
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &PageSetupDialog::closeDialog);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(margins);
    layout->addWidget(fonts);
    layout->addLayout(buttons);

    // Fills the edits and the font labels from the form before the dialog is shown.
    showMargins();
    for (const ReportStyle style : frontend::kReportStyles) {
        showFont(style);
    }
}

void PageSetupDialog::showFont(ReportStyle style) {
    // The cell-per-em ratio of the font as it would render is passed in, so the label can show the
    // point size the report prints with.
    const double ratio = cellPerEm(reportFont(m_form.font(style)));
    fontLabel(style)->setText(QString::fromUtf8(m_form.fontText(style, ratio).c_str()));
}

void PageSetupDialog::takeMargins() {
    for (int m = PageSetupForm::Top; m <= PageSetupForm::Left; ++m) {
        m_form.setMarginText(static_cast<PageSetupForm::Margin>(m),
                             m_margins[static_cast<std::size_t>(m)]->text().toStdString());
    }
}

void PageSetupDialog::showMargins() {
    for (int m = PageSetupForm::Top; m <= PageSetupForm::Left; ++m) {
        m_margins[static_cast<std::size_t>(m)]->setText(
            QString::fromUtf8(m_form.marginText(static_cast<PageSetupForm::Margin>(m)).c_str()));
    }
}

void PageSetupDialog::changeUnit(MarginUnit unit) {
    // Order matters: the typed text enters the form in the old unit, `setUnit` converts it, and
    // the edits then show the converted values; skipping `takeMargins` would lose unsaved typing.
    takeMargins();
    m_form.setUnit(unit);
    showMargins();
}

void PageSetupDialog::changeFont(ReportStyle style) {
    const std::optional<QFont> chosen = m_chooseFont(this, reportFont(m_form.font(style)));
    // Cancel in the chooser leaves the style's font and its label untouched.
    if (!chosen) {
        return;
    }
    m_form.setFont(style, reportFontOf(*chosen));
    showFont(style);
}

void PageSetupDialog::closeDialog() {
    takeMargins();
    // `close` writes the failing margin into `bad`; Top is only its starting value.
    PageSetupForm::Margin bad = PageSetupForm::Top;
    const std::optional<frontend::PrintSetup> setup = m_form.close(&bad);
    if (!setup) {
        // On an invalid margin the dialog stays open, with focus on the offending edit and its
        // text selected for retyping.
        say(this, t::kBadMargin.text, ui::Icon::Warning);
        QLineEdit* edit = m_margins[static_cast<std::size_t>(bad)];
        edit->setFocus();
        edit->selectAll();
        return;
    }
    m_result = *setup;
    accept();
}

bool runPageSetup(QWidget* parent, frontend::Profile& profile, frontend::PrintSetup& setup,
                  PageSetupDialog::FontChooser chooseFont) {
    PageSetupDialog dialog(setup, parent, std::move(chooseFont));
    // Escape or closing the window returns false and leaves `setup` as it was.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    setup = dialog.printSetup();
    // A store that refuses the setup is reported, but the function still returns true, because
    // `setup` has already been updated in memory.
    if (!frontend::savePrintSetup(profile, setup)) {
        say(parent, t::kCommandFailed.text, ui::Icon::Error);
    }
    return true;
}

}  // namespace linvale::app
