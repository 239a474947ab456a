/*
 * Shows one record of a JobDocument in an editable form and writes each edit back to the job
 * through commands. showRecord copies the record into m_record, and buildForm fills either the
 * single text area or the fixed set of label and field rows the frontend form lists, noting in
 * m_shown which widget stands for which field and in m_enabled the focus order. An edit changes
 * m_record first, then commit sends it to the job when it differs from what the job holds.
 * m_loading mutes the handlers while the code itself sets widgets, and m_committing stops reload
 * from rebuilding the form during its own commit.
 */
#include "record_editor.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <cstring>

#include "commands.h"
#include "qt_host.h"
#include "record_text.h"

namespace linvale::app {

namespace {

using frontend::FieldKind;
using frontend::FieldRole;
namespace values = frontend::values;

// Upper bound handed to oneLineText for the text area's content.
constexpr int kTextAreaLimit = 127;

// Names the command: a field labelled Height yields "Change Height", and a null or empty label
// gives "Change Text".
QString stepName(const frontend::FormField& field) {
    const char* label = field.label.text;
    return QStringLiteral("Change ") + (label != nullptr && *label != '\0'
                                            ? QString::fromLatin1(label)
                                            : QStringLiteral("Text"));
}

}  // namespace

// Builds every row once; buildForm later hides, shows and relabels them, so no widget is created
// or destroyed per record.
RecordEditor::RecordEditor(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout(&m_box);
    grid->addWidget(&m_text, 0, 0, 1, 2);
    // Tab moves to the next field instead of inserting a tab character.
    m_text.setTabChangesFocus(true);
    m_text.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Five lines high, whatever the record.
    m_text.setFixedHeight(m_text.fontMetrics().lineSpacing() * 5);
    // The filter catches Enter and focus loss in the text area; see eventFilter.
    m_text.installEventFilter(this);
    connect(&m_text, &QPlainTextEdit::textChanged, this, &RecordEditor::textAreaChanged);
    // A field is as wide as twenty x's.
    const int fieldWidth = fontMetrics().horizontalAdvance(QString(20, QLatin1Char('x'))) + 8;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_labels[i] = new QLabel;
        m_fields[i] = new ValueEdit;
        m_fields[i]->setMinimumWidth(fieldWidth);
        grid->addWidget(m_labels[i], static_cast<int>(i) + 1, 0);
        grid->addWidget(m_fields[i], static_cast<int>(i) + 1, 1);
        // Each lambda captures its own edit and looks up the field it currently shows through
        // shownOf, since a row's field changes with every form; a hidden row finds nothing and
        // does nothing.
        ValueEdit* edit = m_fields[i];
        connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            if (const Shown* shown = shownOf(edit)) {
                fieldEdited(*shown);
            }
        });
        connect(edit, &ValueEdit::focusLeft, this, [this, edit] {
            if (const Shown* shown = shownOf(edit)) {
                fieldLeft(*shown);
            }
        });
        connect(edit, &ValueEdit::keyNotified, this,
                [this, edit](ValueEdit::Key key, bool* consumed) {
                    using Key = ValueEdit::Key;
                    // Escape is neither consumed nor turned into a move.
                    if (key == Key::Escape) {
                        return;
                    }
                    // Any key but Up and Down is treated as Enter.
                    moveFocus(edit, key == Key::Up     ? frontend::FieldKey::Up
                                    : key == Key::Down ? frontend::FieldKey::Down
                                                       : frontend::FieldKey::Enter);
                    *consumed = true;
                });
    }
    // Every row keeps its place while hidden: the editor has one size for
    // every form.
    auto keepPlace = [](QWidget* w) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    };
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        keepPlace(m_fields[i]);
        keepPlace(m_labels[i]);
    }
    keepPlace(&m_distance);
    keepPlace(&m_distanceLabel);
    keepPlace(&m_text);
    // The computed distance is shown as a coordinate and is never editable.
    m_distance.setKind(frontend::ValueKind::Coordinate);
    m_distance.setEnabled(false);
    grid->addWidget(&m_distanceLabel, static_cast<int>(m_fields.size()) + 1, 0);
    grid->addWidget(&m_distance, static_cast<int>(m_fields.size()) + 1, 1);
    outer->addWidget(&m_box);
    // Disabled fields keep a white background.
    setStyleSheet(
        QStringLiteral("QLineEdit:disabled, QPlainTextEdit:disabled "
                       "{ background: white; }"));

    auto* buttons = new QHBoxLayout;
    // Navigation codes start at 1, so code - 1 indexes m_buttons.
    const std::pair<Navigation, const char*> navigation[] = {
        {Next, "&Next"}, {Previous, "P&rev"}, {First, "F&irst"}, {Last, "&Last"}};
    for (const auto& [code, text] : navigation) {
        auto* button = new QPushButton(QString::fromLatin1(text));
        // Not auto-default, so Enter typed in a field is not taken as a press of this button.
        button->setAutoDefault(false);
        m_buttons[static_cast<std::size_t>(code - 1)] = button;
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, c = code] {
            // The move is blocked while the record lacks a required field; the check may emit
            // nameRechecked first.
            if (pendingRecordCheck(true)) {
                Q_EMIT navigationRequested(c);
            }
        });
    }
    outer->addLayout(buttons);
    outer->addStretch(1);
    // Starts blank: a null document gives the empty form with disabled buttons.
    showRecord(nullptr, -1, nullptr);
}

