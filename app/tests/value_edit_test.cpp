// The value field in a real window: its texts as the focus comes and goes,
// the reading of what was typed, the key and focus notifications and the
// character filters.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <utility>
#include <vector>

#include "value_edit.h"

using namespace linvale;
using namespace linvale::app;
using frontend::ValueFormat;
using frontend::ValueKind;
namespace values = frontend::values;

// These declarations let QTest::addColumn and QFETCH carry ValueKind and ValueFormat through the
// data rows of textsFollowTheFocus; without them the typed columns would not compile.
Q_DECLARE_METATYPE(ValueKind)
Q_DECLARE_METATYPE(ValueFormat)

class ValueEditTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void textsFollowTheFocus_data();
    void textsFollowTheFocus();
    void enteringAndLeavingKeepsTheValue();
    void typedTextIsReadOnLeaving();
    void valueSetWhileTypingReadsBack();
    void followsTheFormatSource();
    void focusNotifications();
    void textFieldKeepsItsText();
    void keysGoToTheReceiver();
    void keysNotConsumedGoOn();
    void filtersTypedAndPastedText();
    void selectsAllAfterTheFocusCame();
};

namespace {

// Returns whatever format the test stored in it. A test can change `format` and then call refresh
// on the field to see the new format applied.
struct FixedFormat : ValueFormatSource {
    ValueFormat format;
    ValueFormat valueFormat() const override { return format; }
};

// The field and a plain line edit that takes the focus from it; the window
// keeps the key presses that reach it.
class Window : public QWidget {
  public:
    ValueEdit* field;
    QLineEdit* other;
    // Key codes that reached this window's keyPressEvent, which are the keys the field let pass on
    // to its parent. Shift is kept out so that the lists stay the same whether or not a modifier
    // was pressed.
    std::vector<int> pressed;

    // Both widgets are children of the window, so they are deleted with it. The layout gives
    // `other` a place to hold the focus that the field gives up.
    explicit Window(ValueKind kind) : field(new ValueEdit(kind, this)), other(new QLineEdit(this)) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field);
        layout->addWidget(other);
    }

    // Returns true only if the window became active and the focus then landed on `other`. Tests
    // wrap it in QVERIFY so that a session without focus fails at once, before any focus
    // notifications are checked.
    bool showActive() {
        show();
        QApplication::setActiveWindow(this);
        activateWindow();
        // The tests start with the focus outside the field.
        return QTest::qWaitForWindowActive(this) && leaveField();
    }
    // Both helpers return whether the focus moved. The field's own focus handling, such as
    // switching between display and edit text or reading typed text, has run by the time they
    // return.
    bool enterField() { return moveFocus(field); }
    bool leaveField() { return moveFocus(other); }

  protected:
    // Key presses that the field ignores propagate to this parent widget. They are recorded here
    // and not passed on.
    void keyPressEvent(QKeyEvent* event) override {
        // QTest presses Shift itself for Shift+Tab.
        if (event->key() != Qt::Key_Shift) {
            pressed.push_back(event->key());
        }
    }

  private:
    // processEvents delivers the focus-out and focus-in events before the result is checked.
    // Without it the field would not yet have read or reformatted its text when the test compares.
    static bool moveFocus(QWidget* to) {
        to->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        return to->hasFocus();
    }
};

// What the field told its window, in order.
struct Notices {
    // The notices as "in", "read" and "out" strings, in the order the signals arrived.
    std::vector<QString> seen;
    // Written into the stop flag that valueRead hands over. focusNotifications shows that true
    // suppresses the following focusLeft notice.
    bool stopAfterRead = false;
    // `listening` is declared last, so it is destroyed first and its connections are cut before
    // `seen` goes away.
    QObject listening;  // ends the connections with the notices

    // Each test creates its Notices after the Window, so it is destroyed before the field. Using
    // `listening` as the context object disconnects the lambdas that capture `this` before that
    // can matter.
    explicit Notices(ValueEdit* field) {
        QObject::connect(field, &ValueEdit::focusEntered, &listening,
                         [this] { seen.push_back("in"); });
        // The receiver writes through `stop`. This test only copies stopAfterRead into it.
        QObject::connect(field, &ValueEdit::valueRead, &listening, [this](bool* stop) {
            seen.push_back("read");
            *stop = stopAfterRead;
        });
        QObject::connect(field, &ValueEdit::focusLeft, &listening,
                         [this] { seen.push_back("out"); });
    }
};

// Turns compass degrees into the value the field stores for a direction: first to radians, then
// through azimuthToInternal.
double azimuth(double degrees) {
    return values::azimuthToInternal(values::degreesToRadians(degrees));
}

}  // namespace

