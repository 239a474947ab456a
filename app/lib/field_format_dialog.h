// "ASCII Coordinate File Field Format": the field definition of the ASCII
// import, the ASCII export or the RaptorB upload (or the plain upload, which
// is never stored) as two lists of fields, a delimiter and, for the export,
// the decimal places of its coordinates.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "linvale/frontend/app_settings.h"
#include "linvale/frontend/ascii_fields.h"
#include "linvale/frontend/profile.h"
#include "linvale/frontend/settings_rules.h"
#include "settings_dialogs.h"

namespace linvale::app {

// Opens on the stored definition of `mode` (FieldDefinition::forMode; the
// plain upload's is built from `coordOrder`). "->" (or a double click in
// "Field Option") puts the chosen field before the one selected in "Field
// Selected", or at the end; "<-" (or a double click in "Field Selected")
// takes the selected one back; Move Up and Move Down move it, keeping it
// selected. The "Format" line shows the definition after every change.
//
// OK stores the definition (storeFieldFormat: under "ASCII", and in the
// export mode the decimal places as the ASCII export's, in `options` and
// the settings) and closes; it is refused while no field is selected or
// several fields have no delimiter. Cancel changes nothing.
class FieldFormatDialog : public QDialog {
    Q_OBJECT

  public:
    FieldFormatDialog(frontend::FieldMode mode, frontend::Profile& profile,
                      frontend::ExportOptions& options, int coordOrder, QWidget* parent = nullptr);
    void accept() override;

    // The definition the dialog shows (after OK, the one stored).
    QString definition() const { return m_format.text(); }

    QLineEdit& format() { return m_format; }
    // Ids FieldFormatModel::kComma, kSpace and kTab.
    QButtonGroup& delimiters() { return m_delimiters; }
    QGroupBox& decimalsGroup() { return *m_decimalsGroup; }
    DecimalPlacesBox& decimals() { return *m_decimals; }
    QListWidget& options() { return m_optionList; }
    QListWidget& selected() { return m_selectedList; }
    QPushButton& addButton() { return m_add; }
    QPushButton& removeButton() { return m_remove; }
    QPushButton& upButton() { return m_up; }
    QPushButton& downButton() { return m_down; }

  private:
    // Shows the lists again with `select` selected in "Field Selected" (none
    // when -1) and `option` in "Field Option" (the last one when it is past
    // the end, none when -1), and rebuilds the definition.
    void changed(int select, int option = -1);
    void fillLists();

    frontend::FieldFormatModel m_model;
    frontend::Profile& m_profile;
    frontend::ExportOptions& m_options;
    QLineEdit m_format;
    QButtonGroup m_delimiters;
    QGroupBox* m_decimalsGroup;
    DecimalPlacesBox* m_decimals;
    QListWidget m_optionList;
    QListWidget m_selectedList;
    QPushButton m_add;
    QPushButton m_remove;
    QPushButton m_up;
    QPushButton m_down;
};

}  // namespace linvale::app