// `which` must be one of the four navigation codes; any other value indexes outside m_buttons.
QPushButton& RecordEditor::navigationButton(Navigation which) {
    return *m_buttons[static_cast<std::size_t>(which - 1)];
}

void RecordEditor::showRecord(JobDocument* document, int position,
                              const ValueFormatSource* format) {
    m_document = document;
    m_format = format;
    // No document, or a position outside 0 to recordCount - 1, blanks the editor: the record is
    // zeroed, SC set to -1 and m_document cleared, so the edit handlers do nothing.
    if (document == nullptr || position < 0 || position >= document->job().recordCount) {
        m_document = nullptr;
        m_position = -1;
        std::memset(&m_record, 0, sizeof m_record);
        m_record.SC = -1;
    } else {
        m_position = position;
        // A copy: edits touch only m_record until commit sends it.
        m_record = document->model().record(position);
    }
    buildForm();
}

// Skipped during the editor's own commit, so the form under the user's cursor is not rebuilt from
// its own change.
void RecordEditor::reload() {
    if (m_committing || m_document == nullptr) {
        return;
    }
    showRecord(m_document, m_position, m_format);
}

// Linear search over the entries shown now; a hidden row gives null.
const RecordEditor::Shown* RecordEditor::shownOf(const QWidget* widget) const {
    for (const Shown& shown : m_shown) {
        if (shown.widget == widget) {
            return &shown;
        }
    }
    return nullptr;
}