// Each row gives the kind, the format, the plain-angle flag, the stored value, the display text
// shown without focus, and the edit text shown while the field has the focus.
void ValueEditTest::textsFollowTheFocus_data() {
    QTest::addColumn<ValueKind>("kind");
    QTest::addColumn<ValueFormat>("format");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("edit");

    // A default-built format. The rows show it gives feet-and-inches distances and azimuth
    // directions.
    const ValueFormat feet;
    const ValueFormat decimal{.distanceMode = 1};
    const ValueFormat bearing{.angleNotation = 1};
    // 45°30'15" is 45.504167°, so this direction is 134.495833°, which is 134°29'45". The azimuth
    // row displays it that way, and the bearing row displays the same value as S 45°30'15" E.
    const double direction = azimuth(180.0 - (45.0 + 30.0 / 60.0 + 15.0 / 3600.0));
    // The edit form of feet and inches is feet.inches.numerator.denominator. For example, 5.5 ft
    // is 5 ft 6 in, so it edits as 5.6.0, and 1/24 ft is half an inch, so it edits as 0.0.1.2.
    QTest::newRow("feet and inches") << ValueKind::Distance << feet << false << 5.5 << "5' 6\""
                                     << "5.6.0";
    QTest::newRow("fraction of an inch")
        << ValueKind::Distance << feet << false << 1.0 / 24.0 << "0' 0 1/2\""
        << "0.0.1.2";
    // distanceDecimals sets only the display, here "5.50". The edit text of this row still carries
    // four decimals.
    QTest::newRow("decimal distance")
        << ValueKind::Distance << ValueFormat{.distanceMode = 1, .distanceDecimals = 2} << false
        << 5.5 << "5.50"
        << "5.5000";
    // Coordinates round to four decimals in both texts: 1234.56789 becomes 1234.5679.
    QTest::newRow("coordinate") << ValueKind::Coordinate << decimal << false << 1234.56789
                                << "1234.5679"
                                << "1234.5679";
    // A direction edits as degrees.MMSS with six decimals, so 134°29'45" becomes 134.294500.
    QTest::newRow("azimuth") << ValueKind::Direction << feet << false << direction
                             << "134\u00B0 29' 45\""
                             << "134.294500";
    // In bearing notation the edit text starts with a quadrant digit before the degrees.MMSS part.
    // typedTextIsReadOnLeaving types this same text back.
    QTest::newRow("bearing") << ValueKind::Direction << bearing << false << direction
                             << "S 45\u00B0 30' 15\" E"
                             << "245.301500";
    // setPlainAngle(true) overrides the bearing format: the angle shows signed in degrees, minutes
    // and seconds.
    QTest::newRow("plain angle") << ValueKind::Direction << bearing << true
                                 << values::degreesToRadians(-12.5) << "-12\u00B0 30' 0\""
                                 << "-12.300000";
    // A station shows the hundreds before the plus sign, so 1234.5 displays as 12+34.5000. Its
    // edit text is the plain number.
    QTest::newRow("station") << ValueKind::Station << feet << false << 1234.5 << "12+34.5000"
                             << "1234.500000";
    // kEmpty gives empty text in both forms. The test then checks that isEmptyValue agrees.
    QTest::newRow("empty") << ValueKind::Distance << feet << false << values::kEmpty << ""
                           << "";
}

// Each row is set before the window shows, then goes display → edit → display. The value must come
// through the focus round trip unchanged.
void ValueEditTest::textsFollowTheFocus() {
    QFETCH(ValueKind, kind);
    QFETCH(ValueFormat, format);
    QFETCH(bool, plain);
    QFETCH(double, value);
    QFETCH(QString, display);
    QFETCH(QString, edit);

    FixedFormat source;
    source.format = format;
    Window window(kind);
    window.field->setFormatSource(&source);
    window.field->setPlainAngle(plain);
    window.field->setValue(value);
    QVERIFY(window.showActive());
    QCOMPARE(window.field->text(), display);

    QVERIFY(window.enterField());
    QCOMPARE(window.field->text(), edit);
    QVERIFY(window.leaveField());
    QCOMPARE(window.field->text(), display);
    // QCOMPARE compares doubles fuzzily. enteringAndLeavingKeepsTheValue holds the exact check.
    QCOMPARE(window.field->value(), value);
    QCOMPARE(window.field->isEmptyValue(), values::isEmpty(value));
}

