/*
 * Builds non-modal coordinate-geometry tool dialogs that work on the point records of one job's
 * record list. CogoJob holds a copy of the job's point table with a name index, answers point
 * look-ups by name or by record row, forwards rows chosen in the view as picks (except while it is
 * appending), and appends the records a tool creates. PointField joins a pick button, a
 * capitalised name field and optional N/E/Z/code fields, which it fills from the job whenever the
 * name is typed or a row is picked. CogoDialog owns the point fields, lets one field across all
 * tools on the same view wait for a pick through a shared map, and moves the focus along a chain
 * of fields on Up, Down and Enter. The tools recompute their result whenever a field changes and
 * append the records of a created point; SelectTwoPointsDialog reports a direction and distance
 * between two points back to the tool that opened it.
 */
#include "cogo_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

#include "linvale/platform/text.h"
#include "qt_host.h"
#include "record_insertion.h"
#include "record_text.h"

namespace linvale::app {

namespace cogo = frontend::cogo;
namespace values = frontend::values;
using frontend::ValueKind;

namespace {

// keyFrom ignores an Enter that arrives less than this many milliseconds after m_sinceCreate was
// started.
constexpr int kEnterGuardMs = 250;
// One less than the size of the record's PtNum array: the longest name any name field accepts.
constexpr int kNameLength = sizeof(SurveyRecord::PtNum) - 1;

const char* const kPickTip = "Pick a Point from Browser";
const char* const kPickCaption = "Pick a Point";
const char* const kCancel = "Cancel";
const char* const kSamePoint = "Can't pick the same point.";
// %1 receives the name, converted back from record text by nameExists.
const char* const kNameExists = "Point \"%1\" already exists. Please specify different point name.";

// The one point field of each record list that the list's next current row
// goes to.
QHash<const QObject*, QPointer<PointField>>& pickTargets() {
    // A function-local static, so every dialog in the process shares one map, keyed by the record
    // view object. QPointer entries turn null when their field is destroyed, and each CogoDialog
    // also erases its own entries as it dies.
    static QHash<const QObject*, QPointer<PointField>> targets;
    return targets;
}

// Whether a tool is appending records: the rows its appends make current
// are no picks, for any tool.
bool& appending() {
    // Set by CogoJob::append for the length of its inserts, so the rows those inserts make current
    // are not forwarded as picks to any tool.
    static bool now = false;
    return now;
}

QString nameExists(const std::string& name) {
    return QString::fromLatin1(kNameExists).arg(fromRecordText(name));
}

// The label has no parent until a layout places it in a widget.
QLabel* label(const char* text) {
    return new QLabel(QString::fromLatin1(text));
}

// Not auto-default, so Enter does not press it just because it is the focused or default-looking
// button; StrongFocus lets both Tab and a click focus it, which CogoDialog::keyPressEvent relies
// on to press it with Enter.
QPushButton* button(const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// The "Base Point Mode" group of the tools that go from point to point:
// Radial (checked) or Continuous, and Previous (enabled once the base point
// has moved on), in a row or a column.
struct BaseModeGroup {
    QGroupBox* box;
    QRadioButton* radial;
    QRadioButton* continuous;
    QPushButton* previous;
};

// The two radio buttons share the group box as parent, which makes them exclusive with each other.
BaseModeGroup baseModeGroup(Qt::Orientation orientation) {
    BaseModeGroup group{new QGroupBox(QStringLiteral("Base Point Mode")),
                        new QRadioButton(QStringLiteral("Radial")),
                        new QRadioButton(QStringLiteral("Continuous")), button("Previous")};
    group.radial->setChecked(true);
    group.previous->setEnabled(false);
    auto* layout = new QBoxLayout(
        orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom,
        group.box);
    layout->addWidget(group.radial);
    layout->addWidget(group.continuous);
    // A row keeps Previous at its end, a column at its top.
    if (orientation == Qt::Horizontal) {
        layout->addStretch();
    }
    layout->addWidget(group.previous);
    if (orientation == Qt::Vertical) {
        layout->addStretch();
    }
    return group;
}

// A result field: shown, never typed in.
void readOnly(QLineEdit* edit) {
    // NoFocus keeps the field out of Tab order, and the base colour is copied from the window
    // colour so it looks unlike the typed fields.
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    edit->setPalette(p);
}

// The name, N, E, Z and code rows of a point, from `row` on; the next free
// row.
int placePoint(QGridLayout* grid, int row, PointField& point, int coordOrder) {
    // With coordOrder 1, E is placed above N. Example from row 0 with coordinates and code: pick
    // button and name at 0, E at 1, N at 2, Z at 3, code at 4, and 5 is returned; a bare name with
    // no other fields returns 1.
    grid->addWidget(&point.pickButton(), row, 0);
    grid->addWidget(&point.nameEdit(), row, 1);
    ++row;
    if (point.nEdit() != nullptr) {
        const int nRow = coordOrder == 1 ? row + 1 : row;
        const int eRow = coordOrder == 1 ? row : row + 1;
        grid->addWidget(label("N"), nRow, 0, Qt::AlignRight);
        grid->addWidget(point.nEdit(), nRow, 1);
        grid->addWidget(label("E"), eRow, 0, Qt::AlignRight);
        grid->addWidget(point.eEdit(), eRow, 1);
        grid->addWidget(label("Z"), row + 2, 0, Qt::AlignRight);
        grid->addWidget(point.zEdit(), row + 2, 1);
        row += 3;
    }
    if (point.codeEdit() != nullptr) {
        grid->addWidget(label("Code"), row, 0, Qt::AlignRight);
        grid->addWidget(point.codeEdit(), row, 1);
        ++row;
    }
    return row;
}

// The fields of a point in the order the keys go through them.
std::vector<QWidget*> chainOf(PointField& point, int coordOrder) {
    // The code field is left out, being read-only; with coordOrder 1 the order is name, E, N, Z,
    // matching placePoint.
    std::vector<QWidget*> chain{&point.nameEdit()};
    if (point.nEdit() != nullptr) {
        if (coordOrder == 1) {
            chain.insert(chain.end(), {point.eEdit(), point.nEdit()});
        } else {
            chain.insert(chain.end(), {point.nEdit(), point.eEdit()});
        }
        chain.push_back(point.zEdit());
    }
    return chain;
}

// The N, E and Z fields of a new point, with N above E or E above N.
void placeNewPoint(QGridLayout* grid, int row, ValueEdit* name, ValueEdit* n, ValueEdit* e,
                   ValueEdit* z, QLineEdit* code, int coordOrder) {
    // Uses rows row to row+4, so callers place their own widgets from row+5 on; N and E swap rows
    // with coordOrder as in placePoint.
    grid->addWidget(label("Name"), row, 0, Qt::AlignRight);
    grid->addWidget(name, row, 1);
    const int nRow = coordOrder == 1 ? row + 2 : row + 1;
    const int eRow = coordOrder == 1 ? row + 1 : row + 2;
    grid->addWidget(label("N"), nRow, 0, Qt::AlignRight);
    grid->addWidget(n, nRow, 1);
    grid->addWidget(label("E"), eRow, 0, Qt::AlignRight);
    grid->addWidget(e, eRow, 1);
    grid->addWidget(label("Z"), row + 3, 0, Qt::AlignRight);
    grid->addWidget(z, row + 3, 1);
    grid->addWidget(label("Code"), row + 4, 0, Qt::AlignRight);
    grid->addWidget(code, row + 4, 1);
}

}  // namespace

// ---- CogoJob ----------------------------------------------------------------

CogoJob::CogoJob(JobDocument& document, RecordView& view, QObject* parent)
    : QObject(parent), m_document(&document), m_view(&view), m_slot(document.slot()) {
    // Any coord_order other than 1 is treated as 0, so m_coordOrder is only ever 0 or 1.
    const JobSlot& slot = document.job();
    m_coordOrder = slot.settings.coord_order == 1 ? 1 : 0;
    // The table is copied into m_table only when it exists and has rows; otherwise the index is
    // built over an empty vector.
    if (slot.table != nullptr && slot.tableCount > 0) {
        m_table.assign(slot.table.get(), slot.table.get() + slot.tableCount);
    }
    m_index.build(m_table.data(), static_cast<int>(m_table.size()));
    // Taken now so valueFormat still has a format to return once the view is gone.
    m_lastFormat = view.valueFormat();
    connect(&view, &RecordView::recordChosen, this, [this](int row) {
        if (!appending()) {
            Q_EMIT recordChosen(row);
        }
    });
    // Enter (or a double click) on the row already current picks it too.
    connect(&view, &RecordView::editRequested, this, [this](int row) {
        // Negative rows are dropped here, while recordChosen rows are forwarded as they come.
        if (!appending() && row >= 0) {
            Q_EMIT recordChosen(row);
        }
    });
    // Either the view or the document going away emits closed, which every CogoDialog on this job
    // connects to its own close.
    connect(&view, &QObject::destroyed, this, &CogoJob::closed);
    connect(&document, &QObject::destroyed, this, &CogoJob::closed);
}

CogoJob::~CogoJob() = default;

// Refreshes m_lastFormat from the view while there is one; with no view it returns the format last
// read.
frontend::ValueFormat CogoJob::valueFormat() const {
    if (m_view != nullptr) {
        m_lastFormat = m_view->valueFormat();
    }
    return m_lastFormat;
}

// A record row, when given, wins over the name; with no row an empty name finds nothing, and a
// dead job finds nothing at all.
std::optional<cogo::Point> CogoJob::lookUp(const std::string& name, int record) const {
    if (!alive()) {
        return std::nullopt;
    }
    if (record >= 0) {
        return cogo::pickedPoint(m_slot, record);
    }
    if (name.empty()) {
        return std::nullopt;
    }
    return m_index.find(m_slot, name);
}

// A name counts as taken when the index finds any point of that name.
bool CogoJob::nameTaken(const std::string& name) const {
    return lookUp(name, -1).has_value();
}

// Inserts the records in order, sharing one InsertRun so each insert after the first is marked as
// part of the same run. On a failed insert, or if the job dies meanwhile, it stops and returns
// false; records already inserted are left in place.
bool CogoJob::append(const std::vector<SurveyRecord>& records) {
    if (!alive() || records.empty()) {
        return false;
    }
    // Suppresses forwarding of the rows the inserts make current; it is reset on every return path
    // below.
    appending() = true;
    int position = -1;
    InsertRun run;
    for (const SurveyRecord& record : records) {
        position = insertNewRecord(*m_document, *m_view, record, record.SC, run);
        if (position < 0 || !alive()) {
            appending() = false;
            return false;
        }
        run.insertedInRun = true;
    }
    appending() = false;
    const SurveyRecord& last = records.back();
    // Only the last record is indexed, and only when it is a created-coordinate record, at the row
    // of the last insert; an earlier CC record in the list would not be found by name.
    if (last.SC == LV_SC_CC) {
        m_index.addCreated(platform::fieldText(last.PtNum), position);
    }
    return true;
}

// ---- PointField -------------------------------------------------------------

PointField::PointField(CogoJob& job, const QString& pickCaption, bool withCoordinates,
                       bool withCode, QObject* parent)
    : QObject(parent), m_job(job), m_pickCaption(pickCaption) {
    // The pick caption is also the text the button returns to when pick mode ends.
    m_pick = new QPushButton(pickCaption);
    m_pick->setAutoDefault(false);
    m_pick->setFocusPolicy(Qt::StrongFocus);
    m_pick->setToolTip(QString::fromLatin1(kPickTip));
    m_name = new ValueEdit;
    m_name->setMaxLength(kNameLength);
    m_name->setOptions(ValueEdit::Option::NotifyFocusOut);
    // Kept in m_capitals so pick mode can remove the validator from the name field and put it back
    // later.
    m_capitals = new CapitalsValidator(m_name);
    m_name->setValidator(m_capitals);
    connect(m_pick, &QPushButton::clicked, this, [this] { Q_EMIT pickPressed(this); });
    // textEdited fires on typing only, not on setText, so a picked row stays in use until the user
    // types; typing drops it and the name is looked up instead.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        m_record = -1;
        lookUp();
    });
    // Typed coordinates are read by the dialog through changed; the job supplies their display
    // format.
    if (withCoordinates) {
        for (ValueEdit** edit : {&m_n, &m_e, &m_z}) {
            *edit = new ValueEdit(ValueKind::Coordinate);
            (*edit)->setFormatSource(&job);
            (*edit)->setOptions(ValueEdit::Option::DigitsOnly | ValueEdit::Option::NoBlanks |
                                ValueEdit::Option::SelectAllOnFocus);
            connect(*edit, &ValueEdit::valueRead, this, [this](bool*) { Q_EMIT changed(); });
        }
    }
    if (withCode) {
        m_code = new QLineEdit;
        // Codes are only shown from the found point, never typed here.
        readOnly(m_code);
    }
}

