/*
 * Runs the field-format dialog. A FieldFormatModel, seeded with the stored definition text of the
 * mode, holds the two field lists, the delimiter and the definition, and the widgets only mirror
 * it. Every button, double click or delimiter click edits the model first. changed() then refills
 * both lists from the model, restores their selections, rebuilds the definition and shows it in
 * the Format line. OK asks the model to accept the definition and only then stores it with the
 * decimal places; a refusal or a failed store shows a message and keeps the dialog open.
 */
#include "field_format_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "qt_host.h"

namespace linvale::app {

namespace {

using frontend::FieldFormatModel;
using frontend::FieldMode;

// Both upload modes share the RaptorB caption: their cases fall out of the switch to the final
// return.
QString caption(FieldMode mode) {
    switch (mode) {
        case FieldMode::Import:
            return QStringLiteral("ASCII Coordinate File Field Format [Import]");
        case FieldMode::Export:
            return QStringLiteral("ASCII Coordinate File Field Format [Export]");
        case FieldMode::RaptorBUpload:
        case FieldMode::PlainUpload:
            break;
    }
    return QStringLiteral("RaptorB Upload Field Definition");
}

QStringList texts(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names) {
        list << QString::fromStdString(name);
    }
    return list;
}

}  // namespace

FieldFormatDialog::FieldFormatDialog(FieldMode mode, frontend::Profile& profile,
                                     frontend::ExportOptions& options, int coordOrder,
                                     QWidget* parent)
    : QDialog(parent),
      m_model(mode, frontend::FieldDefinition::forMode(mode, profile, coordOrder).text()),
      m_profile(profile),
      m_options(options),
      m_add(QStringLiteral("->")),
      m_remove(QStringLiteral("<-")),
      m_up(QStringLiteral("Move Up")),
      m_down(QStringLiteral("Move Down")) {
    setWindowTitle(caption(mode));
    // Upload formats are fixed here: the delimiter buttons and the decimal box are disabled, and
    // the box shows 4 places instead of the export precision.
    const bool upload = mode == FieldMode::RaptorBUpload || mode == FieldMode::PlainUpload;

    m_format.setReadOnly(true);
    m_format.setText(QString::fromStdString(m_model.text()));
    auto* formatLine = new QHBoxLayout;
    formatLine->addWidget(new QLabel(QStringLiteral("Format")));
    formatLine->addWidget(&m_format, 1);

    auto* delimiters = new QGroupBox(QStringLiteral("Delimiter"));
    auto* delimiterLayout = new QVBoxLayout(delimiters);
    // Each radio button's id is the model's delimiter constant, so idClicked hands that kind
    // straight to setDelimiter; the button matching the model's delimiter starts checked.
    for (auto [text, kind] : {std::pair{"Comma", FieldFormatModel::kComma},
                              {"Space", FieldFormatModel::kSpace},
                              {"Tab", FieldFormatModel::kTab}}) {
        auto* button = new QRadioButton(QString::fromLatin1(text));
        m_delimiters.addButton(button, kind);
        delimiterLayout->addWidget(button);
        button->setChecked(m_model.delimiter() == kind);
        button->setEnabled(!upload);
    }
    // Both current rows are passed on, so a delimiter change, which refills the lists, leaves both
    // selections where they were.
    connect(&m_delimiters, &QButtonGroup::idClicked, this, [this](int kind) {
        m_model.setDelimiter(kind);
        changed(m_selectedList.currentRow(), m_optionList.currentRow());
    });

    m_decimalsGroup = new QGroupBox(QStringLiteral("Number of decimal places"));
    m_decimals = new DecimalPlacesBox(upload ? 4 : m_options.precision);
    m_decimals->setEnabled(!upload);
    auto* decimalsLayout = new QVBoxLayout(m_decimalsGroup);
    decimalsLayout->addWidget(m_decimals, 0, Qt::AlignLeft);
    // Shown for the export and both uploads, hidden only for the import.
    m_decimalsGroup->setVisible(mode != FieldMode::Import);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Field Option")), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Field Selected")), 0, 2);
    lists->addWidget(&m_optionList, 1, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(&m_add);
    moves->addWidget(&m_remove);
    moves->addStretch();
    lists->addLayout(moves, 1, 1);
    lists->addWidget(&m_selectedList, 1, 2);
    auto* order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(&m_up);
    order->addWidget(&m_down);
    order->addStretch();
    lists->addLayout(order, 1, 3);

    // The field selected in "Field Selected" stays selected, so that
    // fields added one after another stand in the order they were chosen;
    // "Field Option" keeps its place for the next one.
    auto add = [this] {
        const int option = m_optionList.currentRow();
        const int before = m_selectedList.currentRow();
        const int at = m_model.add(option, before);
        if (at >= 0) {
            // add gives the new field's row, negative when nothing was added. The field that was
            // selected now sits one row lower, so at + 1 keeps it selected. For example, with row
            // 2 selected the new field goes to 2 and the old one, now at 3, stays selected. With
            // nothing selected the field is appended and no row is selected.
            changed(before >= 0 ? at + 1 : -1, option);
        }
    };
    auto remove = [this] {
        const int row = m_selectedList.currentRow();
        if (row >= 0) {
            // After a removal no row of Field Selected is selected.
            m_model.remove(row);
            changed(-1);
        }
    };
    connect(&m_add, &QPushButton::clicked, this, add);
    connect(&m_optionList, &QListWidget::itemDoubleClicked, this, add);
    connect(&m_remove, &QPushButton::clicked, this, remove);
    connect(&m_selectedList, &QListWidget::itemDoubleClicked, this, remove);
    connect(&m_up, &QPushButton::clicked, this, [this] {
        // The model gives the field's new row, or a negative value when no move was made; then the
        // lists are not refreshed.
        const int row = m_model.moveUp(m_selectedList.currentRow());
        if (row >= 0) {
            changed(row);
        }
    });
    connect(&m_down, &QPushButton::clicked, this, [this] {
        const int row = m_model.moveDown(m_selectedList.currentRow());
        if (row >= 0) {
            changed(row);
        }
    });
    // Fills both lists for the first time; the Format line already holds the model's text.
    fillLists();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* side = new QHBoxLayout;
    side->addWidget(delimiters);
    side->addWidget(m_decimalsGroup);
    side->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(formatLine);
    layout->addLayout(side);
    layout->addLayout(lists);
    layout->addWidget(buttons);
}