// 5.500001 feet edits as 5.6.0, which reads as 5.5: a field that was only
// visited must not round its value to what the edit form shows.
void ValueEditTest::enteringAndLeavingKeepsTheValue() {
    // 5.500001 ft is 66.000012 in, so its edit text is 5.6.0, which reads back as exactly 5.5. The
    // direction likewise has more digits than the six-decimal edit form. Both values expose
    // rounding on a plain visit.
    const double feet = 5.500001;
    const double direction = 0.123456789012345;
    for (const auto& [kind, value] :
         {std::pair{ValueKind::Distance, feet}, std::pair{ValueKind::Direction, direction}}) {
        Window window(kind);
        window.field->setValue(value);
        QVERIFY(window.showActive());
        Notices notices(window.field);

        QVERIFY(window.enterField());
        // While focused, value() still returns the stored value, not a reading of the rounded edit
        // text.
        QVERIFY(window.field->value() == value);  // read while the field has the focus
        QVERIFY(window.leaveField());
        QVERIFY(window.field->value() == value);
        // Leaving emits valueRead even when nothing was typed. "in" and "out" are absent because
        // no notify options are set.
        QCOMPARE(notices.seen, std::vector<QString>{"read"});

        // Typing and taking it back is no change either.
        QVERIFY(window.enterField());
        // Appending a digit changes what value() returns at once. Deleting it restores the exact
        // text that was shown on entry, and leaving then keeps the unrounded value.
        QTest::keyClick(window.field, Qt::Key_End);
        QTest::keyClick(window.field, Qt::Key_1);
        QVERIFY(window.field->value() != value);
        QTest::keyClick(window.field, Qt::Key_Backspace);
        QVERIFY(window.leaveField());
        QVERIFY(window.field->value() == value);
    }
}

void ValueEditTest::typedTextIsReadOnLeaving() {
    Window window(ValueKind::Distance);
    window.field->setValue(2.0);
    QVERIFY(window.showActive());
    Notices notices(window.field);

    QVERIFY(window.enterField());
    // Selecting everything lets the typed text replace the edit form "2.0.0" instead of being
    // inserted into it.
    window.field->selectAll();
    QTest::keyClicks(window.field, "5.6.1.2");
    QCOMPARE(window.field->value(), 5.0 + 6.5 / 12.0);
    // Typing alone sends no notice; the reading is reported only on leaving.
    QVERIFY(notices.seen.empty());
    QVERIFY(window.leaveField());
    QCOMPARE(notices.seen, std::vector<QString>{"read"});
    QCOMPARE(window.field->value(), 5.0 + 6.5 / 12.0);
    QCOMPARE(window.field->text(), QString("5' 6 1/2\""));

    // Emptied, and typed as something that cannot be read: empty both.
    for (const char* typed : {"", "abc"}) {
        // Reset on each pass, so that the empty result comes from what was typed and not from the
        // previous pass.
        window.field->setValue(2.0);
        QVERIFY(window.enterField());
        window.field->selectAll();
        // Delete removes the selected edit text before the typing starts, so the "" pass leaves
        // the field empty.
        QTest::keyClick(window.field, Qt::Key_Delete);
        QTest::keyClicks(window.field, typed);
        QVERIFY(window.leaveField());
        QVERIFY(window.field->isEmptyValue());
        QCOMPARE(window.field->text(), QString());
    }

    // A bearing typed with its quadrant digit.
    FixedFormat bearing;
    bearing.format.angleNotation = 1;
    // The same field switches to directions with a bearing format. Its text is empty after the
    // loop, so no selectAll is needed before typing.
    window.field->setKind(ValueKind::Direction);
    window.field->setFormatSource(&bearing);
    QVERIFY(window.enterField());
    QTest::keyClicks(window.field, "245.3015");
    QVERIFY(window.leaveField());
    QCOMPARE(window.field->text(), QString("S 45\u00B0 30' 15\" E"));
}

void ValueEditTest::valueSetWhileTypingReadsBack() {
    Window window(ValueKind::Distance);
    QVERIFY(window.showActive());
    QVERIFY(window.enterField());
    // Setting a value while the field has the focus writes the edit form. Leaving then shows the
    // display form.
    window.field->setValue(5.5);
    QCOMPARE(window.field->text(), QString("5.6.0"));  // the edit form, not "5' 6\""
    QCOMPARE(window.field->value(), 5.5);
    QVERIFY(window.leaveField());
    QCOMPARE(window.field->value(), 5.5);
    QCOMPARE(window.field->text(), QString("5' 6\""));
}

