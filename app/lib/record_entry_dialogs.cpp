/*
 * Builds the record type chooser, the entry dialog for one record type, and the loop that joins
 * them. On OK the chooser emits chosen without closing; runRecordEntry answers each chosen by
 * running an entry dialog as a child of the chooser. The entry dialog lays out either a one-line
 * comment text area or a grid of labelled fields from the type's form. It keeps m_record up to
 * date as fields are typed or read, hands each complete record to the inserter, then clears the
 * form for the next record. Enter acts through the fields' keyNotified, and an event filter
 * remembers in which field it was pressed.
 */
#include "record_entry_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>
#include <utility>

#include "qt_host.h"
#include "record_text.h"

namespace linvale::app {

namespace {

using frontend::FieldKind;
using frontend::FieldRole;
namespace form_text = frontend::form_text;
namespace values = frontend::values;

QColor colour(const frontend::Rgb& rgb) {
    return {rgb.red, rgb.green, rgb.blue};
}

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The chooser's radio buttons in their groups: kTypeChoices from `first`,
// `count` of them.
struct ChoiceGroup {
    const char* title;
    std::size_t first;
    std::size_t count;
};
// The three ranges cover kTypeChoices entries 0 to 12 in order without gaps. The constructor
// indexes kTypeChoices directly, so they must stay within its size.
constexpr ChoiceGroup kChoiceGroups[] = {
    {"Coordinates", 0, 6},   // Manual Input to Manual Control Pt
    {"Measurements", 6, 4},  // Side Shot, Control Point, Stakeout, Station Setup
    {"Other", 10, 3},        // Comment, Face 1, Face 2
};

// The program has no help yet: its Help buttons are shown disabled.
QPushButton* addDisabledHelp(QDialogButtonBox* buttons) {
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setEnabled(false);
    return help;
}

}  // namespace

// ---- The type chooser --------------------------------------------------

TypeChooserDialog::TypeChooserDialog(frontend::InsertMode mode, QWidget* parent) : QDialog(parent) {
    setWindowTitle(fromRecordText(mode == frontend::InsertMode::Insert
                                      ? form_text::kInsertCaption
                                      : form_text::kAppendCaption));
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    for (const ChoiceGroup& group : kChoiceGroups) {
        auto* box = new QGroupBox(QString::fromLatin1(group.title));
        auto* radios = new QVBoxLayout(box);
        for (std::size_t i = group.first; i < group.first + group.count; ++i) {
            const frontend::TypeChoice& choice = frontend::kTypeChoices[i];
            auto* radio = new QRadioButton(QString::fromLatin1(choice.radioText));
            // Each radio's id in the group is its control id, not its position, so checkedId and
            // button() work in control ids.
            m_choices.addButton(radio, choice.controlId);
            radios->addWidget(radio);
        }
        radios->addStretch(1);
        groups->addWidget(box);
    }
    // A button with the id kPreselectedChoice must exist, because its button is dereferenced here.
    m_choices.button(frontend::kPreselectedChoice)->setChecked(true);
    layout->addLayout(groups);

    auto* buttons = new QDialogButtonBox;
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    addDisabledHelp(buttons);
    // OK reports the choice; the chooser stays until its runner closes it.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Q_EMIT chosen(choice().sc); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The group is exclusive and one button is checked from the start. The preselected choice is
// returned only when typeChoice finds no choice for the checked id.
const frontend::TypeChoice& TypeChooserDialog::choice() const {
    const frontend::TypeChoice* checked = frontend::typeChoice(m_choices.checkedId());
    return checked != nullptr ? *checked : *frontend::typeChoice(frontend::kPreselectedChoice);
}

// ---- The entry dialog --------------------------------------------------

RecordEntryDialog::RecordEntryDialog(int sc, int coordOrder, const ValueFormatSource* format,
                                     RecordInserter insert, QWidget* parent)
    : QDialog(parent),
      m_sc(sc),
      m_form(frontend::entryForm(sc, coordOrder)),
      m_insert(std::move(insert)),
      m_record(frontend::newRecord(sc)) {
    setWindowTitle(fromRecordText(form_text::kEntryCaption));
    auto* layout = new QVBoxLayout(this);
    m_box = new QGroupBox(QString::fromLatin1(m_form.title.text));
    auto* grid = new QGridLayout(m_box);

    // A comment form gets only the text area and no Field entries. m_fields then stays empty, so
    // the loops over it in fillTimestamp, insert and prepareNext do nothing.
    if (m_form.usesTextArea()) {
        m_comment = new QPlainTextEdit;
        m_comment->setTabChangesFocus(true);
        m_comment->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // The comment area is five text lines high.
        m_comment->setFixedHeight(m_comment->fontMetrics().lineSpacing() * 5);
        m_comment->installEventFilter(this);
        connect(m_comment, &QPlainTextEdit::textChanged, this, &RecordEntryDialog::commentChanged);
        grid->addWidget(m_comment, 0, 0, 1, 2);
    } else {
        // Each field is wide enough for twenty 'x' characters plus 8 pixels.
        const int fieldWidth = fontMetrics().horizontalAdvance(QString(20, QLatin1Char('x'))) + 8;
        m_fields.reserve(m_form.fields.size());
        for (const frontend::FormField& f : m_form.fields) {
            auto* label = new QLabel(QString::fromLatin1(f.label.text));
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // Optional fields get their own label colours. The background colour shows only
            // because the label fills its background.
            if (f.optional) {
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, colour(frontend::kOptionalLabelColour));
                palette.setColor(QPalette::Window, colour(frontend::kOptionalLabelBackground));
                label->setPalette(palette);
                label->setAutoFillBackground(true);
            }
            auto* edit = new ValueEdit;
            edit->setFormatSource(format);
            edit->setMaxLength(f.limit);
            edit->setMinimumWidth(fieldWidth);
            // Value fields take coordinates, with digits only and no blanks. Other fields only
            // select their whole text when focused.
            if (f.kind == FieldKind::Value) {
                edit->setKind(frontend::ValueKind::Coordinate);
                edit->setOptions(ValueEdit::Option::DigitsOnly |
                                 ValueEdit::Option::SelectAllOnFocus | ValueEdit::Option::NoBlanks);
            } else {
                edit->setOptions(ValueEdit::Option::SelectAllOnFocus);
            }
            // The row is the index the field is about to take in m_fields, so the grid row equals
            // the field index.
            const int row = static_cast<int>(m_fields.size());
            grid->addWidget(label, row, 0);
            grid->addWidget(edit, row, 1);
            m_fields.push_back({f, edit, label, {}});
        }
        // Connections are made only after every field is in m_fields, and each lambda looks its
        // field up by index i when it is called.
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            ValueEdit* edit = m_fields[i].edit;
            if (m_fields[i].form.kind == FieldKind::Value) {
                // A value counts once the field has read what was typed.
                connect(edit, &ValueEdit::valueRead, this, [this, i](bool*) {
                    const Field& f = m_fields[i];
                    frontend::storeValue(m_record, f.form.role, values::toRecord(f.edit->value()));
                });
            } else {
                // Text and angle fields store on every change of their text, through textEdited.
                connect(edit, &QLineEdit::textChanged, this,
                        [this, i] { textEdited(m_fields[i]); });
            }
            edit->installEventFilter(this);
            connect(edit, &ValueEdit::keyNotified, this,
                    [this, edit](ValueEdit::Key key, bool* consumed) {
                        using Key = ValueEdit::Key;
                        if (key == Key::Escape) {
                            return;  // the dialog's Escape: Cancel
                        }
                        *consumed = true;
                        if (key == Key::Enter) {
                            // Only an Enter pressed in this field: the
                            // release of one that closed a message box
                            // must not insert again.
                            const bool pressedHere = m_enterPressedIn == edit;
                            m_enterPressedIn = nullptr;
                            if (!pressedHere) {
                                return;
                            }
                        }
                        // Up and Down map to the matching field keys. Enter, and any other key
                        // reported here, maps to Enter.
                        moveFocus(edit, key == Key::Up     ? frontend::FieldKey::Up
                                        : key == Key::Down ? frontend::FieldKey::Down
                                                           : frontend::FieldKey::Enter);
                    });
        }
    }
    layout->addWidget(m_box);

