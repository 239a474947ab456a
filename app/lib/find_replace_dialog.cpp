/*
 * Builds the Find / Replace controls and runs the three buttons against whatever job the target
 * source names at the moment of each press. Every button first passes through searchable(), which
 * asks the source afresh and stops with a message when there is no job or no record. Find and
 * Replace then go through searchFrom() and makeCurrent(), which select the match in the view and
 * remember its job and row. m_haveMatch is the shared flag that lets Replace act on that row;
 * edited find texts, a new showing, row insertions, removals or a reset in the match's job, and
 * every failed search clear it.
 */
#include "find_replace_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QValidator>
#include <utility>

#include "commands.h"
#include "qt_host.h"
#include "record_text.h"
#include "texts.h"

namespace linvale::app {

namespace {

// Every text the dialog takes from the frontend tables passes through here.
QString latin1(std::string_view text) {
    return fromRecordText(text);
}

}  // namespace

FindReplaceDialog::FindReplaceDialog(FindTargetSource target, QWidget* parent)
    : QDialog(parent), m_target(std::move(target)) {
    setWindowTitle(latin1(frontend::find_text::kCaption));
    setModal(false);

    // One validator object serves both the find and the new name field; the code and height fields
    // get none.
    auto* capitals = new CapitalsValidator(this);
    m_name.setValidator(capitals);
    m_newName.setValidator(capitals);
    // The list holds one entry per type filter in table order, so a combo index is a filter index;
    // criteria() and the label switch below rely on that.
    for (const frontend::TypeFilter& filter : frontend::kTypeFilters) {
        m_type.addItem(latin1(filter.text.view()));
    }
    m_heightLabel.setText(latin1(frontend::find_text::kHeightLabel.view()));
    m_matchEntire.setText(tr("Match entire field"));
    m_up.setText(tr("Up"));
    m_down.setText(tr("Down"));
    // criteria() only asks whether Up is checked, so Down is the direction until the user picks
    // Up.
    m_down.setChecked(true);
    for (QCheckBox* box : {&m_replaceName, &m_replaceCode, &m_replaceHeight}) {
        box->setText(tr("Replace"));
    }
    // The new-text fields stay disabled until their Replace box is ticked; the toggled handlers
    // below enable them.
    for (QLineEdit* edit : {&m_newName, &m_newCode, &m_newHeight}) {
        edit->setEnabled(false);
    }
    m_replaceEntire.setText(tr("Replace entire field"));
    m_findButton.setText(tr("Find"));
    m_replaceButton.setText(tr("Replace"));
    m_replaceAllButton.setText(tr("Replace All"));
    // Find is the default button, so Return in a find field searches.
    m_findButton.setDefault(true);

    auto* name = new QLabel(tr("Point Name"), this);
    name->setBuddy(&m_name);
    auto* code = new QLabel(tr("Code"), this);
    code->setBuddy(&m_code);
    auto* type = new QLabel(tr("Type"), this);
    type->setBuddy(&m_type);
    m_heightLabel.setBuddy(&m_height);

    auto* direction = new QGroupBox(tr("Direction"), this);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(&m_up);
    directionLayout->addWidget(&m_down);

    // Four columns: label, find text, Replace box, new text; the type row puts "Replace entire
    // field" in the new-text column, and match entire and direction sit under the find texts.
    auto* fields = new QGridLayout;
    fields->addWidget(name, 0, 0);
    fields->addWidget(&m_name, 0, 1);
    fields->addWidget(&m_replaceName, 0, 2);
    fields->addWidget(&m_newName, 0, 3);
    fields->addWidget(code, 1, 0);
    fields->addWidget(&m_code, 1, 1);
    fields->addWidget(&m_replaceCode, 1, 2);
    fields->addWidget(&m_newCode, 1, 3);
    fields->addWidget(&m_heightLabel, 2, 0);
    fields->addWidget(&m_height, 2, 1);
    fields->addWidget(&m_replaceHeight, 2, 2);
    fields->addWidget(&m_newHeight, 2, 3);
    fields->addWidget(type, 3, 0);
    fields->addWidget(&m_type, 3, 1);
    fields->addWidget(&m_replaceEntire, 3, 3);
    fields->addWidget(&m_matchEntire, 4, 1);
    fields->addWidget(direction, 5, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(&m_findButton);
    buttons->addWidget(&m_replaceButton);
    buttons->addWidget(&m_replaceAllButton);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // A changed find text makes the match found with the old one no match to
    // replace in.
    for (QLineEdit* edit : {&m_name, &m_code, &m_height}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { m_haveMatch = false; });
    }
    // The height row's label names an elevation when the chosen filter is a coordinate type; only
    // the label changes, the field and its text stay.
    connect(&m_type, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_heightLabel.setText(latin1(frontend::typeFilter(index).coordinate
                                         ? frontend::find_text::kElevationLabel.view()
                                         : frontend::find_text::kHeightLabel.view()));
    });
    // Each Replace box enables its own new-text field and moves the focus there when ticked; the
    // edit pointer captured by the lambda is a member of the dialog that owns the connection.
    const std::pair<QCheckBox*, QLineEdit*> replacing[] = {{&m_replaceName, &m_newName},
                                                           {&m_replaceCode, &m_newCode},
                                                           {&m_replaceHeight, &m_newHeight}};
    for (const auto& pair : replacing) {
        QLineEdit* edit = pair.second;
        connect(pair.first, &QCheckBox::toggled, this, [edit](bool on) {
            edit->setEnabled(on);
            if (on) {
                edit->setFocus(Qt::OtherFocusReason);
            }
        });
    }
    // find, replace and replaceAll take no arguments, so each click goes through a lambda that
    // drops the checked flag.
    connect(&m_findButton, &QPushButton::clicked, this, [this] { find(); });
    connect(&m_replaceButton, &QPushButton::clicked, this, [this] { replace(); });
    connect(&m_replaceAllButton, &QPushButton::clicked, this, [this] { replaceAll(); });
}

