#include "value_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QValidator>
#include <string>

namespace linvale::app {

namespace values = frontend::values;

ValueFormatSource::~ValueFormatSource() = default;

// Keeps forbidden characters out of text that is pasted, dropped or typed:
// an edit whose text would hold one is refused whole. Text set by the
// program is not refused (QLineEdit does not validate setText).
class ValueEdit::CharacterFilter : public QValidator {
  public:
    explicit CharacterFilter(ValueEdit* field) : QValidator(field), m_field(field) {}

    State validate(QString& input, int& /*position*/) const override {
        for (const char32_t character : input.toUcs4()) {
            if (!m_field->accepts(character)) {
                return Invalid;
            }
        }
        return Acceptable;
    }

  private:
    const ValueEdit* m_field;
};

namespace {

constexpr int kSelectAllDelayMs = 250;

// A character that stands for itself in a key's text (not a control code
// such as the one Ctrl+V carries).
bool isPrintable(char32_t character) {
    return character >= 0x20 && character != 0x7F;
}

}  // namespace

ValueEdit::ValueEdit(QWidget* parent) : QLineEdit(parent), m_filter(new CharacterFilter(this)) {}

ValueEdit::ValueEdit(frontend::ValueKind kind, QWidget* parent) : ValueEdit(parent) {
    setKind(kind);
}

ValueEdit::~ValueEdit() = default;

void ValueEdit::setKind(frontend::ValueKind kind) {
    m_kind = kind;
    refresh();
}

void ValueEdit::setPlainAngle(bool plain) {
    m_plainAngle = plain;
    refresh();
}

void ValueEdit::setOptions(Options options) {
    m_options = options;
    const bool filtered = options.testAnyFlags(Option::DigitsOnly | Option::NoBlanks);
    setValidator(filtered ? m_filter : nullptr);
}

void ValueEdit::setFormatSource(const ValueFormatSource* source) {
    m_source = source;
    refresh();
}

frontend::ValueFormat ValueEdit::format() const {
    return m_source != nullptr ? m_source->valueFormat() : frontend::ValueFormat{};
}

void ValueEdit::setValue(double value) {
    m_value = value;
    showValue();
}

double ValueEdit::value() const {
    if (m_editing && holdsNumber() && text() != m_editText) {
        return values::readEditText(text().toStdString(), m_kind, format(), m_plainAngle);
    }
    return m_value;
}

void ValueEdit::refresh() {
    if (!holdsNumber() || (m_editing && text() != m_editText)) {
        return;
    }
    showValue();
}

void ValueEdit::showValue() {
    const frontend::ValueFormat answers = format();
    if (m_editing && holdsNumber()) {
        // A value set while the field is typed in shows in the form that
        // reads back.
        m_editText =
            QString::fromStdString(values::editText(m_value, m_kind, answers, m_plainAngle));
        setText(m_editText);
    } else {
        setText(
            QString::fromStdString(values::displayText(m_value, m_kind, answers, m_plainAngle)));
    }
}

bool ValueEdit::accepts(char32_t character) const {
    return values::acceptsCharacter(character, m_options.testFlag(Option::DigitsOnly),
                                    m_options.testFlag(Option::NoBlanks));
}

bool ValueEdit::notifyKey(Key key) {
    bool consumed = false;
    Q_EMIT keyNotified(key, &consumed);
    return consumed;
}

bool ValueEdit::event(QEvent* event) {
    // Tab and Shift+Tab move the focus before keyPressEvent() sees them.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plainTab = !key->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier |
                                                             Qt::MetaModifier);
        if (plainTab && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            const bool up =
                key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
            if (notifyKey(up ? Key::Up : Key::Down)) {
                event->accept();
                return true;
            }
        }
    }
    return QLineEdit::event(event);
}

void ValueEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        if (notifyKey(event->key() == Qt::Key_Up ? Key::Up : Key::Down)) {
            event->accept();
            return;
        }
    }
    // Forbidden characters of a typed text are dropped, the rest goes in.
    // Shortcuts (Ctrl+V may carry the text "v") are left to QLineEdit; what
    // they would insert passes the character filter there.
    const bool shortcut =
        event->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!shortcut && m_options.testAnyFlags(Option::DigitsOnly | Option::NoBlanks)) {
        const QString typed = event->text();
        QString kept;
        bool dropped = false;
        for (const char32_t character : typed.toUcs4()) {
            if (isPrintable(character) && !accepts(character)) {
                dropped = true;
            } else {
                kept += QString::fromUcs4(&character, 1);
            }
        }
        if (dropped) {
            if (!kept.isEmpty()) {
                insert(kept);
            }
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void ValueEdit::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat()) {
        const int key = event->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if ((enter || key == Qt::Key_Escape) && notifyKey(enter ? Key::Enter : Key::Escape)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyReleaseEvent(event);
}

void ValueEdit::focusInEvent(QFocusEvent* event) {
    // Coming back from the field's own context menu is no new focus.
    if (m_editing) {
        QLineEdit::focusInEvent(event);
        return;
    }
    m_editing = true;
    if (holdsNumber()) {
        m_editText =
            QString::fromStdString(values::editText(m_value, m_kind, format(), m_plainAngle));
        setText(m_editText);
    }
    QLineEdit::focusInEvent(event);
    if (m_options.testFlag(Option::SelectAllOnFocus)) {
        // After the click that brought the focus has placed the cursor.
        QTimer::singleShot(kSelectAllDelayMs, this, [this] {
            if (hasFocus()) {
                selectAll();
            }
        });
    }
    if (m_options.testFlag(Option::NotifyFocusIn)) {
        Q_EMIT focusEntered();
    }
}

void ValueEdit::focusOutEvent(QFocusEvent* event) {
    // The field's own context menu (Paste, Undo) leaves it being typed in.
    if (!m_editing || event->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    const QPointer<ValueEdit> alive(this);
    m_editing = false;
    bool stop = false;
    if (holdsNumber()) {
        // A text left as it was keeps the value exactly: 5.500001 feet edits
        // as 5.6.0, which would read back as 5.5.
        if (text() != m_editText) {
            m_value = values::readEditText(text().toStdString(), m_kind, format(), m_plainAngle);
        }
        showValue();
        Q_EMIT valueRead(&stop);
    }
    if (alive && !stop && m_options.testFlag(Option::NotifyFocusOut)) {
        Q_EMIT focusLeft();
    }
    if (alive) {
        QLineEdit::focusOutEvent(event);
    }
}

}  // namespace linvale::app