void ValueEditTest::followsTheFormatSource() {
    FixedFormat source;
    Window window(ValueKind::Distance);
    window.field->setValue(1.5);
    // With no source set, the field formats distances as feet and inches.
    QCOMPARE(window.field->text(), QString("1' 6\""));  // no source: feet and inches
    window.field->setFormatSource(&source);
    source.format.distanceMode = 1;
    // The format was changed after setFormatSource, so refresh makes the field format again with
    // the source's current format.
    window.field->refresh();
    QCOMPARE(window.field->text(), QString("1.5000"));
    // Removing the source reformats at once with the default format, with no refresh call.
    window.field->setFormatSource(nullptr);
    QCOMPARE(window.field->text(), QString("1' 6\""));
}

void ValueEditTest::focusNotifications() {
    Window window(ValueKind::Coordinate);
    QVERIFY(window.showActive());
    Notices notices(window.field);

    // Without the options only the reading is told.
    QVERIFY(window.enterField());
    QVERIFY(window.leaveField());
    QCOMPARE(notices.seen, std::vector<QString>{"read"});

    notices.seen.clear();
    // Options are flags combined with |; setOptions replaces the whole set.
    window.field->setOptions(ValueEdit::Option::NotifyFocusIn | ValueEdit::Option::NotifyFocusOut);
    QVERIFY(window.enterField());
    QVERIFY(window.leaveField());
    QCOMPARE(notices.seen, (std::vector<QString>{"in", "read", "out"}));

    // A receiver that stops after the reading gets no leave notice.
    notices.seen.clear();
    // The field honours the receiver's stop flag, so no "out" follows this "read".
    notices.stopAfterRead = true;
    QVERIFY(window.enterField());
    QVERIFY(window.leaveField());
    QCOMPARE(notices.seen, (std::vector<QString>{"in", "read"}));
}

// A Text field with NoBlanks: the blank typed in " C" is dropped, while the blank in the program's
// own setText stays. No "read" is sent because the text is not read as a value.
void ValueEditTest::textFieldKeepsItsText() {
    Window window(ValueKind::Text);
    window.field->setOptions(ValueEdit::Option::NotifyFocusIn | ValueEdit::Option::NotifyFocusOut |
                             ValueEdit::Option::NoBlanks);
    window.field->setText("A B");  // the program's own text is not filtered
    QVERIFY(window.showActive());
    Notices notices(window.field);

    QVERIFY(window.enterField());
    QCOMPARE(window.field->text(), QString("A B"));
    QTest::keyClick(window.field, Qt::Key_End);
    QTest::keyClicks(window.field, " C");
    QVERIFY(window.leaveField());
    QCOMPARE(window.field->text(), QString("A BC"));
    QCOMPARE(notices.seen, (std::vector<QString>{"in", "out"}));  // nothing is read
}