// While the dialog is already visible, show() raises no show event, so the match is cleared here;
// a hidden dialog gets it cleared by showEvent instead.
void FindReplaceDialog::present() {
    if (isVisible()) {
        m_haveMatch = false;
    }
    // adjustSize fixes the size before the first centring, since centre() works from
    // frameGeometry.
    adjustSize();
    centre();
    show();
    // Shown, the window has its frame: centred again with it.
    centre();
    raise();
    activateWindow();
}

// Puts the frame's centre on the centre of the parent's top-level window frame: a 400 by 300 frame
// over a window centred at (960, 540) moves to about (760, 390). Without a parent the position is
// left as it is.
void FindReplaceDialog::centre() {
    const QWidget* owner = parentWidget();
    if (owner == nullptr) {
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(owner->window()->frameGeometry().center());
    move(frame.topLeft());
}

// Every showing, from present() or elsewhere, starts without a match, so Replace after reopening
// searches first.
void FindReplaceDialog::showEvent(QShowEvent* event) {
    m_haveMatch = false;
    QDialog::showEvent(event);
}

frontend::FindCriteria FindReplaceDialog::criteria() const {
    frontend::FindCriteria c;
    c.name = toRecordText(m_name.text());
    c.code = toRecordText(m_code.text());
    c.height = toRecordText(m_height.text());
    c.filter = m_type.currentIndex();
    c.matchEntire = m_matchEntire.isChecked();
    c.direction = m_up.isChecked() ? frontend::Direction::Up : frontend::Direction::Down;
    return c;
}

// Flags and new texts are read independently: a new text is taken even while its box is unticked,
// and the flags say which ones are meant.
frontend::Replacement FindReplaceDialog::replacement() const {
    frontend::Replacement r;
    r.name = m_replaceName.isChecked();
    r.code = m_replaceCode.isChecked();
    r.height = m_replaceHeight.isChecked();
    r.newName = toRecordText(m_newName.text());
    r.newCode = toRecordText(m_newCode.text());
    r.newHeight = toRecordText(m_newHeight.text());
    r.entireField = m_replaceEntire.isChecked();
    return r;
}

// A missing source, a source giving no document or no view, or a job with no records all give the
// not-found message and an empty target, whose null document every caller tests.
FindTarget FindReplaceDialog::searchable() {
    FindTarget target = m_target ? m_target() : FindTarget{};
    if (target.document == nullptr || target.view == nullptr ||
        target.document->job().recordCount <= 0) {
        m_haveMatch = false;
        say(this, frontend::find_text::kNotFound.text);
        return {};
    }
    return target;
}

// The early return keeps the three connections while matches stay in the same job; a new job drops
// the old connections first, so only one model at a time clears the match.
void FindReplaceDialog::watchRows(JobDocument* document) {
    if (m_matchDocument == document && !m_rowWatch.empty()) {
        return;
    }
    for (const QMetaObject::Connection& c : m_rowWatch) {
        disconnect(c);
    }
    m_rowWatch.clear();
    const auto forget = [this] { m_haveMatch = false; };
    JobModel* model = &document->model();
    m_rowWatch.push_back(connect(model, &QAbstractItemModel::rowsInserted, this, forget));
    m_rowWatch.push_back(connect(model, &QAbstractItemModel::rowsRemoved, this, forget));
    m_rowWatch.push_back(connect(model, &QAbstractItemModel::modelReset, this, forget));
}

void FindReplaceDialog::makeCurrent(const FindTarget& target, int row) {
    target.view->selectRecord(row);
    // watchRows compares against the previous match document, so it must run before
    // m_matchDocument is updated.
    watchRows(target.document);
    m_matchDocument = target.document;
    m_matchRow = row;
    // The editor may keep an incomplete record current: the match is then
    // no match to replace in.
    m_haveMatch = target.view->currentRow() == row;
}

// Searches the job's record count of rows from `from` with the current criteria and the view's
// value format; a negative result means no match, anything else is the row made current.
bool FindReplaceDialog::searchFrom(const FindTarget& target, int from) {
    const int found = frontend::search(target.document->slot(), target.document->job().recordCount,
                                       from, criteria(), target.view->valueFormat());
    if (found < 0) {
        m_haveMatch = false;
        say(this, frontend::find_text::kNotFound.text);
        return false;
    }
    makeCurrent(target, found);
    return true;
}

// The search starts from the view's current row, so a row the user selected by hand becomes the
// starting point.
void FindReplaceDialog::find() {
    const FindTarget target = searchable();
    if (target.document != nullptr) {
        searchFrom(target, target.view->currentRow());
    }
}

// Replaces only in the remembered match: the flag must be set, the job must be the same one and
// the row must still lie inside the job; otherwise the press is a plain find.
void FindReplaceDialog::replace() {
    const FindTarget target = searchable();
    if (target.document == nullptr) {
        return;
    }
    JobDocument& document = *target.document;
    const int row = m_matchRow;
    if (!m_haveMatch || m_matchDocument != target.document || row < 0 ||
        row >= document.job().recordCount) {
        searchFrom(target, target.view->currentRow());
        return;
    }
    // The record is edited as a copy; the core job changes only through commands::editRecord,
    // which makes the undoable step, and a result other than Changed sends no command, so no empty
    // step lands on the stack.
    SurveyRecord record = document.model().record(row);
    const frontend::ReplaceResult result =
        frontend::replace(record, criteria(), replacement(), target.view->valueFormat());
    // Failed, or Changed but refused by the command, both give one warning; the search goes on
    // either way.
    if (result == frontend::ReplaceResult::Failed ||
        (result == frontend::ReplaceResult::Changed &&
         !commands::editRecord(document, row, record, QLatin1String(step::kReplace)))) {
        say(this, frontend::find_text::kReplaceFailed.text, ui::Icon::Warning);
    }
    target.view->selectRecord(row);
    // The next search starts from the replaced row itself, not from the view's current row as Find
    // does.
    searchFrom(target, row);
}

// The frontend works out every change from the current row first; the core job is touched only by
// commands::replaceRecords, which applies the whole list as one step.
void FindReplaceDialog::replaceAll() {
    const FindTarget target = searchable();
    if (target.document == nullptr) {
        return;
    }
    JobDocument& document = *target.document;
    frontend::ReplaceAllResult result =
        frontend::replaceAll(document.slot(), document.job().recordCount, target.view->currentRow(),
                             criteria(), replacement(), target.view->valueFormat());
    const int changing = static_cast<int>(result.changes.size());
    if (changing > 0) {
        const int changed =
            commands::replaceRecords(document, result.changes, QLatin1String(step::kReplaceAll));
        // Changes the command did not make count as failures: 5 changes of which 3 are applied add
        // 2 to result.failures.
        result.failures += changing - changed;
        // The list heard of the changed rows as one range: the columns grow
        // to the new texts of the rows it measures.
        target.view->fitColumns();
    }
    if (result.failures > 0) {
        // Once for the whole run, not once per record.
        say(this, frontend::find_text::kReplaceFailed.text, ui::Icon::Warning);
    }
    // lastMatch is negative when nothing matched; the selection then stays where it was.
    if (result.lastMatch >= 0) {
        makeCurrent(target, result.lastMatch);
    }
    // The run ended where nothing more matched.
    m_haveMatch = false;
}

}  // namespace linvale::app
