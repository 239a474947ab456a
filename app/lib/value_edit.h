// The value field: the one-line edit through which every number of the
// program is typed (the record editor, the record entry dialog, find and
// replace, the COGO tools). It holds a coordinate, distance, direction or
// station in internal units, or nothing; shows the value in its display
// form while it has no focus and in its edit form while it is typed in;
// reads what was typed when the focus leaves; and tells its dialog about
// navigation keys and focus changes. The texts themselves are those of
// frontend/value_text.h.
#pragma once

#include <QFlags>
#include <QLineEdit>
#include <QString>

#include "linvale/frontend/value_text.h"

namespace linvale::app {

// Whoever decides how values look (for every field of the program, the
// record list of the active job) answers the fields' format questions.
class ValueFormatSource {
  public:
    virtual ~ValueFormatSource();
    virtual frontend::ValueFormat valueFormat() const = 0;
};

class ValueEdit : public QLineEdit {
    Q_OBJECT

  public:
    enum class Option {
        DigitsOnly = 0x01,        // typed or pasted text: digits and # $ % ' + - . only
        SelectAllOnFocus = 0x02,  // the whole text is selected 250 ms after the focus came
        NotifyFocusIn = 0x04,     // focusEntered()
        NotifyFocusOut = 0x08,    // focusLeft()
        NoBlanks = 0x10,          // typed or pasted text: no blanks
    };
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)

    // The keys the field reports to its dialog: Up and Down when pressed
    // (Tab counts as Down, Shift+Tab as Up), Enter and Escape when released.
    enum class Key { Up, Down, Enter, Escape };
    Q_ENUM(Key)

    explicit ValueEdit(QWidget* parent = nullptr);
    explicit ValueEdit(frontend::ValueKind kind, QWidget* parent = nullptr);
    ~ValueEdit() override;

    frontend::ValueKind kind() const { return m_kind; }
    void setKind(frontend::ValueKind kind);
    // Direction fields only: the angle is shown and typed as it is, without
    // the azimuth or bearing conversion.
    bool plainAngle() const { return m_plainAngle; }
    void setPlainAngle(bool plain);
    Options options() const { return m_options; }
    void setOptions(Options options);

    // The source must outlive the field, or be replaced first; without one
    // the field uses the default format (feet and inches, azimuths).
    void setFormatSource(const ValueFormatSource* source);
    frontend::ValueFormat format() const;

    // Stores the value (internal units, or values::kEmpty) and shows it: its
    // display text, or its edit text while the field is being typed in.
    void setValue(double value);
    void clearValue() { setValue(frontend::values::kEmpty); }
    // While the field is typed in, what the text reads as by the kind's
    // reading; otherwise (and while the text is still the edit text shown
    // when the focus came) the stored value exactly.
    double value() const;
    bool isEmptyValue() const { return frontend::values::isEmpty(value()); }
    // Shows the stored value again, after the format source's answers have
    // changed. Text typed since the focus came is left alone.
    void refresh();

  Q_SIGNALS:
    // A receiver that sets *consumed takes the key: it goes no further (a
    // consumed Tab does not move the focus). Connect directly: the flag is
    // read as soon as the signal returns.
    void keyNotified(linvale::app::ValueEdit::Key key, bool* consumed);
    void focusEntered();
    // The focus has left a number field and its text has been read, stored
    // and shown in the display form (kinds other than Text). A receiver that
    // sets *stop keeps focusLeft() from following.
    void valueRead(bool* stop);
    void focusLeft();

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    class CharacterFilter;

    bool holdsNumber() const { return m_kind != frontend::ValueKind::Text; }
    bool accepts(char32_t character) const;
    void showValue();
    bool notifyKey(Key key);

    frontend::ValueKind m_kind = frontend::ValueKind::Text;
    bool m_plainAngle = false;
    Options m_options;
    const ValueFormatSource* m_source = nullptr;
    double m_value = frontend::values::kEmpty;
    // Between focus in and focus out; m_editText is the text shown at focus
    // in, so that a text left as it was keeps the value as it was.
    bool m_editing = false;
    QString m_editText;
    CharacterFilter* m_filter = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ValueEdit::Options)

}  // namespace linvale::app