void RecordEditor::buildForm() {
    // Set for the whole rebuild, so signals fired while the widgets are filled do not count as
    // edits.
    m_loading = true;
    m_shown.clear();
    m_enabled.clear();
    m_text.hide();
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->hide();
        m_labels[i]->hide();
        m_fields[i]->setFormatSource(m_format);
    }
    m_distance.hide();
    m_distanceLabel.hide();
    m_distance.setFormatSource(m_format);

    // With no document, coordinate order 0 is used.
    const int coordOrder = m_document != nullptr ? m_document->job().settings.coord_order : 0;
    const frontend::RecordForm form = frontend::editorForm(m_record.SC, coordOrder);
    const bool deleted = frontend::isDeletedStatus(m_record.Status);
    m_box.setTitle(fromRecordText(frontend::editorTitle(form, m_record.Status)));
    for (QPushButton* button : m_buttons) {
        button->setEnabled(m_document != nullptr);
    }

    // A text-area form shows one entry, index 0, for its first field, and all rows stay hidden.
    if (form.usesTextArea()) {
        if (m_record.SC == LV_SC_INVALID) {
            // stripWrittenInvalidLine changes m_record itself, not just the shown text, before the
            // notes are read.
            frontend::stripWrittenInvalidLine(m_record);
        }
        m_text.setPlainText(fromRecordText(frontend::fieldText(m_record, FieldRole::Notes)));
        m_text.setEnabled(!deleted);
        m_text.show();
        m_shown.push_back({form.fields.front(), &m_text, 0});
        if (!deleted) {
            m_enabled.push_back(&m_text);
        }
    } else {
        std::size_t next = 0;
        for (const frontend::FormField& f : form.fields) {
            // A computed field takes the distance row, so it uses up none of the rows.
            if (f.kind == FieldKind::Computed) {
                m_distanceLabel.setText(QString::fromLatin1(f.label.text));
                m_distanceLabel.show();
                m_distance.show();
                showHorizontalDistance();
                continue;
            }
            // Fields beyond the number of rows are left out without a message.
            if (next >= m_fields.size()) {
                break;
            }
            ValueEdit* edit = m_fields[next];
            QLabel* label = m_labels[next];
            // Row indexes start at 1; 0 belongs to the text area, which textAreaChanged checks
            // for.
            const int index = static_cast<int>(next) + 1;
            ++next;
            label->setText(QString::fromLatin1(f.label.text));
            // A limit of 0 or less leaves QLineEdit's default maximum length of 32767.
            edit->setMaxLength(f.limit > 0 ? f.limit : 32767);
            if (f.kind == FieldKind::Value) {
                edit->setKind(frontend::ValueKind::Coordinate);
                edit->setOptions(ValueEdit::Option::DigitsOnly |
                                 ValueEdit::Option::SelectAllOnFocus | ValueEdit::Option::NoBlanks |
                                 ValueEdit::Option::NotifyFocusOut);
                edit->setValue(values::fromRecord(frontend::fieldValue(m_record, f.role)));
            } else {
                edit->setKind(frontend::ValueKind::Text);
                edit->setOptions(ValueEdit::Option::SelectAllOnFocus |
                                 ValueEdit::Option::NotifyFocusOut);
                edit->setText(fromRecordText(frontend::fieldText(m_record, f.role)));
            }
            // Angle fields remember their shown text in m_previous by row index, so a refused
            // entry can be put back.
            if (f.kind == FieldKind::Angle) {
                m_previous[static_cast<std::size_t>(index)] = frontend::fieldText(m_record, f.role);
            }
            // A deleted record shows every field disabled, and read-only fields stay disabled on
            // live records; only enabled widgets join the focus order.
            const bool enabled = !deleted && !f.readOnly;
            edit->setEnabled(enabled);
            label->setEnabled(!deleted);
            edit->show();
            label->show();
            m_shown.push_back({f, edit, index});
            if (enabled) {
                m_enabled.push_back(edit);
            }
        }
    }
    m_loading = false;
}

void RecordEditor::showHorizontalDistance() {
    // With no document the angle unit is 'D'; a record with no distance shows the empty value.
    const char unit = m_document != nullptr ? m_document->job().settings.angle_unit : 'D';
    const auto distance = frontend::horizontalDistance(m_record, unit);
    m_distance.setValue(distance ? *distance : values::kEmpty);
}

void RecordEditor::fieldEdited(const Shown& shown) {
    if (m_loading || m_document == nullptr) {
        return;
    }
    // Only ValueEdit signals call this, so the widget is always a ValueEdit.
    auto* edit = static_cast<ValueEdit*>(shown.widget);
    const FieldRole role = shown.field.role;
    switch (shown.field.kind) {
        case FieldKind::Text:
            frontend::storeText(m_record, role, toRecordText(edit->text()));
            break;
        case FieldKind::Value:
            frontend::storeValue(m_record, role, values::toRecord(edit->value()));
            break;
        case FieldKind::Angle: {
            std::string& previous = m_previous[static_cast<std::size_t>(shown.index)];
            // On refusal nothing is committed, and m_loading around the reset keeps it from
            // counting as an edit.
            if (!frontend::commitAngleText(m_record, role, toRecordText(edit->text()), previous)) {
                // Not a number: the last accepted text comes back, selected.
                m_loading = true;
                edit->setText(fromRecordText(previous));
                edit->selectAll();
                m_loading = false;
                return;
            }
            break;
        }
        // Any other kind returns without committing.
        default:
            return;
    }
    commit(shown.index, stepName(shown.field));
    // Only SD and VA edits refresh the computed distance.
    if (role == FieldRole::SD || role == FieldRole::VA) {
        showHorizontalDistance();
    }
}

void RecordEditor::textAreaChanged() {
    // Acts only on a text-area form, whose one entry has index 0.
    if (m_loading || m_document == nullptr || m_shown.empty() || m_shown.front().index != 0) {
        return;
    }
    const QString text = oneLineText(m_text, kTextAreaLimit);
    frontend::storeText(m_record, FieldRole::Notes, toRecordText(text));
    commit(0, stepName(m_shown.front().field));
}

