// Insert Record and Append Record: the type chooser, and the dialog in which
// the user types new records of the chosen type, one after another, each
// going into the job as soon as it is complete.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "linvale/frontend/record_forms.h"
#include "record_insertion.h"
#include "value_edit.h"

namespace linvale::app {

// "Insert Record" or "Append Record": the type of the records to enter, one
// radio button per type in three groups (coordinates, measurements, other),
// "Manual Input" preselected. OK does not close the chooser: it reports the
// choice (chosen), and whoever runs the chooser decides whether it stays.
class TypeChooserDialog : public QDialog {
    Q_OBJECT

  public:
    explicit TypeChooserDialog(frontend::InsertMode mode, QWidget* parent = nullptr);

    // The checked choice.
    const frontend::TypeChoice& choice() const;
    // The radio buttons, by the control ids of frontend::kTypeChoices.
    QButtonGroup& choices() { return m_choices; }
    QPushButton& okButton() { return *m_ok; }

  Q_SIGNALS:
    void chosen(int sc);

  private:
    QButtonGroup m_choices;
    QPushButton* m_ok = nullptr;
};

// "Enter Data For New Record": the entry form of one record type. Each
// complete record goes to the inserter; the form is then emptied for the
// next record of the same type. Inserting a station setup ends the dialog
// with frontend::kEntryNextChoice, so that the chooser offers the next type;
// Cancel ends it with Rejected.
class RecordEntryDialog : public QDialog {
    Q_OBJECT

  public:
    RecordEntryDialog(int sc, int coordOrder, const ValueFormatSource* format,
                      RecordInserter insert, QWidget* parent = nullptr);

    int sc() const { return m_sc; }
    const frontend::RecordForm& form() const { return m_form; }
    // The record as typed so far (value fields count once they were left).
    const SurveyRecord& record() const { return m_record; }
    // Whether a record has gone into the job in this run of the dialog.
    bool insertedInRun() const { return m_insertedInRun; }

    // The widgets, for tests: the fields in the order of the form (none for
    // a comment), their labels, the comment text, the note line.
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    ValueEdit& field(int index) { return *m_fields[static_cast<std::size_t>(index)].edit; }
    QLabel& label(int index) { return *m_fields[static_cast<std::size_t>(index)].label; }
    QPlainTextEdit* commentText() { return m_comment; }
    QLabel& note() { return *m_note; }
    QGroupBox& box() { return *m_box; }
    QPushButton& insertButton() { return *m_insertButton; }
    QPushButton& cancelButton() { return *m_cancelButton; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Field {
        frontend::FormField form;
        ValueEdit* edit;
        QLabel* label;
        std::string previous;  // angle fields: the last accepted text
    };

    void textEdited(Field& field);
    void moveFocus(const QWidget* from, frontend::FieldKey key);
    void insertClicked();
    void insert();
    void prepareNext();
    void fillTimestamp();
    void focusFirst();
    void commentChanged();
    // The index of the field holding the focus; nullopt for none.
    std::optional<int> focusedField() const;
    // The focusable fields in order: the comment text, or the fields.
    std::vector<QWidget*> fieldWidgets() const;

    int m_sc;
    frontend::RecordForm m_form;
    RecordInserter m_insert;
    SurveyRecord m_record;
    bool m_insertedInRun = false;
    bool m_loading = false;  // the dialog itself changes the fields
    // The field in which Enter was last pressed; its release acts there.
    const QObject* m_enterPressedIn = nullptr;
    std::vector<Field> m_fields;
    QGroupBox* m_box = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_insertButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

// Insert Record or Append Record: the type chooser over `parent`; each OK
// starts a run of the entry dialog for the chosen type, for a job whose
// coordinates are in `coordOrder`, its value fields formatted by `format`.
// Every complete record goes to `insert`. The chooser comes back after a
// station setup was inserted and closes when the entry dialog ends in any
// other way or when it is cancelled itself.
void runRecordEntry(QWidget* parent, frontend::InsertMode mode, int coordOrder,
                    const ValueFormatSource* format, const RecordInserter& insert);

}  // namespace linvale::app
