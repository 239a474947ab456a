// The record editor's form: the record current in the active job's list,
// shown with the fields of its type. Every change of a field goes into the
// job at once, as an undoable step; the pending-record check keeps an
// incomplete record from being left behind.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "job_document.h"
#include "linvale/frontend/record_forms.h"
#include "value_edit.h"

namespace linvale::app {

class RecordEditor : public QWidget {
    Q_OBJECT

  public:
    // The navigation codes of the buttons.
    enum Navigation { First = 1, Last = 2, Next = 3, Previous = 4 };

    explicit RecordEditor(QWidget* parent = nullptr);

    // Shows record `position` of `document`, its value fields formatted by
    // `format`; a null document (or no such record) shows nothing.
    void showRecord(JobDocument* document, int position, const ValueFormatSource* format);
    // Reads the shown record from the job again (after an undo, a
    // replacement) unless the change came from this editor.
    void reload();

    JobDocument* document() const { return m_document; }
    int position() const { return m_position; }
    // The record as the editor holds it: the job's, with the field being typed.
    const SurveyRecord& editRecord() const { return m_record; }
    QString title() const { return m_box.title(); }

    // Whether the user may leave the shown record: an incomplete one is
    // refused with the message of what it lacks. `recheckName`: a complete
    // active record has its name tested again (nameRechecked).
    bool pendingRecordCheck(bool recheckName);

    // The form's widgets, for the window and for tests: the text area and
    // the value fields in the order of the form (hidden ones included).
    QPlainTextEdit& textArea() { return m_text; }
    ValueEdit& field(int index) { return *m_fields[static_cast<std::size_t>(index)]; }
    QLabel& label(int index) { return *m_labels[static_cast<std::size_t>(index)]; }
    // The fields of the shown form that take input, in order.
    std::vector<QWidget*> enabledFields() const { return m_enabled; }
    QPushButton& navigationButton(Navigation which);

  Q_SIGNALS:
    // A navigation button, after the pending-record check agreed.
    void navigationRequested(int code);
    // The shown record has been written into the job.
    void committed(int position);
    // The name of the shown record was tested again (leaving the name field,
    // the editor losing the focus, the pending-record check).
    void nameRechecked(int position);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A field of the shown form: its place among the widgets and what it edits.
    struct Shown {
        frontend::FormField field;
        QWidget* widget;
        int index;  // 0 the text area, 1 to 11 the fields
    };

    void buildForm();
    void fieldEdited(const Shown& shown);
    void textAreaChanged();
    void fieldLeft(const Shown& shown);
    void commit(int index, const QString& label);
    void reparse();
    void moveFocus(QWidget* from, frontend::FieldKey key);
    void showHorizontalDistance();
    const Shown* shownOf(const QWidget* widget) const;

    JobDocument* m_document = nullptr;
    int m_position = -1;
    const ValueFormatSource* m_format = nullptr;
    SurveyRecord m_record{};
    bool m_loading = false;     // the program itself changes the fields
    bool m_committing = false;  // the job changes because of this editor
    QGroupBox m_box;
    QPlainTextEdit m_text;
    std::array<QLabel*, 11> m_labels{};
    std::array<ValueEdit*, 11> m_fields{};
    QLabel m_distanceLabel;
    ValueEdit m_distance;
    std::array<QPushButton*, 4> m_buttons{};
    std::vector<Shown> m_shown;
    std::vector<QWidget*> m_enabled;
    // The last accepted text of each angle field, by field index.
    std::array<std::string, 12> m_previous;
};

}  // namespace linvale::app