QString PointField::name() const {
    // While picking, the name field holds the prompt, which is no name.
    return m_picking ? QString() : m_name->text();
}

// With coordinate fields the position is what they show, typed or filled from the job. Without
// them a found point is looked up again, which replaces name and record too. A code field, when
// present, sets the code last, over the looked-up one.
cogo::Point PointField::point() const {
    cogo::Point p;
    p.name = toRecordText(name());
    p.found = m_found;
    p.record = m_record;
    if (m_n != nullptr) {
        p.N = m_n->value();
        p.E = m_e->value();
        p.Z = m_z->value();
    } else if (m_found) {
        if (std::optional<cogo::Point> known = m_job.lookUp(p.name, m_record)) {
            p = *known;
        }
    }
    if (m_code != nullptr) {
        p.code = toRecordText(m_code->text());
    }
    return p;
}

// Either way the picked row is dropped; leaving pick mode also empties the name, and lookUp then
// empties the coordinates and code.
void PointField::setPickMode(bool on) {
    m_picking = on;
    m_pick->setText(on ? QString::fromLatin1(kCancel) : m_pickCaption);
    m_name->setEnabled(!on && !m_locked);
    // The prompt is no name: it keeps its small letters.
    m_name->setValidator(on ? nullptr : m_capitals);
    m_name->setText(on ? QString::fromLatin1(kPickCaption) : QString());
    m_record = -1;
    if (!on) {
        lookUp();
    }
}