// A byte-for-byte comparison of the whole struct, so a difference anywhere, even in bytes the form
// never shows, counts as a change.
void RecordEditor::commit(int index, const QString& name) {
    // A text typed back to what the job holds changes nothing.
    const SurveyRecord stored = m_document->model().record(m_position);
    if (std::memcmp(&stored, &m_record, sizeof m_record) == 0) {
        return;
    }
    // m_committing stays set during editRecord, so a reload called meanwhile returns early and
    // m_record is not replaced mid-edit.
    m_committing = true;
    const bool made = commands::editRecord(*m_document, m_position, m_record, name, index);
    m_committing = false;
    if (!made) {
        // The editor keeps what was typed; the job keeps what it had.
        say(this, frontend::form_text::kErrorUpdating.text, ui::Icon::Warning);
        return;
    }
    // Emitted only when the job took the change.
    Q_EMIT committed(m_position);
}

// Only invalid records are re-read, from the line in their notes.
void RecordEditor::reparse() {
    if (m_document == nullptr || m_record.SC != LV_SC_INVALID) {
        return;
    }
    const std::string line(frontend::fieldString(m_record.Notes));
    m_committing = true;
    const bool made =
        commands::reparseRecord(*m_document, m_position, line, QStringLiteral("Read Record"));
    m_committing = false;
    // On success the form is rebuilt, since the re-read record may have another SC and so another
    // form.
    if (made) {
        showRecord(m_document, m_position, m_format);
        Q_EMIT committed(m_position);
    }
}

void RecordEditor::fieldLeft(const Shown& shown) {
    if (m_loading || m_document == nullptr) {
        return;
    }
    const FieldRole role = shown.field.role;
    // Leaving the point-number field of an active record may ask listeners to check its name
    // again.
    if (role == FieldRole::PtNum && m_record.Status == LV_STATUS_ACTIVE &&
        frontend::rechecksName(m_record)) {
        Q_EMIT nameRechecked(m_position);
    }
    auto* edit = static_cast<ValueEdit*>(shown.widget);
    // A field the frontend says must not stay empty gets 0, both shown and stored, and that 0 is
    // committed.
    if (frontend::zeroWhenLeftEmpty(m_record.SC, role) && edit->isEmptyValue()) {
        m_loading = true;
        edit->setValue(0.0);
        m_loading = false;
        frontend::storeValue(m_record, role, 0.0);
        commit(shown.index, stepName(shown.field));
    }
}

void RecordEditor::moveFocus(QWidget* from, frontend::FieldKey key) {
    // Only enabled widgets take part; from a disabled or unknown widget nothing moves.
    const auto it = std::find(m_enabled.begin(), m_enabled.end(), from);
    if (it == m_enabled.end()) {
        return;
    }
    // editorKey decides from the widget's position and the count; any action other than Focus
    // leaves focus where it is.
    const frontend::KeyAction action =
        frontend::editorKey(static_cast<int>(it - m_enabled.begin()),
                            static_cast<int>(m_enabled.size()), key, from == &m_text);
    if (action.kind == frontend::KeyAction::Kind::Focus) {
        m_enabled[static_cast<std::size_t>(action.field)]->setFocus(Qt::TabFocusReason);
    }
}

bool RecordEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_text && !m_loading) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter reads an invalid record's line again; no line break.
                reparse();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_record.SC == LV_SC_INVALID &&
                   m_document != nullptr) {
            frontend::takeLineAfterInvalidPrefix(m_record);
            reparse();
        }
    }
    // Every event except Enter in the text area is passed on.
    return QWidget::eventFilter(watched, event);
}

// Returns false to hold the user on this record while a required field is missing; with no record
// there is nothing to check.
bool RecordEditor::pendingRecordCheck(bool recheckName) {
    if (m_document == nullptr || m_position < 0) {
        return true;
    }
    if (const auto missing = frontend::missingFields(m_record)) {
        say(this, frontend::incompleteMessage(*missing), ui::Icon::Information);
        return false;
    }
    // The name check runs only after the completeness check has passed, so an incomplete record
    // never triggers it.
    if (recheckName && m_record.Status == LV_STATUS_ACTIVE && frontend::rechecksName(m_record)) {
        Q_EMIT nameRechecked(m_position);
    }
    return true;
}

}  // namespace linvale::app