// Clearing drops both lists' current rows, so every caller of fillLists restores them afterwards.
void FieldFormatDialog::fillLists() {
    m_optionList.clear();
    m_optionList.addItems(texts(m_model.options()));
    m_selectedList.clear();
    m_selectedList.addItems(texts(m_model.selected()));
}

void FieldFormatDialog::changed(int select, int option) {
    fillLists();
    // -1 leaves no row selected.
    m_selectedList.setCurrentRow(select);
    if (option >= 0 && m_optionList.count() > 0) {
        // Clamped because the option list may now be shorter; for example, option 7 with 5 entries
        // selects row 4.
        m_optionList.setCurrentRow(std::min(option, m_optionList.count() - 1));
    }
    // A non-empty refusal is only shown: the change to the lists stays, and the Format line shows
    // the model's text either way.
    const frontend::Text refusal = m_model.rebuild();
    if (!refusal.view().empty()) {
        say(this, refusal.text);
    }
    m_format.setText(QString::fromStdString(m_model.text()));
}

void FieldFormatDialog::accept() {
    // The model gives the definition text when it accepts, else a refusal text to show.
    const FieldFormatModel::Acceptance accepted = m_model.accept();
    if (!accepted.text) {
        say(this, accepted.refusal.text);
        return;
    }
    // Showing the accepted text makes definition() return what is about to be stored.
    m_format.setText(QString::fromStdString(*accepted.text));
    // The decimal box's value goes along for every mode. A failed store shows a warning and leaves
    // the dialog open.
    if (!frontend::storeFieldFormat(m_profile, m_options, m_model.mode(), *accepted.text,
                                    m_decimals->value())) {
        say(this, frontend::kFieldFormatNotStored.text, ui::Icon::Warning);
        return;
    }
    // The dialog closes with Accepted only after both the model and the store agreed.
    QDialog::accept();
}

}  // namespace linvale::app