// Returns false, and stays in pick mode, when not picking or when the row holds no point (with a
// beep), so the caller keeps this field as the pick target.
bool PointField::deliverPick(int row) {
    if (!m_picking) {
        return false;
    }
    const std::optional<cogo::Point> picked = m_job.lookUp({}, row);
    if (!picked) {
        QApplication::beep();
        return false;
    }
    m_picking = false;
    m_pick->setText(m_pickCaption);
    m_name->setEnabled(!m_locked);
    m_name->setValidator(m_capitals);
    m_name->setText(fromRecordText(picked->name));
    // Set before lookUp so the look-up goes by this row, not by the name it shows.
    m_record = row;
    lookUp();
    return true;
}

// Does nothing while picking. Otherwise it fills each present field from the found point or
// empties it, then emits changed so the dialog recomputes.
void PointField::lookUp() {
    if (m_picking) {
        return;
    }
    const std::optional<cogo::Point> p = m_job.lookUp(toRecordText(m_name->text()), m_record);
    if (m_n != nullptr) {
        m_n->setValue(p ? p->N : values::kEmpty);
        m_e->setValue(p ? p->E : values::kEmpty);
        m_z->setValue(p ? p->Z : values::kEmpty);
    }
    if (m_code != nullptr) {
        m_code->setText(p ? fromRecordText(p->code) : QString());
    }
    showFound(p.has_value());
    Q_EMIT changed();
}

// Shows a given point as it stands, without a look-up, and emits no changed of its own; callers
// recompute when they need it.
void PointField::setPoint(const cogo::Point& point) {
    m_picking = false;
    m_pick->setText(m_pickCaption);
    m_name->setValidator(m_capitals);
    m_name->setEnabled(!m_locked);
    m_name->setText(fromRecordText(point.name));
    m_record = point.record;
    if (m_n != nullptr) {
        m_n->setValue(point.N);
        m_e->setValue(point.E);
        m_z->setValue(point.Z);
    }
    if (m_code != nullptr) {
        m_code->setText(fromRecordText(point.code));
    }
    showFound(point.found);
}

void PointField::clear() {
    setPoint({});
}

// While locked, neither a pick nor a typed name can change the point.
void PointField::setLocked(bool locked) {
    m_locked = locked;
    m_pick->setEnabled(!locked);
    m_name->setEnabled(!locked && !m_picking);
    showFound(m_found);
}

// A found point takes its N and E from the job, so those fields are disabled; Z follows only
// found, not the lock.
void PointField::showFound(bool found) {
    m_found = found;
    if (m_n != nullptr) {
        m_n->setEnabled(!found && !m_locked);
        m_e->setEnabled(!found && !m_locked);
        m_z->setEnabled(!found);
    }
}

// ---- CogoDialog ---------------------------------------------------------------

CogoDialog::CogoDialog(std::shared_ptr<CogoJob> job, const QString& caption, const QString& jobName,
                       QWidget* parent)
    : QDialog(parent), m_job(std::move(job)), m_caption(caption) {
    // Non-modal, so the record view stays usable for picking points while the tool is open.
    setModal(false);
    setJobName(jobName);
    connect(m_job.get(), &CogoJob::recordChosen, this, &CogoDialog::recordChosen);
    // The tool closes when its job's view or document is destroyed.
    connect(m_job.get(), &CogoJob::closed, this, &QWidget::close);
}

CogoDialog::~CogoDialog() {
    // The tool is gone but for this part: what its fields tell as the
    // dialog hides (the field with the focus reads its text as it loses it)
    // must reach none of it, nor the job's formats.
    for (QObject* child : findChildren<QObject*>()) {
        QObject::disconnect(child, nullptr, this, nullptr);
    }
    for (ValueEdit* edit : findChildren<ValueEdit*>()) {
        edit->setFormatSource(nullptr);
    }
    hide();
    // Removes every entry of the shared map that points at one of this dialog's fields, across all
    // views.
    for (PointField* point : m_points) {
        auto& targets = pickTargets();
        for (auto it = targets.begin(); it != targets.end();) {
            it = it.value() == point ? targets.erase(it) : std::next(it);
        }
    }
}

void CogoDialog::setJobName(const QString& jobName) {
    m_jobName = jobName;
    // Example: caption "Intersection" and job "A1" give the title "Intersection [A1]".
    setWindowTitle(QStringLiteral("%1 [%2]").arg(m_caption, jobName));
}

// The field is a child of the dialog and dies with it; any change to it runs this dialog's
// recompute.
PointField* CogoDialog::addPoint(const QString& pickCaption, bool withCoordinates, bool withCode) {
    auto* point = new PointField(*m_job, pickCaption, withCoordinates, withCode, this);
    m_points.push_back(point);
    connect(point, &PointField::pickPressed, this, &CogoDialog::pickPressed);
    connect(point, &PointField::changed, this, [this] { recompute(); });
    return point;
}

// A typed value reaching the field's value runs recompute.
ValueEdit* CogoDialog::valueField(ValueKind kind) {
    auto* edit = new ValueEdit(kind);
    edit->setFormatSource(m_job.get());
    edit->setOptions(ValueEdit::Option::DigitsOnly | ValueEdit::Option::NoBlanks |
                     ValueEdit::Option::SelectAllOnFocus);
    connect(edit, &ValueEdit::valueRead, this, [this](bool*) { recompute(); });
    return edit;
}

// A name field with no focus-out notice and no change signal wired; callers connect what they
// need.
ValueEdit* CogoDialog::nameField() {
    auto* edit = new ValueEdit;
    edit->setMaxLength(kNameLength);
    edit->setValidator(new CapitalsValidator(edit));
    return edit;
}

QString CogoDialog::notation() const {
    // angleNotation 1 reads as Bearing; any other value as Azimuth.
    return QString::fromLatin1(m_job->valueFormat().angleNotation == 1 ? "Bearing" : "Azimuth");
}

// Pressing the button of the field already picking cancels it. Otherwise this dialog's own picking
// field and any field of another tool waiting on the same view are taken out of pick mode first,
// so one field per view waits; with no view, nothing happens.
void CogoDialog::pickPressed(PointField* field) {
    const QObject* view = m_job->view();
    if (view == nullptr) {
        return;
    }
    auto& targets = pickTargets();
    if (field->inPickMode()) {
        field->setPickMode(false);
        targets.remove(view);
        m_picking = nullptr;
        return;
    }
    if (m_picking != nullptr && m_picking->inPickMode()) {
        m_picking->setPickMode(false);
    }
    // One field of all the tools on this list waits for a pick.
    if (PointField* other = targets.value(view); other != nullptr && other->inPickMode()) {
        other->setPickMode(false);
    }
    field->setPickMode(true);
    targets.insert(view, field);
    m_picking = field;
}

// Acts only when this dialog's picking field is still the one registered for the view; a rejected
// row leaves it waiting.
void CogoDialog::recordChosen(int row) {
    auto& targets = pickTargets();
    const QObject* view = m_job->view();
    if (m_picking == nullptr || !m_picking->inPickMode() || targets.value(view) != m_picking) {
        return;
    }
    if (m_picking->deliverPick(row)) {
        targets.remove(view);
        m_picking = nullptr;
    }
}