    // The note line shows the form's note under the fields.
    m_note = new QLabel(QString::fromLatin1(m_form.note.c_str()));
    layout->addWidget(m_note);

    auto* buttons = new QDialogButtonBox;
    m_insertButton = buttons->addButton(QStringLiteral("Insert"), QDialogButtonBox::ActionRole);
    m_cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    addDisabledHelp(buttons);
    // Insert is the default button, but Enter in a field is the field's: it
    // moves on, and inserts only from the last field (keyPressEvent).
    m_insertButton->setDefault(true);
    // Clicking a button takes the focus on every platform, so that the
    // field left behind reads what was typed into it.
    for (QPushButton* button : {m_insertButton, m_cancelButton}) {
        button->setFocusPolicy(Qt::StrongFocus);
    }
    connect(m_insertButton, &QPushButton::clicked, this, &RecordEntryDialog::insertClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Filling the time happens after the connections, so the Time field starts with the current
    // time before the first field takes the focus.
    fillTimestamp();
    focusFirst();
}

// A comment form has the text area as its only focusable widget; otherwise the edits are returned
// in form order.
std::vector<QWidget*> RecordEntryDialog::fieldWidgets() const {
    if (m_comment != nullptr) {
        return {m_comment};
    }
    std::vector<QWidget*> widgets;
    widgets.reserve(m_fields.size());
    for (const Field& f : m_fields) {
        widgets.push_back(f.edit);
    }
    return widgets;
}

// Returns nullopt when the focus is anywhere but a field, such as on a button.
std::optional<int> RecordEntryDialog::focusedField() const {
    const std::vector<QWidget*> widgets = fieldWidgets();
    const auto it = std::find(widgets.begin(), widgets.end(), focusWidget());
    if (it == widgets.end()) {
        return std::nullopt;
    }
    return static_cast<int>(it - widgets.begin());
}

void RecordEntryDialog::focusFirst() {
    const std::vector<QWidget*> widgets = fieldWidgets();
    if (!widgets.empty()) {
        widgets.front()->setFocus(Qt::OtherFocusReason);
    }
}

void RecordEntryDialog::textEdited(Field& field) {
    if (m_loading) {
        return;
    }
    const FieldRole role = field.form.role;
    const std::string text = toRecordText(field.edit->text());
    // Non-angle text is stored as typed. Angle text must be accepted by commitAngleText, which is
    // given the field's last accepted text.
    if (field.form.kind != FieldKind::Angle) {
        frontend::storeText(m_record, role, text);
        return;
    }
    if (!frontend::commitAngleText(m_record, role, text, field.previous)) {
        // Not a number: the last accepted text comes back, selected.
        m_loading = true;
        // m_loading is set around the restore, so this setText does not come back into textEdited.
        field.edit->setText(fromRecordText(field.previous));
        field.edit->selectAll();
        m_loading = false;
    }
}

void RecordEntryDialog::commentChanged() {
    if (m_loading) {
        return;
    }
    // The comment form's first field, its only field, supplies the length limit for the one-line
    // text stored as Notes.
    const QString text = oneLineText(*m_comment, m_form.fields.front().limit);
    frontend::storeText(m_record, FieldRole::Notes, toRecordText(text));
}

void RecordEntryDialog::fillTimestamp() {
    // Only the hour, minute and second are set; every other tm field stays zero.
    const QTime now = QTime::currentTime();
    std::tm time{};
    time.tm_hour = now.hour();
    time.tm_min = now.minute();
    time.tm_sec = now.second();
    for (Field& f : m_fields) {
        // Every field with the Time role gets the same text.
        if (f.form.role == FieldRole::Time) {
            f.edit->setText(QString::fromStdString(frontend::timestampText(time)));
        }
    }
}

void RecordEntryDialog::moveFocus(const QWidget* from, frontend::FieldKey key) {
    const std::vector<QWidget*> widgets = fieldWidgets();
    const auto it = std::find(widgets.begin(), widgets.end(), from);
    if (it == widgets.end()) {
        return;
    }
    // The index of `from` among the widgets and their count let entryKey decide. A Focus result
    // names the index of the widget to focus, Insert inserts, and any other kind does nothing.
    const frontend::KeyAction action = frontend::entryKey(static_cast<int>(it - widgets.begin()),
                                                          static_cast<int>(widgets.size()), key);
    switch (action.kind) {
        case frontend::KeyAction::Kind::Focus:
            widgets[static_cast<std::size_t>(action.field)]->setFocus(Qt::TabFocusReason);
            break;
        case frontend::KeyAction::Kind::Insert:
            insert();
            break;
        default:
            break;
    }
}

void RecordEntryDialog::insertClicked() {
    // The click is checked against the focused field (nullopt while the button has the focus) and
    // the field count. When entryInsertAllowed refuses, the click does nothing.
    if (!frontend::entryInsertAllowed(focusedField(), static_cast<int>(fieldWidgets().size()))) {
        return;
    }
    insert();
}

void RecordEntryDialog::insert() {
    // What is typed into a value field counts even before the field is left.
    for (const Field& f : m_fields) {
        if (f.form.kind == FieldKind::Value) {
            frontend::storeValue(m_record, f.form.role, values::toRecord(f.edit->value()));
        }
    }
    // An incomplete record stays as typed after the message, so the user can go on typing.
    if (!frontend::entryComplete(m_record)) {
        say(this, frontend::entryIncompleteMessage(), ui::Icon::Information);
        return;
    }
    // A refused insertion has shown its message; the dialog goes on as
    // after an insertion all the same.
    const int position = m_insert ? m_insert(m_record, m_sc, m_insertedInRun) : -1;
    if (position >= 0) {
        // Only a successful insertion sets the flag. It then stays set and is passed to every
        // later insertion of this dialog.
        m_insertedInRun = true;
    }
    // The form is emptied even after a refused insertion.
    prepareNext();
    // Ending with kEntryNextChoice makes runRecordEntry keep the chooser open for another type.
    if (frontend::entryEndsAfterInsert(m_sc)) {
        done(frontend::kEntryNextChoice);
        return;
    }
    focusFirst();
}

void RecordEntryDialog::prepareNext() {
    // m_loading keeps clear() from storing empty texts into the fresh record. Clearing `previous`
    // leaves no stale text for the angle restore.
    m_record = frontend::newRecord(m_sc);
    m_loading = true;
    for (Field& f : m_fields) {
        if (f.form.kind == FieldKind::Value) {
            f.edit->clearValue();
        } else {
            f.edit->clear();
        }
        f.previous.clear();
    }
    if (m_comment != nullptr) {
        m_comment->clear();
    }
    m_loading = false;
    // This runs after m_loading is cleared, so a Time field connected to textChanged stores the
    // new time into the fresh record.
    fillTimestamp();
}

void RecordEntryDialog::keyPressEvent(QKeyEvent* event) {
    // Enter in a field acts when it is released (the field reports it):
    // the default button must not take its press.
    if (isEnter(event) && focusedField()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool RecordEntryDialog::eventFilter(QObject* watched, QEvent* event) {
    // Every watched field except the comment remembers an Enter press here. keyNotified reads the
    // remembered field once and then resets it to null.
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event)) &&
        watched != m_comment) {
        m_enterPressedIn = watched;
    }
    if (watched == m_comment && event->type() == QEvent::KeyPress &&
        isEnter(static_cast<QKeyEvent*>(event))) {
        // The comment is one line: Enter in it is Enter in the last field.
        moveFocus(m_comment, frontend::FieldKey::Enter);
        // Returning true consumes the key, so the text area never receives a line break.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- The chooser loop --------------------------------------------------

void runRecordEntry(QWidget* parent, frontend::InsertMode mode, int coordOrder,
                    const ValueFormatSource* format, const RecordInserter& insert) {
    TypeChooserDialog chooser(mode, parent);
    QObject::connect(&chooser, &TypeChooserDialog::chosen, &chooser, [&](int sc) {
        // Each OK starts a run in which nothing has been inserted yet.
        RecordEntryDialog entry(sc, coordOrder, format, insert, &chooser);
        // exec returns Rejected on Cancel, or the code given to done. Any result other than
        // kEntryNextChoice accepts the chooser, which ends chooser.exec; kEntryNextChoice leaves
        // the chooser open for the next choice.
        if (entry.exec() != frontend::kEntryNextChoice) {
            chooser.accept();
        }
    });
    chooser.exec();
}

}  // namespace linvale::app