// The receiver sets consumed to true for every key. The mapping checked below is Up → Up, Down →
// Down, Tab → Down, Shift+Tab → Up and Backtab → Up.
void ValueEditTest::keysGoToTheReceiver() {
    std::vector<ValueEdit::Key> keys;
    Window window(ValueKind::Distance);
    QVERIFY(window.showActive());
    QObject::connect(window.field, &ValueEdit::keyNotified,
                     [&keys](ValueEdit::Key key, bool* consumed) {
                         keys.push_back(key);
                         *consumed = true;
                     });
    using Key = ValueEdit::Key;

    QVERIFY(window.enterField());
    QTest::keyClick(window.field, Qt::Key_Up);
    QTest::keyClick(window.field, Qt::Key_Down);
    QTest::keyClick(window.field, Qt::Key_Tab);
    QTest::keyClick(window.field, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(window.field, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(keys, (std::vector<Key>{Key::Up, Key::Down, Key::Down, Key::Up, Key::Up}));
    QVERIFY(window.field->hasFocus());             // a consumed Tab does not move the focus
    QCOMPARE(window.pressed, std::vector<int>{});  // nor does a consumed arrow reach the window

    // Enter and Escape are told when they are released.
    keys.clear();
    // Presses alone report nothing; the keys are reported on release. A keypad Enter release is
    // reported as Enter too.
    QTest::keyPress(window.field, Qt::Key_Return);
    QTest::keyPress(window.field, Qt::Key_Escape);
    QVERIFY(keys.empty());
    QTest::keyRelease(window.field, Qt::Key_Return);
    QTest::keyRelease(window.field, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyRelease(window.field, Qt::Key_Escape);
    QCOMPARE(keys, (std::vector<Key>{Key::Enter, Key::Enter, Key::Escape}));

    // Other keys are no business of the receiver.
    keys.clear();
    // Left and the digits are not reported and are handled by the field itself. Its empty text
    // gains "12".
    QTest::keyClick(window.field, Qt::Key_Left);
    QTest::keyClicks(window.field, "12");
    QVERIFY(keys.empty());
    QCOMPARE(window.field->text(), QString("12"));
}

// This receiver never writes to consumed, so the field's default lets Up and Escape reach the
// window. Tab still moves the focus, and each key is still reported, with Tab reported as Down.
void ValueEditTest::keysNotConsumedGoOn() {
    std::vector<ValueEdit::Key> keys;
    Window window(ValueKind::Distance);
    QVERIFY(window.showActive());
    QObject::connect(window.field, &ValueEdit::keyNotified,
                     [&keys](ValueEdit::Key key, bool*) { keys.push_back(key); });

    QVERIFY(window.enterField());
    QTest::keyClick(window.field, Qt::Key_Up);
    QTest::keyClick(window.field, Qt::Key_Escape);
    QCOMPARE(window.pressed, (std::vector<int>{Qt::Key_Up, Qt::Key_Escape}));
    QTest::keyClick(window.field, Qt::Key_Tab);
    QVERIFY(window.other->hasFocus());
    using Key = ValueEdit::Key;
    QCOMPARE(keys, (std::vector<Key>{Key::Up, Key::Escape, Key::Down}));
}

// DigitsOnly drops letters and blanks from typed text but keeps digits and the characters .-'+#,
// as the expected text shows.
void ValueEditTest::filtersTypedAndPastedText() {
    Window window(ValueKind::Distance);
    window.field->setOptions(ValueEdit::Option::DigitsOnly);
    // 5.5 + 0.5/12 ft is 5 ft 6 1/2 in.
    window.field->setValue(5.5 + 0.5 / 12.0);
    // The display text is shown whole, blanks and quotes and all.
    QCOMPARE(window.field->text(), QString("5' 6 1/2\""));
    QVERIFY(window.showActive());

    QVERIFY(window.enterField());
    window.field->selectAll();
    QTest::keyClicks(window.field, "1a2 b.3-'+#");
    QCOMPARE(window.field->text(), QString("12.3-'+#"));

    QClipboard* clipboard = QApplication::clipboard();
    window.field->clear();
    clipboard->setText("4x5");
    // Pasting "4x5", by call or by Ctrl+V, leaves the field empty. A paste holding a refused
    // character is refused whole, not filtered down to "45".
    window.field->paste();
    QTest::keyClick(window.field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.field->text(), QString());
    clipboard->setText("4.5");
    QTest::keyClick(window.field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.field->text(), QString("4.5"));

    // No blanks alone lets letters in and keeps blanks out.
    window.field->setOptions(ValueEdit::Option::NoBlanks);
    window.field->clear();
    QTest::keyClicks(window.field, "a b");
    QCOMPARE(window.field->text(), QString("ab"));
    // The blank makes the whole paste of "1 2" refused, just as typed blanks are dropped.
    clipboard->setText("1 2");
    window.field->paste();
    QCOMPARE(window.field->text(), QString("ab"));

    // Without the options anything goes in.
    window.field->setOptions({});
    window.field->paste();
    QCOMPARE(window.field->text(), QString("ab1 2"));
}

// Runs once with SelectAllOnFocus and once without, each in a fresh window. The click lands near
// the left edge, inside the text.
void ValueEditTest::selectsAllAfterTheFocusCame() {
    for (const bool option : {true, false}) {
        Window window(ValueKind::Distance);
        window.field->setValue(5.5);
        if (option) {
            window.field->setOptions(ValueEdit::Option::SelectAllOnFocus);
        }
        QVERIFY(window.showActive());
        QVERIFY(window.leaveField());
        // A click places the cursor; the whole text is selected afterwards.
        QTest::mouseClick(window.field, Qt::LeftButton, {}, QPoint(4, window.field->height() / 2));
        QVERIFY(window.field->hasFocus());
        // Right after the click nothing is selected: the selection, when the option asks for it,
        // comes later.
        QCOMPARE(window.field->selectedText(), QString());
        if (option) {
            // QTRY_COMPARE keeps processing events until the deferred selection of the edit text
            // "5.6.0" appears.
            QTRY_COMPARE(window.field->selectedText(), QString("5.6.0"));
        } else {
            // Without the option, waiting 400 ms shows that no late selection arrives.
            QTest::qWait(400);
            QCOMPARE(window.field->selectedText(), QString());
        }
    }
}

QTEST_MAIN(ValueEditTest)
#include "value_edit_test.moc"