// Every widget gets the event filter that notes where Enter was pressed; only ValueEdit fields
// report keys to keyFrom, so other widgets in the chain receive focus but do not move it on.
void CogoDialog::setChain(std::vector<QWidget*> chain) {
    m_chain = std::move(chain);
    for (QWidget* widget : m_chain) {
        widget->installEventFilter(this);
        if (auto* edit = qobject_cast<ValueEdit*>(widget)) {
            connect(
                edit, &ValueEdit::keyNotified, this,
                [this, edit](ValueEdit::Key key, bool* consumed) { keyFrom(edit, key, consumed); });
        }
    }
}

// Escape is left unconsumed. Up moves back; Enter and other keys move forward, with Enter also
// telling endOfChain it came from Enter.
void CogoDialog::keyFrom(QWidget* field, ValueEdit::Key key, bool* consumed) {
    using Key = ValueEdit::Key;
    if (key == Key::Escape) {
        return;
    }
    *consumed = true;
    if (key == Key::Enter) {
        // Only an Enter pressed in this field, and not the one that pressed
        // Create a moment ago.
        const bool pressedHere = m_enterPressedIn == field;
        m_enterPressedIn = nullptr;
        if (!pressedHere || (m_sinceCreate.isValid() && m_sinceCreate.elapsed() < kEnterGuardMs)) {
            return;
        }
    }
    moveFocus(field, key == Key::Up, key == Key::Enter);
}

