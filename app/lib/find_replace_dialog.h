// The Find / Replace window: a modeless dialog that walks the records of the
// active job from its current row, up or down, makes the next record that
// passes its tests the current row (the record editor follows), and replaces
// texts in the name, the code and the height or elevation of the matches.
// Every replacement is an undoable step; Replace All is one step however
// many records it changes.
//
// The dialog lives as long as the program and keeps its texts and choices
// between openings; it always works on whatever job the target names when a
// button is pressed.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <vector>

#include "job_document.h"
#include "linvale/frontend/find_replace.h"
#include "record_view.h"

namespace linvale::app {

// The job the dialog works on: the active job's document and its record
// list. A null document (no job window) leaves nothing to search.
struct FindTarget {
    JobDocument* document = nullptr;
    RecordView* view = nullptr;
};
// Asked afresh at every button, so the dialog follows the active job.
using FindTargetSource = std::function<FindTarget()>;

class FindReplaceDialog : public QDialog {
    Q_OBJECT

  public:
    explicit FindReplaceDialog(FindTargetSource target, QWidget* parent = nullptr);

    // Shows the dialog, centred on its parent, and brings it to the front.
    // A shown dialog forgets its current match.
    void present();

    // The buttons. Find makes the next match current, or says that there is
    // none. Replace replaces in the current match and finds the next; without
    // a current match (none found yet, a find text changed, the dialog shown
    // again, another job active) it only finds. Replace All replaces in every
    // match after the current row, in the chosen direction, as one step, and
    // makes the last match current. With no job, or a job without records,
    // each says that nothing matches.
    void find();
    void replace();
    void replaceAll();

    // Whether the last Find or Replace left a match to replace in.
    bool hasCurrentMatch() const { return m_haveMatch; }

    // What the controls say.
    frontend::FindCriteria criteria() const;
    frontend::Replacement replacement() const;

    // The controls, for tests.
    QLineEdit& nameEdit() { return m_name; }
    QLineEdit& codeEdit() { return m_code; }
    QLineEdit& heightEdit() { return m_height; }
    QLabel& heightLabel() { return m_heightLabel; }
    QComboBox& typeList() { return m_type; }
    QCheckBox& matchEntire() { return m_matchEntire; }
    QRadioButton& upButton() { return m_up; }
    QRadioButton& downButton() { return m_down; }
    QCheckBox& replaceNameBox() { return m_replaceName; }
    QCheckBox& replaceCodeBox() { return m_replaceCode; }
    QCheckBox& replaceHeightBox() { return m_replaceHeight; }
    QLineEdit& newNameEdit() { return m_newName; }
    QLineEdit& newCodeEdit() { return m_newCode; }
    QLineEdit& newHeightEdit() { return m_newHeight; }
    QCheckBox& replaceEntire() { return m_replaceEntire; }
    QPushButton& findButton() { return m_findButton; }
    QPushButton& replaceButton() { return m_replaceButton; }
    QPushButton& replaceAllButton() { return m_replaceAllButton; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // Centres the window on the main window it belongs to.
    void centre();
    // The target when it has records to search; otherwise says so and
    // gives a null document.
    FindTarget searchable();
    // Searches from `from` and makes the match current; false, with the
    // message, when nothing matches.
    bool searchFrom(const FindTarget& target, int from);
    void makeCurrent(const FindTarget& target, int row);
    // Rows inserted into or removed from the job of the match move the
    // records under its row: the match is then no match to replace in.
    void watchRows(JobDocument* document);

    FindTargetSource m_target;
    bool m_haveMatch = false;
    // The job and row of the last match.
    QPointer<JobDocument> m_matchDocument;
    int m_matchRow = -1;
    std::vector<QMetaObject::Connection> m_rowWatch;

    QLineEdit m_name;
    QLineEdit m_code;
    QLineEdit m_height;
    QLabel m_heightLabel;
    QComboBox m_type;
    QCheckBox m_matchEntire;
    QRadioButton m_up;
    QRadioButton m_down;
    QCheckBox m_replaceName;
    QCheckBox m_replaceCode;
    QCheckBox m_replaceHeight;
    QLineEdit m_newName;
    QLineEdit m_newCode;
    QLineEdit m_newHeight;
    QCheckBox m_replaceEntire;
    QPushButton m_findButton;
    QPushButton m_replaceButton;
    QPushButton m_replaceAllButton;
};

}  // namespace linvale::app