// A field outside the chain moves nothing. Read-only line edits and disabled widgets are skipped.
// Example with chain name, N, E, Z and N and E disabled by a found point: forward from name lands
// on Z. Going back from the first usable field stops there; going forward past the last calls
// endOfChain.
void CogoDialog::moveFocus(QWidget* from, bool back, bool enter) {
    const auto at = std::find(m_chain.begin(), m_chain.end(), from);
    if (at == m_chain.end()) {
        return;
    }
    auto usable = [](QWidget* w) {
        const auto* edit = qobject_cast<QLineEdit*>(w);
        return w->isEnabled() && (edit == nullptr || !edit->isReadOnly());
    };
    if (back) {
        for (auto it = std::make_reverse_iterator(at); it != m_chain.rend(); ++it) {
            if (usable(*it)) {
                (*it)->setFocus(Qt::BacktabFocusReason);
                return;
            }
        }
        return;
    }
    for (auto it = std::next(at); it != m_chain.end(); ++it) {
        if (usable(*it)) {
            (*it)->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    endOfChain(from, enter);
}

// Wraps the focus to the first enabled widget of the chain; both arguments are unused here.
void CogoDialog::endOfChain(QWidget*, bool) {
    for (QWidget* widget : m_chain) {
        if (widget->isEnabled()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// Enter never reaches QDialog's own handling, so it neither accepts the dialog nor presses a
// default button.
void CogoDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the button that has the focus; in a field the field
        // decides (when it is released).
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b != nullptr && b->isEnabled()) {
            b->click();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returns what the base filter returns, so the key press still reaches the watched field.
bool CogoDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_enterPressedIn = qobject_cast<QWidget*>(watched);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Ends any pick this dialog started and frees its view's slot in the shared map before closing.
void CogoDialog::closeEvent(QCloseEvent* event) {
    if (m_picking != nullptr) {
        if (m_picking->inPickMode()) {
            m_picking->setPickMode(false);
        }
        pickTargets().remove(m_job->view());
        m_picking = nullptr;
    }
    // While the base handler runs, a call into reject goes straight to QDialog::reject instead of
    // back into close.
    m_closing = true;
    QDialog::closeEvent(event);
    m_closing = false;
}

// Escape arrives as reject and is turned into close, so closeEvent's clean-up runs for it too.
void CogoDialog::reject() {
    // Escape closes the tool as its close box does.
    if (m_closing) {
        QDialog::reject();
    } else {
        close();
    }
}

// ---- Select 2 Points ------------------------------------------------------------

SelectTwoPointsDialog::SelectTwoPointsDialog(std::shared_ptr<CogoJob> job, const QString& firstName,
                                             const QString& jobName, QWidget* owner)
    : CogoDialog(std::move(job), QStringLiteral("Select 2 Points"), jobName, owner) {
    // Name-only fields: each takes one grid row, so they sit at rows 0 and 1.
    m_first = addPoint(QStringLiteral("Pnt 1"), false, false);
    m_second = addPoint(QStringLiteral("Pnt 2"), false, false);
    auto* grid = new QGridLayout;
    placePoint(grid, 0, *m_first, 0);
    placePoint(grid, 1, *m_second, 0);
    m_ok = button("OK");
    m_cancel = button("Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &SelectTwoPointsDialog::okPressed);
    // Cancel reports a failure, which also closes and deletes the dialog.
    connect(m_cancel, &QPushButton::clicked, this, [this] { report(false, 0.0, 0.0); });
    setChain({&m_first->nameEdit(), &m_second->nameEdit()});
    // The first name is cut to the name length and capitalised as the validator would, then looked
    // up since setText does not trigger textEdited.
    m_first->nameEdit().setText(firstName.left(kNameLength).toUpper());
    m_first->lookUp();
    m_second->nameEdit().setFocus(Qt::OtherFocusReason);
}

void SelectTwoPointsDialog::recompute() {
    // OK needs both points found in the job.
    m_ok->setEnabled(m_first->found() && m_second->found());
}

// Only the end of the second name field acts: Enter with OK enabled presses it, anything else
// moves focus to OK.
void SelectTwoPointsDialog::endOfChain(QWidget* from, bool enter) {
    if (from != &m_second->nameEdit()) {
        return;
    }
    if (enter && m_ok->isEnabled()) {
        m_ok->click();
    } else {
        m_ok->setFocus(Qt::TabFocusReason);
    }
}

void SelectTwoPointsDialog::okPressed() {
    if (!m_ok->isEnabled()) {
        return;
    }
    // The same name twice is refused with a message and the dialog stays open.
    if (m_first->name() == m_second->name()) {
        say(this, kSamePoint);
        return;
    }
    // Looked up again by name and row, so the result uses the job's current points.
    const std::optional<cogo::Point> p1 =
        job().lookUp(toRecordText(m_first->name()), m_first->record());
    const std::optional<cogo::Point> p2 =
        job().lookUp(toRecordText(m_second->name()), m_second->record());
    // Without positions on both points the result is a failure with default direction and
    // distance.
    const bool success = p1 && p2 && p1->hasPosition() && p2->hasPosition();
    const cogo::DirectionDistance dd =
        success ? cogo::directionOf(p1->position(), p2->position()) : cogo::DirectionDistance{};
    report(success, dd.direction, dd.distance);
}

// Reports at most once: the close it triggers runs closeEvent, which sees m_reported and does not
// report again.
void SelectTwoPointsDialog::report(bool success, double direction, double distance) {
    if (m_reported) {
        return;
    }
    m_reported = true;
    Q_EMIT reported(success, direction, distance);
    close();
    deleteLater();
}

// A close by the close box or Escape reports a failure, so the tool that opened this dialog is
// told it is gone.
void SelectTwoPointsDialog::closeEvent(QCloseEvent* event) {
    CogoDialog::closeEvent(event);
    if (event->isAccepted() && !m_reported) {
        report(false, 0.0, 0.0);
    }
}

// ---- What the tools share -------------------------------------------------------

void CogoToolDialog::addNewPoint(QGridLayout* grid) {
    // N and E are results and read-only; Z and code stay typed. The code is limited to one less
    // than the record's Code array.
    m_new.name = nameField();
    m_new.N = valueField(ValueKind::Coordinate);
    m_new.E = valueField(ValueKind::Coordinate);
    m_new.Z = valueField(ValueKind::Coordinate);
    m_new.code = new ValueEdit;
    m_new.code->setMaxLength(sizeof(SurveyRecord::Code) - 1);
    readOnly(m_new.N);
    readOnly(m_new.E);
    placeNewPoint(grid, 0, m_new.name, m_new.N, m_new.E, m_new.Z, m_new.code, job().coordOrder());
    m_new.create = button("Create");
    m_new.create->setEnabled(false);
}

// Returns the capitalised name when a name and N and E are all present. An empty part returns
// nothing silently; a taken name shows a message and selects the name for retyping.
std::optional<std::string> CogoToolDialog::nameToCreate() {
    const std::string name = cogo::upperName(toRecordText(m_new.name->text()));
    if (name.empty() || m_new.N->isEmptyValue() || m_new.E->isEmptyValue()) {
        return std::nullopt;
    }
    if (job().nameTaken(name)) {
        say(this, nameExists(name).toStdString());
        m_new.name->selectAll();
        m_new.name->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return name;
}

// The new name is left as typed; Create is disabled and stops being the default button.
void CogoToolDialog::clearCreated() {
    m_new.N->clearValue();
    m_new.E->clearValue();
    m_new.Z->clearValue();
    m_new.code->clear();
    m_new.create->setEnabled(false);
    m_new.create->setDefault(false);
}

// Tools that create a point stop the focus at the code field; leaving it with Create enabled makes
// Create the default and focuses it.
void CogoToolDialog::endOfChain(QWidget* from, bool enter) {
    if (m_new.create == nullptr) {
        CogoDialog::endOfChain(from, enter);  // a tool that creates nothing
        return;
    }
    if (from == m_new.code && m_new.create->isEnabled()) {
        m_new.create->setDefault(true);
        m_new.create->setFocus(Qt::TabFocusReason);
    }
}

// An open Select 2 Points dialog follows the new job name.
void CogoToolDialog::renameJob(const QString& jobName) {
    setJobName(jobName);
    if (m_select != nullptr) {
        m_select->setJobName(jobName);
    }
}

void CogoToolDialog::jobClosed() {
    close();
}

// Only one Select 2 Points dialog at a time: a second request raises the open one. done runs only
// on success, after the tool has been told the dialog is closed, and recompute runs either way.
void CogoToolDialog::openSelectTwoPoints(const QString& firstName,
                                         std::function<void(double, double)> done) {
    if (m_select != nullptr) {
        m_select->activateWindow();
        return;
    }
    m_select = new SelectTwoPointsDialog(m_job, firstName, jobName(), this);
    connect(m_select, &SelectTwoPointsDialog::reported, this,
            [this, done = std::move(done)](bool success, double direction, double distance) {
                selectTwoPointsOpen(false);
                if (success) {
                    done(direction, distance);
                }
                recompute();
            });
    selectTwoPointsOpen(true);
    m_select->show();
    m_select->activateWindow();
}

void CogoToolDialog::closeEvent(QCloseEvent* event) {
    // Closing the selector first makes it report a failure, so selectTwoPointsOpen(false) runs
    // before this tool closes.
    if (m_select != nullptr) {
        m_select->close();
    }
    CogoDialog::closeEvent(event);
}

// ---- Point Direction Distance -----------------------------------------------------

DirectionDistanceDialog::DirectionDistanceDialog(JobDocument& document, RecordView& view,
                                                 const QString& jobName, QWidget* parent)
    : CogoToolDialog(std::make_shared<CogoJob>(document, view),
                     QStringLiteral("Point Direction Distance"), jobName, parent) {
    const int order = job().coordOrder();
    m_base = addPoint(QStringLiteral("Name"), true);
    auto* baseBox = new QGroupBox(QStringLiteral("Base Point"));
    auto* baseGrid = new QGridLayout(baseBox);
    // The measure rows are added under the point's rows in the same grid, starting at its current
    // row count.
    placePoint(baseGrid, 0, *m_base, order);

    m_angleButton = button("Angle");
    m_angleButton->setToolTip(QStringLiteral("Pick Angle(%1) from 2 Points").arg(notation()));
    m_angle = valueField(ValueKind::Direction);
    m_hdButton = button("HD");
    m_hdButton->setToolTip(QStringLiteral("Pick HD from 2 Points"));
    m_hd = valueField(ValueKind::Distance);
    m_vd = valueField(ValueKind::Distance);
    auto* measureGrid = new QGridLayout;
    measureGrid->addWidget(m_angleButton, 0, 0);
    measureGrid->addWidget(m_angle, 0, 1);
    measureGrid->addWidget(m_hdButton, 1, 0);
    measureGrid->addWidget(m_hd, 1, 1);
    measureGrid->addWidget(label("VD"), 2, 0, Qt::AlignRight);
    measureGrid->addWidget(m_vd, 2, 1);
    baseGrid->addLayout(measureGrid, baseGrid->rowCount(), 0, 1, 2);

    const BaseModeGroup mode = baseModeGroup(Qt::Horizontal);
    QGroupBox* modeBox = mode.box;
    m_radial = mode.radial;
    m_continuous = mode.continuous;
    m_previous = mode.previous;

    auto* newBox = new QGroupBox(QStringLiteral("New Point"));
    auto* newGrid = new QGridLayout(newBox);
    addNewPoint(newGrid);
    auto* createRow = new QHBoxLayout;
    createRow->addStretch();
    createRow->addWidget(m_new.create);
    // Row 5 is the first row after placeNewPoint's five rows.
    newGrid->addLayout(createRow, 5, 0, 1, 2);

    auto* right = new QVBoxLayout;
    right->addWidget(modeBox);
    right->addWidget(newBox);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(baseBox, 0, Qt::AlignTop);
    layout->addLayout(right);

    std::vector<QWidget*> chain = chainOf(*m_base, order);
    // The new N and E are read-only results and stay out of the chain.
    chain.insert(chain.end(), {m_angle, m_hd, m_vd, m_new.name, m_new.Z, m_new.code});
    setChain(chain);

    connect(m_new.name, &QLineEdit::textChanged, this, &DirectionDistanceDialog::updateCreate);
    connect(m_new.create, &QPushButton::clicked, this, &DirectionDistanceDialog::create);
    connect(m_previous, &QPushButton::clicked, this, &DirectionDistanceDialog::previous);
    // The direction between the two points fills Angle and the focus moves on to HD.
    connect(m_angleButton, &QPushButton::clicked, this, [this] {
        openSelectTwoPoints(m_base->name(), [this](double direction, double) {
            m_angle->setValue(direction);
            m_hd->setFocus(Qt::OtherFocusReason);
        });
    });
    connect(m_hdButton, &QPushButton::clicked, this, [this] {
        openSelectTwoPoints(m_base->name(),
                            [this](double, double distance) { m_hd->setValue(distance); });
    });
    recompute();
    m_base->nameEdit().setFocus(Qt::OtherFocusReason);
}

// VD is enabled only when the base has a Z, and emptied otherwise. The Angle and HD buttons follow
// the base position except while a selector is open, when selectTwoPointsOpen keeps them off. The
// new Z is written only when a point results and the base has a Z, so a typed Z survives
// otherwise.
void DirectionDistanceDialog::recompute() {
    const cogo::Point base = m_base->point();
    const bool hasZ = !values::isEmpty(base.Z);
    if (!hasZ) {
        m_vd->clearValue();
    }
    m_vd->setEnabled(hasZ);
    if (!m_selecting) {
        m_angleButton->setEnabled(base.hasPosition());
        m_hdButton->setEnabled(base.hasPosition());
    }
    const double vd = hasZ ? m_vd->value() : values::kEmpty;
    const cogo::NewPoint result =
        cogo::pointFromDirection(base, m_angle->value(), m_hd->value(), vd);
    // Remembered for updateCreate, which enables Create on it.
    m_result = result.exists;
    m_new.N->setValue(result.N);
    m_new.E->setValue(result.E);
    if (result.exists && hasZ) {
        m_new.Z->setValue(result.Z);
    }
    // The new Z is typed only where no height difference gives it.
    m_new.Z->setReadOnly(!values::isEmpty(vd));
    updateCreate();
}

// Create needs a computed point and a non-empty name not already in the job; otherwise it is also
// no longer the default button.
void DirectionDistanceDialog::updateCreate() {
    const std::string name = cogo::upperName(toRecordText(m_new.name->text()));
    const bool ready = m_result && !name.empty() && !job().nameTaken(name);
    m_new.create->setEnabled(ready);
    if (!ready) {
        m_new.create->setDefault(false);
    }
}

// The base point is locked while the selector is open, so the picked angle or distance stays tied
// to the base it was picked for.
void DirectionDistanceDialog::selectTwoPointsOpen(bool open) {
    m_selecting = open;
    m_angleButton->setEnabled(!open);
    m_hdButton->setEnabled(!open);
    m_base->setLocked(open);
}

// Appends comment records describing the shot followed by the created point's record. In
// Continuous mode the created point becomes the next base and the old base is kept for Previous.
void DirectionDistanceDialog::create() {
    const std::optional<std::string> name = nameToCreate();
    if (!name) {
        return;
    }
    const cogo::Point base = m_base->point();
    const double angle = m_angle->value();
    const double hd = m_hd->value();
    // The height difference is recorded only when the base has a Z, as in recompute.
    const double vd = values::isEmpty(base.Z) ? values::kEmpty : m_vd->value();
    cogo::Point created;
    created.name = *name;
    created.found = true;
    created.N = m_new.N->value();
    created.E = m_new.E->value();
    created.Z = m_new.Z->value();
    created.code = toRecordText(m_new.code->text());
    const std::vector<SurveyRecord> records = cogo::createdRecords(
        cogo::directionDistanceComments(base, angle, hd, vd, job().valueFormat()), *name, created.N,
        created.E, created.Z, created.code);
    if (!job().append(records)) {
        return;
    }
    guardEnter();
    if (m_continuous->isChecked()) {
        m_previousBase = base;
        m_base->setPoint(created);
        m_previous->setEnabled(true);
    }
    m_new.name->clear();
    clearCreated();
    // No result until the next recompute, so Create stays disabled though the angle and distances
    // remain.
    m_result = false;
    m_angle->setFocus(Qt::OtherFocusReason);
}

// Restores the remembered base without its code; Previous goes back one step only, and recompute
// runs because setPoint does not trigger it.
void DirectionDistanceDialog::previous() {
    cogo::Point back = m_previousBase;
    back.code.clear();
    m_base->setPoint(back);
    m_previous->setEnabled(false);
    recompute();
}

// ---- Point to Point Inverse ---------------------------------------------------------

InverseDialog::InverseDialog(JobDocument& document, RecordView& view, const QString& jobName,
                             QWidget* parent)
    : CogoToolDialog(std::make_shared<CogoJob>(document, view),
                     QStringLiteral("Point to Point Inverse"), jobName, parent) {
    const int order = job().coordOrder();
    m_base = addPoint(QStringLiteral("Name"), true);
    m_second = addPoint(QStringLiteral("Name"), true);
    auto* points = new QHBoxLayout;
    for (auto [point, title] :
         {std::pair{m_base, "Base Point"}, std::pair{m_second, "2nd Point"}}) {
        auto* box = new QGroupBox(QString::fromLatin1(title));
        // The grid layout belongs to the box it is created on.
        placePoint(new QGridLayout(box), 0, *point, order);
        points->addWidget(box);
    }

    auto* resultBox = new QGroupBox(QStringLiteral("Inverse Result"));
    auto* resultGrid = new QGridLayout(resultBox);
    m_caption = new QLabel;
    m_angle = new ValueEdit(ValueKind::Direction);
    m_hd = new ValueEdit(ValueKind::Distance);
    m_vd = new ValueEdit(ValueKind::Distance);
    resultGrid->addWidget(m_caption, 0, 0, 1, 2);
    int row = 1;
    for (auto [edit, text] :
         {std::pair{m_angle, "Angle"}, std::pair{m_hd, "HD"}, std::pair{m_vd, "VD"}}) {
        edit->setFormatSource(m_job.get());
        readOnly(edit);
        resultGrid->addWidget(label(text), row, 0, Qt::AlignRight);
        resultGrid->addWidget(edit, row, 1);
        ++row;
    }

    const BaseModeGroup mode = baseModeGroup(Qt::Vertical);
    QGroupBox* modeBox = mode.box;
    m_radial = mode.radial;
    m_continuous = mode.continuous;
    m_previous = mode.previous;

    auto* lower = new QHBoxLayout;
    lower->addWidget(resultBox, 1);
    lower->addWidget(modeBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(points);
    layout->addLayout(lower);

    std::vector<QWidget*> chain = chainOf(*m_base, order);
    const std::vector<QWidget*> second = chainOf(*m_second, order);
    chain.insert(chain.end(), second.begin(), second.end());
    setChain(chain);

    // The second point's name and Z report losing focus, which drives Continuous mode through
    // secondLeft.
    m_second->nameEdit().setOptions(ValueEdit::Option::NotifyFocusOut);
    m_second->zEdit()->setOptions(m_second->zEdit()->options() | ValueEdit::Option::NotifyFocusOut);
    connect(&m_second->nameEdit(), &ValueEdit::focusLeft, this, &InverseDialog::secondLeft);
    connect(m_second->zEdit(), &ValueEdit::focusLeft, this, &InverseDialog::secondLeft);
    connect(m_previous, &QPushButton::clicked, this, &InverseDialog::previous);
    recompute();
    m_base->nameEdit().setFocus(Qt::OtherFocusReason);
}

void InverseDialog::recompute() {
    // Skipped while secondLeft or previous swaps the points, so no half-swapped pair is computed.
    if (m_busy) {
        return;
    }
    const cogo::Point base = m_base->point();
    const cogo::Point second = m_second->point();
    const cogo::Inverse inverse = cogo::inverseOf(base, second);
    m_angle->setValue(inverse.direction);
    m_hd->setValue(inverse.hd);
    m_vd->setValue(inverse.vd);
    // The caption is shown only when a horizontal distance was computed.
    m_caption->setText(values::isEmpty(inverse.hd)
                           ? QString()
                           : fromRecordText(cogo::inverseCaption(base, second)));
}

// In Continuous mode, leaving the second point moves it into the base and empties the second
// field. The inverse fields keep the result for the pair just left, since recompute is held off
// during the swap and not run after it.
void InverseDialog::secondLeft() {
    if (!m_continuous->isChecked() || m_busy) {
        return;
    }
    recompute();
    // Only an inverse that was computed moves the base on: a second point
    // left empty would otherwise empty the base.
    if (values::isEmpty(m_hd->value())) {
        return;
    }
    m_busy = true;
    m_previousBase = m_base->point();
    m_base->setPoint(m_second->point());
    m_second->clear();
    m_previous->setEnabled(true);
    m_busy = false;
}

// Swaps back: the current base returns to the second field and the remembered base to the base
// field, then the inverse is recomputed for that pair.
void InverseDialog::previous() {
    m_busy = true;
    m_second->setPoint(m_base->point());
    m_base->setPoint(m_previousBase);
    m_previous->setEnabled(false);
    m_busy = false;
    recompute();
}

// ---- Intersection -----------------------------------------------------------------------

IntersectionDialog::IntersectionDialog(JobDocument& document, RecordView& view,
                                       const QString& jobName, QWidget* parent)
    : CogoToolDialog(std::make_shared<CogoJob>(document, view), QStringLiteral("Intersection"),
                     jobName, parent),
      m_angleOffsetValues{values::kPi / 2.0} {
    // The angle offset list starts with one entry, π/2.
    const int order = job().coordOrder();
    auto* objects = new QHBoxLayout;
    for (int k = 0; k < 2; ++k) {
        buildObject(k);
        objects->addWidget(object(k).box);
    }

    auto* newBox = new QGroupBox(QStringLiteral("New Point"));
    auto* newGrid = new QGridLayout(newBox);
    addNewPoint(newGrid);
    m_solutionBox = new QGroupBox(QStringLiteral("Select Solution"));
    m_a = new QRadioButton(QStringLiteral("A"));
    m_b = new QRadioButton(QStringLiteral("B"));
    m_a->setChecked(true);
    auto* solutionLayout = new QHBoxLayout(m_solutionBox);
    solutionLayout->addWidget(m_a);
    solutionLayout->addWidget(m_b);
    m_solutionBox->setEnabled(false);
    auto* side = new QVBoxLayout;
    side->addWidget(m_solutionBox);
    side->addStretch();
    side->addWidget(m_new.create);
    // The solution choice and Create sit in a third column beside the five new-point rows.
    newGrid->addLayout(side, 0, 2, 5, 1);
    newGrid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(objects);
    layout->addWidget(newBox);

    std::vector<QWidget*> chain;
    for (int k = 0; k < 2; ++k) {
        Object& o = object(k);
        const std::vector<QWidget*> point = chainOf(*o.point, order);
        chain.insert(chain.end(), point.begin(), point.end());
        // Per object: its point fields, then value, angle offset and offset.
        chain.insert(chain.end(), {o.value, o.angleOffset, o.offset});
    }
    chain.insert(chain.end(), {m_new.name, m_new.Z, m_new.code});
    setChain(chain);

    connect(m_new.create, &QPushButton::clicked, this, &IntersectionDialog::create);
    // Toggling B also toggles A, so one connection covers both buttons.
    connect(m_a, &QRadioButton::toggled, this, [this](bool) { showSolution(); });
    recompute();
    object(0).point->nameEdit().setFocus(Qt::OtherFocusReason);
}

// The mode buttons and the side buttons each get their own QButtonGroup so the two pairs are
// exclusive independently of each other.
void IntersectionDialog::buildObject(int k) {
    Object& o = object(k);
    const QString tip = notation();
    o.box = new QGroupBox(QString::fromLatin1(k == 0 ? "1st Object" : "2nd Object"));
    auto* grid = new QGridLayout(o.box);
    o.line = new QRadioButton(QStringLiteral("Line"));
    o.dist = new QRadioButton(QStringLiteral("Dist."));
    o.line->setChecked(true);
    auto* modeGroup = new QButtonGroup(o.box);
    modeGroup->addButton(o.line);
    modeGroup->addButton(o.dist);
    auto* modes = new QHBoxLayout;
    modes->addWidget(o.line);
    modes->addWidget(o.dist);
    modes->addStretch();
    grid->addLayout(modes, 0, 0, 1, 2);
    o.point = addPoint(QStringLiteral("Name"), true, false);
    int row = placePoint(grid, 1, *o.point, job().coordOrder());

    o.valueButton = button("Angle");
    o.valueButton->setToolTip(QStringLiteral("Pick Radius/Angle(%1) from 2 Points").arg(tip));
    o.value = valueField(ValueKind::Direction);
    grid->addWidget(o.valueButton, row, 0);
    grid->addWidget(o.value, row, 1);
    ++row;

    o.angleOffsetLabel = label("AngOff");
    o.angleOffsets = new QComboBox;
    // Editable with NoInsert: typed values are added to the list only through angleOffsetEntered,
    // never by the combo itself.
    o.angleOffsets->setEditable(true);
    o.angleOffsets->setInsertPolicy(QComboBox::NoInsert);
    o.angleOffset = new ValueEdit(ValueKind::Direction);
    o.angleOffset->setPlainAngle(true);
    o.angleOffset->setFormatSource(m_job.get());
    o.angleOffset->setOptions(ValueEdit::Option::DigitsOnly | ValueEdit::Option::NoBlanks |
                              ValueEdit::Option::SelectAllOnFocus);
    o.angleOffsets->setLineEdit(o.angleOffset);
    o.angleOffsets->setCompleter(nullptr);
    for (double value : m_angleOffsetValues) {
        o.angleOffsets->addItem(QString::fromStdString(
            values::displayText(value, ValueKind::Direction, job().valueFormat(), true)));
    }
    // The field starts at 0 whatever entry the list shows first.
    o.angleOffset->setValue(0.0);
    connect(o.angleOffset, &ValueEdit::valueRead, this, [this](bool*) { recompute(); });
    connect(o.angleOffsets, &QComboBox::activated, this,
            [this, k](int index) { angleOffsetChosen(k, index); });
    // Before the keys of the chain move the focus on.
    connect(o.angleOffset, &ValueEdit::keyNotified, this, [this, k](ValueEdit::Key key, bool*) {
        if (key == ValueEdit::Key::Enter) {
            angleOffsetEntered(k);
        }
    });
    grid->addWidget(o.angleOffsetLabel, row, 0, Qt::AlignRight);
    grid->addWidget(o.angleOffsets, row, 1);
    ++row;

    o.offsetButton = button("Offset");
    o.offsetButton->setToolTip(QStringLiteral("Pick Offset from 2 Points"));
    o.offset = new ValueEdit(ValueKind::Distance);
    o.offset->setFormatSource(m_job.get());
    o.offset->setOptions(ValueEdit::Option::DigitsOnly | ValueEdit::Option::NoBlanks |
                         ValueEdit::Option::SelectAllOnFocus);
    connect(o.offset, &ValueEdit::valueRead, this, [this, k](bool*) { offsetRead(k); });
    grid->addWidget(o.offsetButton, row, 0);
    grid->addWidget(o.offset, row, 1);
    ++row;

    o.right = new QRadioButton(QStringLiteral("R"));
    o.left = new QRadioButton(QStringLiteral("L"));
    o.right->setChecked(true);
    auto* sideGroup = new QButtonGroup(o.box);
    sideGroup->addButton(o.right);
    sideGroup->addButton(o.left);
    auto* sides = new QHBoxLayout;
    sides->addWidget(o.right);
    sides->addWidget(o.left);
    sides->addStretch();
    grid->addLayout(sides, row, 1);

    connect(o.dist, &QRadioButton::toggled, this, [this, k](bool on) { setMode(k, on); });
    // Within the exclusive group a change of side always toggles R, so this covers L as well.
    connect(o.right, &QRadioButton::toggled, this, [this] { recompute(); });
    connect(o.valueButton, &QPushButton::clicked, this, [this, k] {
        // The picked distance fills a radius in Dist. mode and the picked direction an angle in
        // Line mode.
        openSelectTwoPoints(object(k).point->name(), [this, k](double direction, double distance) {
            Object& picked = object(k);
            picked.value->setValue(picked.dist->isChecked() ? distance : direction);
        });
    });
    connect(o.offsetButton, &QPushButton::clicked, this, [this, k] {
        openSelectTwoPoints(object(k).point->name(), [this, k](double, double distance) {
            object(k).offset->setValue(distance);
        });
    });
}

// Switching between line and circle changes the value's kind and empties it; a circle takes no
// angle offset, and its sides read + and -.
void IntersectionDialog::setMode(int k, bool circle) {
    Object& o = object(k);
    o.valueButton->setText(QString::fromLatin1(circle ? "Radius" : "Angle"));
    o.value->setKind(circle ? ValueKind::Distance : ValueKind::Direction);
    o.value->clearValue();
    o.angleOffsetLabel->setEnabled(!circle);
    o.angleOffsets->setEnabled(!circle);
    o.right->setText(QString::fromLatin1(circle ? "+" : "R"));
    o.left->setText(QString::fromLatin1(circle ? "-" : "L"));
    recompute();
}

// Combo indexes match m_angleOffsetValues, since every addition goes to the vector and to both
// objects' combos together.
void IntersectionDialog::angleOffsetChosen(int k, int index) {
    if (index < 0 || index >= static_cast<int>(m_angleOffsetValues.size())) {
        return;
    }
    Object& o = object(k);
    o.angleOffset->setValue(m_angleOffsetValues[static_cast<std::size_t>(index)]);
    moveFocus(o.angleOffset, false);
    recompute();
}

// Lists a typed, non-empty offset in both objects' combos unless its display text is already
// listed.
void IntersectionDialog::angleOffsetEntered(int k) {
    const double value = object(k).angleOffset->value();
    if (values::isEmpty(value)) {
        return;
    }
    const QString text = QString::fromStdString(
        values::displayText(value, ValueKind::Direction, job().valueFormat(), true));
    if (object(k).angleOffsets->findText(text, Qt::MatchExactly) >= 0) {
        return;
    }
    m_angleOffsetValues.push_back(value);
    for (Object& o : m_objects) {
        // Adding an entry leaves the field's text alone.
        const QSignalBlocker quiet(o.angleOffsets);
        const QString shown = o.angleOffset->text();
        o.angleOffsets->addItem(text);
        o.angleOffset->setText(shown);
    }
}

// A negative offset becomes its size on the other side. Example: -2.5 becomes 2.5 with L checked;
// the blocker on R keeps its toggle from recomputing before the value is fixed.
void IntersectionDialog::offsetRead(int k) {
    Object& o = object(k);
    const double offset = o.offset->value();
    if (!values::isEmpty(offset) && offset < 0.0) {
        // A negative offset is its size on the other side.
        o.offset->setValue(-offset);
        const QSignalBlocker quiet(o.right);
        o.left->setChecked(true);
    }
    recompute();
}

// A circle leaves angleOffset unset; a line with an empty angle offset uses 0.
cogo::IntersectionObject IntersectionDialog::geometry(int k) const {
    const Object& o = m_objects[static_cast<std::size_t>(k)];
    cogo::IntersectionObject g;
    g.circle = o.dist->isChecked();
    g.point = o.point->point();
    g.value = o.value->value();
    if (!g.circle) {
        const double angleOffset = o.angleOffset->value();
        g.angleOffset = values::isEmpty(angleOffset) ? 0.0 : angleOffset;
    }
    g.offset = o.offset->value();
    g.secondSide = o.left->isChecked();
    return g;
}

// Everything is cleared first, so a failed intersection leaves empty N, E and Z and a disabled
// Create.
void IntersectionDialog::recompute() {
    m_solutionBox->setEnabled(false);
    m_new.N->clearValue();
    m_new.E->clearValue();
    m_new.Z->clearValue();
    m_new.create->setEnabled(false);
    m_new.create->setDefault(false);
    m_solutions = {};
    const cogo::IntersectionObject first = geometry(0);
    const cogo::IntersectionObject second = geometry(1);
    m_solutions = cogo::intersect(first, second);
    // No solution (parallel lines, circles apart or nested, a negative
    // radius): nothing to create.
    if (m_solutions.count == 0) {
        return;
    }
    if (m_solutions.count == 2) {
        m_solutionBox->setEnabled(true);
        // A new pair starts on solution A; the blocker avoids showSolution running twice.
        const QSignalBlocker quiet(m_a);
        m_a->setChecked(true);
    }
    showSolution();
    // The new Z is taken from the first object's point.
    m_new.Z->setValue(first.point.Z);
    m_new.create->setEnabled(true);
}

// N shows the solution's y and E its x; B is used only when there are two solutions.
void IntersectionDialog::showSolution() {
    if (m_solutions.count == 0) {
        return;
    }
    const cogo::Vector2 shown =
        m_solutions.count == 2 && m_b->isChecked() ? m_solutions.b : m_solutions.a;
    m_new.N->setValue(shown.y);
    m_new.E->setValue(shown.x);
}

// Only the pick buttons are disabled here; the point fields stay editable while the selector is
// open.
void IntersectionDialog::selectTwoPointsOpen(bool open) {
    for (Object& o : m_objects) {
        o.valueButton->setEnabled(!open);
        o.offsetButton->setEnabled(!open);
    }
}

// Appends comment records for both objects followed by the created point; the inputs and the new
// name stay for the next point.
void IntersectionDialog::create() {
    const std::optional<std::string> name = nameToCreate();
    if (!name) {
        return;
    }
    const std::vector<SurveyRecord> records = cogo::createdRecords(
        cogo::intersectionComments(geometry(0), geometry(1), job().valueFormat()), *name,
        m_new.N->value(), m_new.E->value(), m_new.Z->value(), toRecordText(m_new.code->text()));
    if (!job().append(records)) {
        return;
    }
    guardEnter();
    clearCreated();
}

}  // namespace linvale::app
